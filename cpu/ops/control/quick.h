// ADDQ and SUBQ (line 5).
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

KORVO_CPU_ADAPTER(addq_subq, &op_addq_subq<(K & 0x100) != 0, cpu_size_field(K), cpu_quick_data(K), cpu_ea_source(K)>);
