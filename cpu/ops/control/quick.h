// ADDQ, SUBQ, Scc and DBcc (line 5).
//
// The bodies are placeholders that behave as the illegal-instruction
// routine until the instructions are written; the signatures, and with them
// the routines the dispatch table holds, are final.
#pragma once

#include "cpu/families.h"

// One routine per operation, data (1 to 8), size and destination form; the
// register is bits 2-0.
template <bool Subtract, CpuSize S, unsigned Data, CpuEa Dst>
void op_addq_subq(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

// One routine per condition (0 to 15) and destination form.
template <unsigned Cond, CpuEa Dst>
void op_scc(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

// One routine per condition; the counter register is bits 2-0.
template <unsigned Cond>
void op_dbcc(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

KORVO_CPU_ADAPTER(addq_subq, &op_addq_subq<(K & 0x100) != 0, cpu_size_field(K), cpu_quick_data(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(scc, &op_scc<cpu_condition_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(dbcc, &op_dbcc<cpu_condition_field(K)>);
