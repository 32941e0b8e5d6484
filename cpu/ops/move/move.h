// Data movement: MOVE, MOVEA and MOVEQ (opcode lines 1, 2, 3 and 7).
//
// The bodies are placeholders that behave as the illegal-instruction
// routine until the instructions are written; the signatures, and with them
// the routines the dispatch table holds, are final.
#pragma once

#include "cpu/families.h"

// MOVE.B, MOVE.W, MOVE.L: one routine per source form, destination form and
// destination register; the source register is bits 2-0.
template <CpuSize S, CpuEa Src, CpuEa Dst, unsigned DstReg>
void op_move(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

// MOVEA.W, MOVEA.L: one routine per source form and address register.
template <CpuSize S, CpuEa Src, unsigned DstReg>
void op_movea(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

// MOVEQ: one routine per data register; the data is bits 7-0.
template <unsigned DataReg>
void op_moveq(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

// Line 1 is MOVE.B, line 3 MOVE.W, line 2 MOVE.L.
constexpr CpuSize op_move_size(unsigned opcode)
{
    const unsigned line = opcode >> 12;
    return line == 1 ? size_byte : line == 3 ? size_word : size_long;
}

// The routines the dispatch table holds, from each routine's key.
KORVO_CPU_ADAPTER(move, &op_move<op_move_size(K), cpu_ea_source(K), cpu_ea_move_destination(K), cpu_register_field(K)>);
KORVO_CPU_ADAPTER(movea, &op_movea<op_move_size(K), cpu_ea_source(K), cpu_register_field(K)>);
KORVO_CPU_ADAPTER(moveq, &op_moveq<cpu_register_field(K)>);
