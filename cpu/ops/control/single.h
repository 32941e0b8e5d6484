// Single-operand operations of line 4: NEGX, CLR, NEG, NOT, TST, NBCD, TAS,
// SWAP and EXT.
//
// The bodies are placeholders that behave as the illegal-instruction
// routine until the instructions are written; the signatures, and with them
// the routines the dispatch table holds, are final.
#pragma once

#include "cpu/families.h"

// One routine per size and destination form; the register is bits 2-0.
template <CpuSize S, CpuEa Dst>
void op_negx(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

template <CpuSize S, CpuEa Dst>
void op_clr(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

template <CpuSize S, CpuEa Dst>
void op_neg(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

template <CpuSize S, CpuEa Dst>
void op_not(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

template <CpuSize S, CpuEa Dst>
void op_tst(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

template <CpuEa Dst>
void op_nbcd(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

template <CpuEa Dst>
void op_tas(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

void op_swap(std::uint32_t opcode);

// EXT.W (byte to word) and EXT.L (word to long).
template <CpuSize S>
void op_ext(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

KORVO_CPU_ADAPTER(negx, &op_negx<cpu_size_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(clr, &op_clr<cpu_size_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(neg, &op_neg<cpu_size_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(op_not, &op_not<cpu_size_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(tst, &op_tst<cpu_size_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(nbcd, &op_nbcd<cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(tas, &op_tas<cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(swap, &op_swap);
KORVO_CPU_ADAPTER(ext, &op_ext<(K & 0x40) ? size_long : size_word>);
