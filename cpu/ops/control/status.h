// LEA, PEA, CHK and the status-register moves (line 4), and MOVEM.
//
// The bodies are placeholders that behave as the illegal-instruction
// routine until the instructions are written; the signatures, and with them
// the routines the dispatch table holds, are final.
#pragma once

#include "cpu/families.h"

// One routine per form (and register of bits 11-9 where there is one); the
// register of the addressing form is bits 2-0.
template <CpuEa Dst>
void op_move_from_sr(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

template <unsigned DataReg, CpuEa Src>
void op_chk_w(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

template <unsigned AddrReg, CpuEa Src>
void op_lea(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

template <CpuEa Src>
void op_move_to_ccr(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

// Privileged.
template <CpuEa Src>
void op_move_to_sr(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

template <CpuEa Src>
void op_pea(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

// MOVEM: one routine per size, direction and addressing form.
template <CpuSize S, bool ToRegisters, CpuEa Ea>
void op_movem(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

KORVO_CPU_ADAPTER(move_from_sr, &op_move_from_sr<cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(chk_w, &op_chk_w<cpu_register_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(lea, &op_lea<cpu_register_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(move_to_ccr, &op_move_to_ccr<cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(move_to_sr, &op_move_to_sr<cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(pea, &op_pea<cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(movem, &op_movem<(K & 0x40) ? size_long : size_word, (K & 0x400) != 0, cpu_ea_source(K)>);
