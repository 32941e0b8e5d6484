// Bcc, BRA and BSR (line 6), and the two taken paths that the branches
// share: BRA.W's routine for the word forms (also DBcc's) and the short
// branch's for Bcc.S.
#pragma once

#include "cpu/families.h"
#include "cpu/ops/control/condition.h"

// Exact times of the branches.
inline constexpr std::int32_t k_branch_taken = 10;      // BRA, and Bcc in both sizes when taken
inline constexpr std::int32_t k_bcc_w_not_taken = 12;
inline constexpr std::int32_t k_bcc_s_not_taken = 8;
inline constexpr std::int32_t k_bsr = 18;               // both sizes

// BRA.W's routine, also the taken path of Bcc.W and DBcc, entered with the
// position on the displacement word.
void cpu_branch_word_taken(std::uint32_t opcode);
// The taken path of Bcc.S; the displacement is bits 7-0.
void cpu_branch_byte_taken(std::uint32_t opcode);
void op_bra_s(std::uint32_t opcode); // the displacement is bits 7-0
void op_bsr_w(std::uint32_t opcode);
void op_bsr_s(std::uint32_t opcode);

// Bcc.W: one routine per condition (2 to 15). Not taken, the displacement
// word is stepped over unread.
template <unsigned Cond>
void op_bcc_w(std::uint32_t opcode)
{
    if (cpu_condition<Cond>())
        return cpu_branch_word_taken(opcode);
    cpu_fetch_word();
    cpu_finish_exact(k_bcc_w_not_taken);
    cpu_instruction_end();
}

// Bcc.S: one routine per condition (2 to 15), serving 255 displacements.
template <unsigned Cond>
void op_bcc_s(std::uint32_t opcode)
{
    if (cpu_condition<Cond>())
        return cpu_branch_byte_taken(opcode);
    cpu_finish_exact(k_bcc_s_not_taken);
    cpu_instruction_end();
}

KORVO_CPU_ADAPTER(bra_w, &cpu_branch_word_taken);
KORVO_CPU_ADAPTER(bra_s, &op_bra_s);
KORVO_CPU_ADAPTER(bsr_w, &op_bsr_w);
KORVO_CPU_ADAPTER(bsr_s, &op_bsr_s);
KORVO_CPU_ADAPTER(bcc_w, &op_bcc_w<cpu_condition_field(K)>);
KORVO_CPU_ADAPTER(bcc_s, &op_bcc_s<cpu_condition_field(K)>);
