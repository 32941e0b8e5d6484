// Bcc, BRA and BSR: targets, cycles, the short branch's refund and the word
// branch's credit, the prefetched displacement.
#include "m68k/control_branch_timing.h"
#include "tests/cpu/step_cases.h"

namespace {

// Checks branches at three levels: single instructions from a table, fragments of an assembled
// program whose costs depend on the instruction before, and branches or jumps that leave the
// current fetch region. The first level sets last_cycles and the pairing credit by hand; the
// second lets real instructions produce them, so its steps must run in order on one machine. The
// last level looks at where fetching goes on, or how the slice ends when it can't.
const std::vector<StepCase> k_branch_forms = [] {
    const Words bsr_s_push = long_word(ssp - 4, code + 2);
    const Words bsr_w_push = long_word(ssp - 4, code + 4);
    // The target is code + 2 + 1, an odd address. The push has already lowered the stack, so the
    // frame is built below ssp - 4 and A7 ends at $8000 - 4 - 14 = $7FEE.
    StepCase bsr_odd = address_error_case("BSR.S to an odd address has pushed its return address", {0x6101}, {},
                                          {}, 0x2700, ssp - 4, code + 3, code + 3, {});
    // The helper expects just the words of the exception frame, so the return address above it is
    // added here.
    bsr_odd.expect_memory.insert(bsr_odd.expect_memory.end(), bsr_s_push.begin(), bsr_s_push.end());
    // The short-branch rows follow from rounding times up to 4. An exact 6 is charged 8, and 6 +
    // 10 = 16 leaves 8 for a taken BEQ.S; after an exact 4, the sum 14 rounds to 16 and leaves 12.
    // BRA.S stays at 12 either way. With Credit::taken_back the 12 given here is the cost without
    // a credit, and 4 pending bring it down to 8. Rows that name no credit expect it cleared.
    return std::vector<StepCase>{
        {.behaviour = "BRA.S", .program = {0x6004}, .pc = code + 6, .cycles = 12, .last_cycles = 10,
         .credit = Credit::left},
        {.behaviour = "BRA.S gets no refund after an exact 6", .program = {0x6004}, .last_before = 6,
         .pc = code + 6, .cycles = 12, .last_cycles = 10, .credit = Credit::left},
        {.behaviour = "a taken BEQ.S after an exact 6 costs 8", .program = {0x6704}, .sr = 0x2704,
         .last_before = 6, .pc = code + 6, .cycles = 8, .last_cycles = 10, .credit = Credit::left},
        {.behaviour = "a taken BEQ.S after an exact 10 costs 8", .program = {0x6704}, .sr = 0x2704,
         .last_before = 10, .pc = code + 6, .cycles = 8, .last_cycles = 10, .credit = Credit::left},
        {.behaviour = "a taken BEQ.S after an exact 4 costs 12", .program = {0x6704}, .sr = 0x2704,
         .last_before = 4, .pc = code + 6, .cycles = 12, .last_cycles = 10, .credit = Credit::left},
        {.behaviour = "a taken BEQ.S after an exact 8 costs 12", .program = {0x6704}, .sr = 0x2704,
         .last_before = 8, .pc = code + 6, .cycles = 12, .last_cycles = 10, .credit = Credit::left},
        {.behaviour = "BEQ.S not taken", .program = {0x6704}, .last_before = 6, .pc = code + 2, .cycles = 8,
         .last_cycles = 8},
        {.behaviour = "BMI.S back by 4", .program = {0x6BFC}, .sr = 0x2708, .pc = code - 2, .cycles = 12,
         .last_cycles = 10, .credit = Credit::left},
        {.behaviour = "BRA.W takes the credit back", .program = {0x6000, 0x0100}, .pc = code + 0x102,
         .cycles = 12, .last_cycles = 10, .credit = Credit::taken_back},
        {.behaviour = "a taken BNE.W takes the credit back", .program = {0x6600, 0x0010}, .pc = code + 0x12,
         .cycles = 12, .last_cycles = 10, .credit = Credit::taken_back},
        {.behaviour = "BNE.W not taken steps over its displacement", .program = {0x6600, 0x0010}, .sr = 0x2704,
         .pc = code + 4, .cycles = 12, .last_cycles = 12},
        {.behaviour = "Bcc.W with displacement 0 branches to its own displacement word",
         .program = {0x6600, 0x0000}, .pc = code + 2, .cycles = 12, .last_cycles = 10,
         .credit = Credit::taken_back},
        {.behaviour = "Bcc.W with displacement -2 loops onto itself", .program = {0x6600, 0xFFFE}, .pc = code,
         .cycles = 12, .last_cycles = 10, .credit = Credit::taken_back},
        {.behaviour = "BSR.S pushes the address after it", .program = {0x6110}, .pc = code + 0x12,
         .cycles = 20, .last_cycles = 18, .credit = Credit::left, .expect_regs = {{15, ssp - 4}},
         .expect_memory = bsr_s_push},
        {.behaviour = "BSR.W pushes the address after its displacement", .program = {0x6100, 0x0010},
         .pc = code + 0x12, .cycles = 20, .last_cycles = 18, .credit = Credit::left,
         .expect_regs = {{15, ssp - 4}}, .expect_memory = bsr_w_push},
        address_error_case("BRA.S by -1 goes to an odd address", {0x60FF}, {}, {}, 0x2700, ssp, code + 1,
                           code + 1, {}),
        address_error_case("BSR with an odd user stack faults at the push, the PC on the target", {0x6110},
                           {{15, 0x5001}}, {}, 0x0700, ssp, code + 0x12, 0x4FFD, {{16, 0x5001}}),
        bsr_odd,
    };
}();

class BranchForms : public StepTest {};
TEST_P(BranchForms, ChargeAndPairAsThe68000Does) { run_step(); }
KORVO_CASES(BranchForms, step_runs(k_branch_forms));

struct Fragment : Behaviour {
    // Counted from `code`, in bytes.
    std::uint32_t offset;
    // TRAP #0 takes an exact 34, charged as 36, so each list ends in 36.
    std::vector<std::int32_t> costs; // of each instruction, TRAP #0 last
};

const Fragment k_fragments[] = {
    {"a taken BEQ.S after an exact 6 costs 8, after a 4 or an 8 it costs 12", 0x000,
     {8, 12, 8, 8, 8, 8, 8, 12, 36}},
    {"BRA.W and a taken Bcc.W after EXG cost 8; a Bcc.W not taken clears the credit", 0x100,
     {8, 8, 12, 8, 8, 12, 8, 12, 12, 36}},
    {"a DBcc loop after EXG: 8, then 12, then 16 as it runs out", 0x200, {8, 8, 8, 12, 16, 36}},
    {"a taken Bcc.W branches by its displacement as fetched", 0x300, {8, 8, 12, 36}},
    {"a taken DBcc branches by its displacement as fetched", 0x400, {8, 8, 12, 36}},
    {"BSR.W takes its displacement from memory", 0x500, {8, 8, 20, 36}},
};

using Sequences = MachineCases<Fragment>;

// Nothing is reset between the steps: each cost depends on the last_cycles and the credit that the
// instruction before left.
TEST_P(Sequences, PayWhatTheyPayTogetherOnThe68000)
{
    const Fragment& f = GetParam();
    load_program(k_m68k_control_branch_timing, k_m68k_control_branch_timing_size, k_m68k_control_branch_timing_org);
    // The offsets count from `code` and not from the program's own origin, so the two must agree
    // for a fragment to be found.
    g_cpu_context.pc = code + f.offset;
    // A0 moves with the fragment: for the one at $300 it is $1308.
    g_cpu_context.a[0] = code + f.offset + 8;
    g_cpu_context.d[2] = 1;
    for (std::size_t i = 0; i < f.costs.size(); ++i)
        EXPECT_EQ(step(), f.costs[i]) << "instruction " << i;
    // Costs alone could match on a wrong path. Vector 32 belongs to TRAP #0, and the PC stands at
    // $40200 because the handler's first instruction has not run yet.
    EXPECT_EQ(g_cpu_context.pc, handler(32)) << "the sequence ran its path to the end";
}
KORVO_CASES(Sequences, k_fragments);

struct TargetCase : Behaviour {
    std::uint32_t at;
    std::vector<std::uint16_t> words;
};

// BRA.S at $FBFFFC counts from $FBFFFE, so a displacement of 2 lands on $FC0000, the first word of
// the ROM.
const TargetCase k_other_regions[] = {
    {"a branch from the cartridge's last words into the ROM", 0xFBFFFC, {0x6002}},
    {"a JMP from RAM into the ROM", code, {0x4EF9, 0x00FC, 0x0000}},
};

using TargetInAnotherFetchRegion = MachineCases<TargetCase>;

TEST_P(TargetInAnotherFetchRegion, RunsThere)
{
    const TargetCase& c = GetParam();
    for (std::size_t i = 0; i < c.words.size(); ++i) {
        const std::uint32_t a = c.at + 2 * static_cast<std::uint32_t>(i);
        // The cartridge is an array of words, so $FBFFFC becomes index $FFFE. There is no upper
        // limit here: a row must lie in RAM or below $FC0000.
        if (a >= 0xFA0000)
            g_memory_block->cartridge[(a - 0xFA0000) / 2] = c.words[i];
        else
            put_word(a, c.words[i]);
    }
    g_memory_block->rom[0] = 0x4E71; // NOP at $FC0000
    g_cpu_context.pc = c.at;
    // One step for the branch or jump, one for the NOP at its target.
    step(2);
    EXPECT_EQ(g_cpu_context.pc, 0xFC0002u) << "the NOP there ran";
    // The fetch window must have moved to the ROM as well; the PC alone would not show that.
    EXPECT_EQ(g_cpu_core.fetch_window_low, 0xFC0000u);
}
KORVO_CASES(TargetInAnotherFetchRegion, k_other_regions);

struct NowhereCase : Behaviour {
    std::uint32_t at;
    std::vector<std::uint16_t> words;
    // All 32 bits, as the PC keeps them, not cut to the 24 of the address bus.
    std::uint32_t target;
    std::int32_t cycles;
};

// The short address $8000 is sign-extended to $FFFF8000. BRA.W counts from $802, and $802 - $1000
// wraps to $FFFFF802.
const NowhereCase k_nowhere[] = {
    {"JMP $8000.W goes to $FFFF8000, in the I/O area", code, {0x4EF8, 0x8000}, 0xFFFF8000, 12},
    {"BRA.W at $800 by -$1000 goes to $FFFFF802", 0x800, {0x6000, 0xF000}, 0xFFFFF802, 12},
};

using TargetInNoFetchRegion = MachineCases<NowhereCase>;

TEST_P(TargetInNoFetchRegion, EndsTheSlice)
{
    const NowhereCase& c = GetParam();
    load(c.at, c.words);
    g_cpu_context.pc = c.at;
    // The slice ends early but still reports its budget as used; the missing region shows in the
    // next call.
    EXPECT_EQ(cpu_execute(100), cpu_exit_budget_used);
    EXPECT_EQ(g_cpu_context.odometer, c.cycles) << "only what ran is counted";
    EXPECT_EQ(cpu_execute(100), cpu_exit_no_fetch_region);
    // The failed fetch leaves the PC on the target.
    EXPECT_EQ(g_cpu_context.pc, c.target);
}
KORVO_CASES(TargetInNoFetchRegion, k_nowhere);

} // namespace
