// Add, subtract and compare (lines 9, B and D): SUB, SUBA, SUBX, CMP, CMPA,
// CMPM, EOR, ADD, ADDA, ADDX.
//
// The bodies are placeholders that behave as the illegal-instruction
// routine until the instructions are written; the signatures, and with them
// the routines the dispatch table holds, are final. Every routine fixes the
// register of bits 11-9 and the form; the register of bits 2-0 is read.
#pragma once

#include "cpu/families.h"

// ADD and SUB <ea>,Dn (ToMemory false) and Dn,<ea> (true).
template <bool Subtract, CpuSize S, bool ToMemory, unsigned Reg, CpuEa Ea>
void op_add_sub(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

template <bool Subtract, CpuSize S, unsigned AddrReg, CpuEa Src>
void op_adda_suba(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

// ADDX and SUBX Dy,Dx (Memory false) and -(Ay),-(Ax) (true); Rx is bits 11-9.
template <bool Subtract, CpuSize S, bool Memory, unsigned Rx>
void op_addx_subx(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

template <CpuSize S, unsigned Reg, CpuEa Src>
void op_cmp(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

template <CpuSize S, unsigned AddrReg, CpuEa Src>
void op_cmpa(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

// CMPM (Ay)+,(Ax)+; Ax is bits 11-9.
template <CpuSize S, unsigned Ax>
void op_cmpm(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

template <CpuSize S, unsigned Reg, CpuEa Dst>
void op_eor(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

// ADDA, SUBA, CMPA: bit 8 selects the long size.
constexpr CpuSize op_address_size(unsigned opcode) { return (opcode & 0x100) ? size_long : size_word; }

KORVO_CPU_ADAPTER(add_sub, &op_add_sub<(K >> 12) == 9, cpu_size_field(K), (K & 0x100) != 0, cpu_register_field(K),
                                       cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(adda_suba, &op_adda_suba<(K >> 12) == 9, op_address_size(K), cpu_register_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(addx_subx, &op_addx_subx<(K >> 12) == 9, cpu_size_field(K), (K & 8) != 0, cpu_register_field(K)>);
KORVO_CPU_ADAPTER(cmp, &op_cmp<cpu_size_field(K), cpu_register_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(cmpa, &op_cmpa<op_address_size(K), cpu_register_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(cmpm, &op_cmpm<cpu_size_field(K), cpu_register_field(K)>);
KORVO_CPU_ADAPTER(eor, &op_eor<cpu_size_field(K), cpu_register_field(K), cpu_ea_source(K)>);
