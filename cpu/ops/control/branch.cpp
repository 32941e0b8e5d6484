// The branches' shared taken paths, BRA.S, BSR, and their routine lists.
#include "cpu/ops/control/branch.h"

#include "cpu/ops/control/program.h"

void cpu_branch_word_taken(std::uint32_t)
{
    // The displacement is the word fetched together with the opcode, not a
    // fresh read: an instruction just before that rewrote it does not count.
    const std::uint32_t displacement = cpu_sign_extend<size_word>(g_cpu_core.fetched_words >> 16);
    cpu_branch(displacement, [] { // from the displacement word's own address
        // The word branch pairs with the instruction before it: a pending
        // credit is given back first, so after EXG or CMP.L it costs 8, not 12.
        cpu_credit_take_back();
        cpu_finish_exact<CpuCredit::leave>(k_branch_taken);
        cpu_instruction_end();
    });
}

void cpu_branch_byte_taken(std::uint32_t opcode)
{
    // An instruction whose exact time was 2 more than a multiple of 4 was
    // charged 2 cycles it did not use; a taken short branch after it makes
    // up for them, so the two cost what they cost together on the 68000.
    cpu_branch(cpu_sign_extend<size_byte>(opcode), [] {
        const bool refund = (g_cpu_core.last_cycles & 3) == 2; // not changed by the jump
        cpu_charge(refund ? cpu_round_up(k_branch_taken - 2) : cpu_round_up(k_branch_taken));
        cpu_finish(k_branch_taken); // 10 leaves the credit as it was
        cpu_instruction_end();
    });
}

void op_bra_s(std::uint32_t opcode)
{
    cpu_branch(cpu_sign_extend<size_byte>(opcode), [] {
        cpu_finish_exact(k_branch_taken);
        cpu_instruction_end();
    });
}

namespace {

// BSR, unlike JSR, has pushed its return address by the time the 68000
// fetches at the target, so a call to an odd address leaves it on the stack
// under the address error's frame.
void branch_to_subroutine(std::uint32_t target, std::uint32_t return_address)
{
    if (target & 1) {
        cpu_push_long(return_address);
        cpu_raise_odd_pc(target);
    }
    cpu_call_subroutine(target, return_address);
}

} // namespace

void op_bsr_w(std::uint32_t)
{
    const std::uint32_t base = cpu_pc();
    const std::uint32_t displacement = cpu_sign_extend<size_word>(cpu_fetch_word()); // from memory
    branch_to_subroutine(base + displacement, cpu_pc());
    cpu_finish_exact(k_bsr);
    cpu_instruction_end();
}

void op_bsr_s(std::uint32_t opcode)
{
    const std::uint32_t next = cpu_pc();
    branch_to_subroutine(next + cpu_sign_extend<size_byte>(opcode), next);
    cpu_finish_exact(k_bsr);
    cpu_instruction_end();
}

KORVO_CPU_FAMILY(cpu_branch_word_taken, bra_w)
KORVO_CPU_FAMILY(op_bra_s, bra_s)
KORVO_CPU_FAMILY(op_bsr_w, bsr_w)
KORVO_CPU_FAMILY(op_bsr_s, bsr_s)
KORVO_CPU_FAMILY(op_bcc_w, bcc_w)
KORVO_CPU_FAMILY(op_bcc_s, bcc_s)
