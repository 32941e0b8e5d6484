// Logic, multiply, divide, BCD and shifts (lines 8, C and E): OR, DIVU,
// DIVS, SBCD, AND, MULU, MULS, ABCD, EXG and the shifts and rotates.
//
// The bodies are placeholders that behave as the illegal-instruction
// routine until the instructions are written; the signatures, and with them
// the routines the dispatch table holds, are final. Every routine fixes the
// register of bits 11-9 and the form; the register of bits 2-0 is read.
#pragma once

#include "cpu/families.h"

// AND and OR <ea>,Dn (ToMemory false) and Dn,<ea> (true).
template <bool And, CpuSize S, bool ToMemory, unsigned Reg, CpuEa Ea>
void op_and_or(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

// DIVU and DIVS.
template <bool Signed, unsigned Reg, CpuEa Src>
void op_divide(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

// MULU and MULS.
template <bool Signed, unsigned Reg, CpuEa Src>
void op_multiply(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

// ABCD and SBCD Dy,Dx (Memory false) and -(Ay),-(Ax) (true); Rx is bits 11-9.
template <bool Add, bool Memory, unsigned Rx>
void op_abcd_sbcd(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

// EXG; Mode is bits 7-3: $08 Dx,Dy, $09 Ax,Ay, $11 Dx,Ay.
template <unsigned Mode, unsigned Rx>
void op_exg(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

// The shift and rotate type (bits 4-3 of the register forms, 10-9 of the memory forms).
enum class CpuShift : unsigned { as, ls, rox, ro };

// Register forms: the count field (bits 11-9) is the count (0 means 8) or
// the register holding it; the shifted register is bits 2-0.
template <CpuShift Type, bool Left, CpuSize S, bool CountInRegister, unsigned CountField>
void op_shift(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

// Memory forms: a word shifted by one.
template <CpuShift Type, bool Left, CpuEa Dst>
void op_shift_memory(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

template <std::uint16_t K>
constexpr CpuRoutine op_shift_routine()
{
    constexpr bool left = (K & 0x100) != 0;
    if constexpr (((K >> 6) & 3) == 3)
        return &op_shift_memory<CpuShift((K >> 9) & 3), left, cpu_ea_source(K)>;
    else
        return &op_shift<CpuShift((K >> 3) & 3), left, cpu_size_field(K), (K & 0x20) != 0, cpu_register_field(K)>;
}

KORVO_CPU_ADAPTER(and_or, &op_and_or<(K >> 12) == 0xC, cpu_size_field(K), (K & 0x100) != 0, cpu_register_field(K),
                                     cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(divide, &op_divide<(K & 0x100) != 0, cpu_register_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(multiply, &op_multiply<(K & 0x100) != 0, cpu_register_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(abcd_sbcd, &op_abcd_sbcd<(K >> 12) == 0xC, (K & 8) != 0, cpu_register_field(K)>);
KORVO_CPU_ADAPTER(exg, &op_exg<(K >> 3) & 0x1F, cpu_register_field(K)>);
KORVO_CPU_ADAPTER(shift, op_shift_routine<K>());
