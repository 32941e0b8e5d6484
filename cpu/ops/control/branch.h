// Bcc, BRA and BSR (line 6).
//
// The bodies are placeholders that behave as the illegal-instruction
// routine until the instructions are written; the signatures, and with them
// the routines the dispatch table holds, are final.
#pragma once

#include "cpu/families.h"

// BRA.W's routine, also the taken path of Bcc.W and DBcc.
void cpu_branch_word_taken(std::uint32_t opcode);
void op_bra_s(std::uint32_t opcode); // the displacement is bits 7-0
void op_bsr_w(std::uint32_t opcode);
void op_bsr_s(std::uint32_t opcode);

// One routine per condition (2 to 15).
template <unsigned Cond>
void op_bcc_w(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

template <unsigned Cond>
void op_bcc_s(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

KORVO_CPU_ADAPTER(bra_w, &cpu_branch_word_taken);
KORVO_CPU_ADAPTER(bra_s, &op_bra_s);
KORVO_CPU_ADAPTER(bsr_w, &op_bsr_w);
KORVO_CPU_ADAPTER(bsr_s, &op_bsr_s);
KORVO_CPU_ADAPTER(bcc_w, &op_bcc_w<cpu_condition_field(K)>);
KORVO_CPU_ADAPTER(bcc_s, &op_bcc_s<cpu_condition_field(K)>);
