// The execute loop and the kit: addressing forms, the prefetch latch, the
// pairing credit, budgets, changes of the PC and the reset.
#include <vector>

#include "m68k/execute_programs.h"
#include "machine_fixture.h"

namespace {

// One instruction and the state around it. Registers are numbered 0 to 7 for D0 to D7 and 8 to 15
// for A0 to A7; memory is given as pairs of address and word.
struct EaCase : Behaviour {
    std::vector<std::uint16_t> program;
    Regs regs;
    Words memory;
    Regs expect_regs;
    Words expect_memory;
};

// In a brief extension word bit 15 picks an address register, bits 14 to 12 its number, bit 11 a
// long index, and the low byte is the displacement. So $9000 adds A1, $2FFE + 2 = $3000, and $10FE
// adds D1 and -2 to $3002. $1E00 differs from $1800 in the scale bits alone and must reach the
// same $12000.
const EaCase k_addressing_forms[] = {
    {"MOVE.B (A7)+,D0 steps A7 by 2", {0x101F}, {{15, 0x3000}}, {{0x3000, 0xAB00}},
     {{0, 0xAB}, {15, 0x3002}}, {}},
    {"MOVE.B (A0)+,D0 steps A0 by 1", {0x1018}, {{8, 0x3000}}, {{0x3000, 0xAB00}},
     {{0, 0xAB}, {8, 0x3001}}, {}},
    {"MOVE.B D0,-(A7) writes the upper byte two below A7", {0x1F00}, {{0, 0x5A}, {15, 0x3002}}, {},
     {{15, 0x3000}}, {{0x3000, 0x5A00}}},
    {"MOVE.B D0,-(A6) steps by 1", {0x1D00}, {{0, 0x5A}, {14, 0x3002}}, {}, {{14, 0x3001}},
     {{0x3000, 0x005A}}},
    {"MOVE.W (2,PC),D0 at A reads A + 4", {0x303A, 0x0002}, {}, {{code + 4, 0x1234}}, {{0, 0x1234}}, {}},
    {"(d8,PC,Xn) adds displacement and index to the brief word's address", {0x303B, 0x1004}, {{1, 2}},
     {{0x1008, 0x5678}}, {{0, 0x5678}}, {}},
    {"a word index is the low word sign-extended: $0001FFFF adds -1", {0x3030, 0x1000},
     {{1, 0x0001FFFF}, {8, 0x3001}}, {{0x3000, 0xBEEF}}, {{0, 0xBEEF}}, {}},
    {"a long index adds the whole register", {0x3030, 0x1800}, {{1, 0x00010000}, {8, 0x2000}},
     {{0x12000, 0xC0DE}}, {{0, 0xC0DE}}, {}},
    {"the scale bits change nothing", {0x3030, 0x1E00}, {{1, 0x00010000}, {8, 0x2000}},
     {{0x12000, 0xC0DE}}, {{0, 0xC0DE}}, {}},
    {"an address register can be the index", {0x3030, 0x9000}, {{9, 2}, {8, 0x2FFE}}, {{0x3000, 0x4321}},
     {{0, 0x4321}}, {}},
    {"the brief displacement is signed", {0x3030, 0x10FE}, {{1, 0}, {8, 0x3002}}, {{0x3000, 0x0F0F}},
     {{0, 0x0F0F}}, {}},
    {"(d16,An) sign-extends its displacement", {0x3028, 0xFFFE}, {{8, 0x3002}}, {{0x3000, 0x2468}},
     {{0, 0x2468}}, {}},
    {"(xxx).L takes the high word first", {0x3039, 0x0000, 0x3000}, {}, {{0x3000, 0x1357}},
     {{0, 0x1357}}, {}},
    {"(xxx).W $8000 is $FFFF8000, the I/O area, not RAM at $8000", {0x31C0, 0x8000}, {{0, 0x9999}},
     {{0x8000, 0x0101}}, {}, {{0x8000, 0x0101}}},
    {"a byte immediate is the low byte of its word", {0x123C, 0xFF80}, {{1, 0x12345678}}, {},
     {{1, 0x12345680}}, {}},
    {"MOVE.B (A0)+,(A0)+ reads at A0, writes at A0 + 1, leaves A0 + 2", {0x10D8}, {{8, 0x3000}},
     {{0x3000, 0xAB00}}, {{8, 0x3002}}, {{0x3000, 0xABAB}}},
    {"MOVE.B -(A0),-(A0) reads at A0 - 1, writes at A0 - 2", {0x1120}, {{8, 0x3002}},
     {{0x3000, 0x00CD}}, {{8, 0x3000}}, {{0x3000, 0xCDCD}}},
    {"MOVE.B -(A7),(A7)+ works on the byte two below A7 and leaves A7", {0x1EE7}, {{15, 0x3002}},
     {{0x3000, 0xEE00}}, {{15, 0x3002}}, {{0x3000, 0xEE00}}},
    {"MOVE.B (A0)+,(0,A1,A0.W) indexes with the stepped A0", {0x1398, 0x8000}, {{8, 0x2000}, {9, 0x1000}},
     {{0x2000, 0x7700}}, {{8, 0x2001}}, {{0x3000, 0x0077}}},
};

using AddressingForms = MachineCases<EaCase>;

// Memory is checked as well as registers, since a wrong step can leave the right register and
// still touch the wrong byte.
TEST_P(AddressingForms, AddressAndStepAsThe68000Does)
{
    const EaCase& c = GetParam();
    load_case(c.program, c.regs, c.memory);
    step();
    expect_registers(c.expect_regs);
    expect_words(c.expect_memory);
    // The PC has to stand past the extension words too, or the next instruction would start inside
    // this one.
    EXPECT_EQ(g_cpu_context.pc, code + 2 * c.program.size());
}
KORVO_CASES(AddressingForms, k_addressing_forms);

// MOVE.W D0,(A0) or MOVE.W D0,(xxx).W writes `new_word` over the word at
// `target`; the next instruction, one of two markers, reports the opcode
// that ran and the extension word it was fetched with and reads.
constexpr std::uint16_t k_marker_old = 0x7F01, k_marker_new = 0x7F02;

// `latched` is the extension word as it was fetched with the opcode, `read` the same word taken
// from memory later. They differ when the write hit it in between.
struct LatchCase : Behaviour {
    std::vector<std::uint16_t> writer;
    std::uint32_t target;
    std::uint16_t new_word;
    std::uint32_t ran, latched, read;
};

// The one-word writer at `code` has its marker at code + 2 and the marker's extension word at code
// + 4. The two-word writer moves the marker to code + 4, which is $1004, the address it writes to.
const LatchCase k_latch_cases[] = {
    {"the overwritten next opcode does not run", {0x3080}, code + 2, k_marker_new, k_marker_old, 0x1111, 0x1111},
    {"an overwritten extension word is read anew but stays latched", {0x3080}, code + 4, 0x2222, k_marker_old,
     0x1111, 0x2222},
    {"after an instruction with extension words the opcode is read afresh", {0x31C0, 0x1004}, code + 4,
     k_marker_new, k_marker_new, 0x1111, 0x1111},
};

using PrefetchLatch = MachineCases<LatchCase>;

TEST_P(PrefetchLatch, KeepsAOneWordInstructionFromSeeingItsOwnWriteToTheNextWords)
{
    const LatchCase& c = GetParam();
    std::uint32_t ran = 0, latched = 0, read = 0;
    // Both markers are defined, so whichever opcode runs can report itself. `marker` is captured
    // by value because it changes with the loop; the results are shared by reference.
    for (const std::uint16_t marker : {k_marker_old, k_marker_new})
        define(marker, [&, marker](std::uint32_t) {
            ran = marker;
            // The upper half of fetched_words holds the word that followed the opcode at fetch
            // time, so a later write to memory does not show here.
            latched = g_cpu_core.fetched_words >> 16;
            // This goes to memory again and also moves the PC past the extension word.
            read = cpu_fetch_word();
            cpu_charge(4);
        });
    reg(0) = c.new_word;
    reg(8) = c.target;
    load(code, c.writer);
    const std::uint32_t a = code + 2 * static_cast<std::uint32_t>(c.writer.size());
    put_word(a, k_marker_old);
    put_word(a + 2, 0x1111);
    step(2);
    // The write must have reached memory even where the old opcode ran, or a lost write would pass
    // for a working latch.
    EXPECT_EQ(word_at(c.target), c.new_word);
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(latched, c.latched);
    EXPECT_EQ(read, c.read);
}
KORVO_CASES(PrefetchLatch, k_latch_cases);

constexpr std::uint16_t k_add = 0xD240; // ADD.W D0,D1: 4 cycles, the credit left as it was

// `cycles` is the charge for the whole program, less any credit taken back.
struct CreditCase : Behaviour {
    std::vector<std::uint16_t> program;
    std::int32_t cycles;
    std::uint32_t credit_after;
};

// EXG takes 6 cycles and MOVE.W -(A0),D0 takes 10, together 16, but rounded up singly they would
// cost 8 + 12 = 20. EXG therefore leaves a credit of 4, which the MOVE takes off its 12. With a
// NOP in between the credit is lost, and the run costs 8 + 4 + 12 = 24.
const CreditCase k_credit_cases[] = {
    {"EXG then MOVE.W -(A0),D0 costs 8 + 8", {fixture::k_exg, 0x3020}, 16, 0},
    {"an instruction that leaves the credit passes it on", {fixture::k_exg, k_add, 0x3220}, 20, 0},
    {"NOP clears the credit", {fixture::k_exg, fixture::k_nop, 0x3220}, 24, 0},
    {"MOVE.W (A0),D0 discards the credit", {fixture::k_exg, 0x3010}, 16, 0},
    {"the credit waits for the next instruction", {k_add, fixture::k_exg}, 12, 4},
    {"without a credit MOVE.W -(A0),D0 costs 12", {fixture::k_nop, 0x3020}, 16, 0},
};

using PairingCredit = MachineCases<CreditCase>;

// The steps must form one unbroken run from `code`, because the credit is carried in g_cpu_core
// from one instruction to the next.
TEST_P(PairingCredit, IsTakenBackSetClearedOrLeftByEachInstruction)
{
    const CreditCase& c = GetParam();
    reg(8) = 0x3000;
    load(code, c.program);
    EXPECT_EQ(step(static_cast<int>(c.program.size())), c.cycles);
    EXPECT_EQ(g_cpu_core.pair_credit, c.credit_after);
}
KORVO_CASES(PairingCredit, k_credit_cases);

// The budget is what the slice may spend, the odometer what it did spend; the second can be the
// larger.
struct BudgetCase : Behaviour {
    std::int32_t budget;
    std::vector<std::uint16_t> program;
    std::uint32_t pc_after;
    std::int32_t odometer;
};

// Another instruction starts only while some budget is left: 12 cycles are used up by three NOPs
// and the fourth stays unrun. The long MOVE.W takes 28 cycles and 10 bytes, all of it counted
// against a budget of 4.
const BudgetCase k_budget_cases[] = {
    {"a budget of 4 runs exactly one instruction", 4, {fixture::k_nop, fixture::k_nop}, code + 2, 4},
    {"a budget of 0 still runs one", 0, {fixture::k_nop, fixture::k_nop}, code + 2, 4},
    {"so does an overdrawn one", -8, {fixture::k_nop, fixture::k_nop}, code + 2, 4},
    {"a budget of 12 runs three NOPs", 12, {fixture::k_nop, fixture::k_nop, fixture::k_nop, fixture::k_nop},
     code + 6, 12},
    {"an instruction that overruns the budget is counted in full", 4,
     {0x33F9, 0x0000, 0x3000, 0x0000, 0x3002, fixture::k_nop}, code + 10, 28},
};

using Budget = MachineCases<BudgetCase>;

TEST_P(Budget, RunsTheFirstInstructionWhateverItIsAndCountsAnOverrunInFull)
{
    const BudgetCase& c = GetParam();
    load(code, c.program);
    EXPECT_EQ(cpu_execute(c.budget), cpu_exit_budget_used);
    EXPECT_EQ(g_cpu_context.pc, c.pc_after);
    EXPECT_EQ(g_cpu_context.odometer, c.odometer);
    // Nothing of the request may stay behind after the slice, whether it was met exactly or
    // overrun.
    EXPECT_EQ(g_cpu_core.requested_cycles, 0);
}
KORVO_CASES(Budget, k_budget_cases);

// Jumps and vectors that lead to unusual addresses. The tests that need an instruction of their
// own write it over the loaded program at `code`.
class ProgramCounter : public MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        load_program(k_m68k_execute_programs, k_m68k_execute_programs_size, k_m68k_execute_programs_org);
    }
    // The places of execute_programs.s's programs.
    static constexpr std::uint32_t k_far_jump = code, k_jump_nowhere = code + 0x10, k_odd_jump = code + 0x20;
};

// The bus has 24 address lines, so a jump to $FF002000 fetches from $2000, but the PC is a 32-bit
// register and must keep its $FF.
TEST_F(ProgramCounter, KeepsAnUpperByteThroughTheFetchWindow)
{
    ASSERT_EQ(k_m68k_execute_programs_org, code);
    std::uint32_t seen = 0;
    define(0x7F03, [&](std::uint32_t) {
        seen = cpu_pc();
        cpu_charge(4);
    });
    g_cpu_context.pc = k_far_jump;
    // The marker lies at $2000 and reports $FF002002, the PC just after its own opcode.
    put_word(0x2000, 0x7F03);
    step(2);
    EXPECT_EQ(seen, 0xFF002002u);
    EXPECT_EQ(g_cpu_context.pc, 0xFF002002u);
    // The window begins at $FF000000 and not at 0, which is how addresses inside it keep their
    // upper byte.
    EXPECT_EQ(g_cpu_core.fetch_window_low, 0xFF000000u);
}

// The jump itself is complete, so its slice ends normally although 88 of the 100 cycles are
// unspent; those do not count.
TEST_F(ProgramCounter, AJumpWhereNoFetchRegionLiesEndsTheSliceThenEveryCall)
{
    g_cpu_context.pc = k_jump_nowhere;
    EXPECT_EQ(cpu_execute(100), cpu_exit_budget_used);
    EXPECT_EQ(g_cpu_context.pc, 0xF00000u);
    EXPECT_EQ(g_cpu_context.odometer, 12) << "only the jump's cycles count";
    // With no code to fetch, the call returns at once and changes neither PC nor odometer, however
    // often it is made.
    EXPECT_EQ(cpu_execute(100), cpu_exit_no_fetch_region);
    EXPECT_EQ(g_cpu_context.pc, 0xF00000u);
    EXPECT_EQ(g_cpu_context.odometer, 12);
}

// The odd target is both the fault address and the stacked PC, not the address of the instruction
// after the jump.
TEST_F(ProgramCounter, AJumpToAnOddAddressRaisesTheAddressErrorThere)
{
    g_cpu_context.pc = k_odd_jump;
    EXPECT_EQ(cpu_execute(4), cpu_exit_budget_used);
    const std::uint32_t sp = g_cpu_context.a[7];
    EXPECT_EQ(sp, ssp - 14);
    EXPECT_EQ(long_at(sp + 2), 0x2001u) << "fault address";
    EXPECT_EQ(long_at(sp + 10), 0x2001u) << "stacked PC";
    EXPECT_EQ(g_cpu_context.pc, handler(3));
    // 56 is the address error's own time; the jump adds no cycles to it.
    EXPECT_EQ(g_cpu_context.odometer, 56);
}

// Vector 4 is made odd, so the illegal instruction's frame is already on the stack when its
// handler turns out to be unreachable. The 14-byte frame goes below the 6-byte one, 20 bytes under
// ssp in all.
TEST_F(ProgramCounter, AnOddExceptionVectorRaisesTheAddressError)
{
    put_long(4 * 4, 0x40041);
    load(code, {0x4AFC});
    EXPECT_EQ(cpu_execute(4), cpu_exit_budget_used);
    EXPECT_EQ(g_cpu_context.pc, handler(3));
    EXPECT_EQ(g_cpu_context.a[7], ssp - 6 - 14) << "the address error's frame lies on the illegal one's";
    // The fault address sits 2 bytes into the lower frame and is the odd vector's content, not the
    // vector's place in the table.
    EXPECT_EQ(long_at(ssp - 20 + 2), 0x40041u);
}

// When vector 3 is odd as well, there is no handler left to go to. The halt lasts into the next
// call.
TEST_F(ProgramCounter, AnOddAddressErrorVectorAfterAnOddVectorHalts)
{
    put_long(4 * 4, 0x40041);
    put_long(3 * 4, 0x40031);
    load(code, {0x4AFC});
    EXPECT_EQ(cpu_execute(4), cpu_exit_halted);
    EXPECT_EQ(cpu_execute(4), cpu_exit_halted);
}

// The odd PC is found before the first instruction, so the entry leaves the budget of 4 for the
// handler, unlike an odd jump inside a slice. In the 14-byte frame the stacked PC is at ssp - 14 +
// 10 and the fault address at ssp - 14 + 2.
TEST_F(ProgramCounter, AnOddPcLeftInTheContextRaisesTheAddressErrorBeforeAnyFetch)
{
    g_cpu_context.pc = 0x2001;
    EXPECT_EQ(cpu_execute(4), cpu_exit_budget_used);
    EXPECT_EQ(long_at(ssp - 4), 0x2001u) << "stacked PC";
    EXPECT_EQ(long_at(ssp - 12), 0x2001u) << "fault address";
    EXPECT_EQ(g_cpu_context.pc, handler(3) + 2) << "the handler's first instruction ran";
}

using Reset = MachineTest;

// The steps depend on each other: the second reset halts the CPU, and the third has to end that
// halt before the marker can run.
TEST_F(Reset, ReadsStackAndPcFromAddressZeroAndForgetsInterrupts)
{
    put_long(0, 0x9000);
    put_long(4, 0x2000);
    // D3, SR and the waiting interrupt are set to values that a reset must wipe out, user mode
    // included.
    g_cpu_context.d[3] = 5;
    g_cpu_context.sr = 0x0015;
    ASSERT_EQ(cpu_raise_interrupt(4, -1), 0);
    EXPECT_EQ(cpu_reset(), 0);
    EXPECT_EQ(g_cpu_context.a[7], 0x9000u);
    EXPECT_EQ(g_cpu_context.pc, 0x2000u);
    EXPECT_EQ(g_cpu_context.sr, 0x2700);
    EXPECT_EQ(g_cpu_context.d[3], 0u);
    EXPECT_EQ(g_cpu_context.irq_request[0], 0);
    EXPECT_EQ(g_cpu_core.prefetch_addr, nullptr) << "no stale opcode runs after a reset";

    put_long(4, 0x2001);
    EXPECT_EQ(cpu_reset(), -1) << "an odd reset PC halts";
    EXPECT_EQ(cpu_execute(4), cpu_exit_halted);

    std::int32_t inside = 0;
    define(0x7F03, [&](std::uint32_t) {
        inside = cpu_reset();
        cpu_charge(4);
    });
    // The reset PC is still odd from the step before and must be put right, or this reset would
    // fail too.
    put_long(4, code);
    ASSERT_EQ(cpu_reset(), 0);
    load(code, {0x7F03});
    step();
    EXPECT_EQ(inside, 1) << "refused while executing";

    // An empty map has nothing to read the stack pointer and PC through, so the reset refuses with
    // 1, the same result as while executing, and not the -1 of a failed start.
    g_cpu_context.supervisor_map = MemoryMap{};
    EXPECT_EQ(cpu_reset(), 1) << "refused before the maps exist";
}

// cpu_execute returns either an exit code or, for RESET with no hook, the address of that
// instruction. The caller can then act on it, with the PC still on the instruction.
TEST_F(Reset, TheResetInstructionWithoutAHookReturnsItsAddress)
{
    load_program(k_m68k_execute_programs, k_m68k_execute_programs_size, k_m68k_execute_programs_org);
    const std::uint32_t start = k_m68k_execute_programs_org + 0x30, reset = start + 2; // nop; reset
    g_cpu_context.pc = start;
    g_cpu_context.reset_hook = nullptr;
    EXPECT_EQ(cpu_execute(100), reset);
    EXPECT_EQ(g_cpu_context.pc, reset);
    EXPECT_EQ(g_cpu_context.odometer, 4) << "RESET charges nothing";
    EXPECT_EQ(cpu_execute(100), reset) << "the next call meets it again";

    // The hook captures nothing, so its counter has to be static, and it is set to 0 by hand
    // because a static keeps its value if the test is repeated.
    static int calls;
    calls = 0;
    g_cpu_context.reset_hook = [] {
        ++calls;
        // Cycles are charged here by lowering what remains of the slice, and they have to show up
        // in the odometer.
        g_cpu_core.callback_remaining -= 8; // wait cycles charged by device code
    };
    EXPECT_EQ(cpu_execute(4), cpu_exit_budget_used);
    EXPECT_EQ(calls, 1);
    // 4 from the NOP of the first call, 132 for RESET once its hook has run, and the 8 charged by
    // the hook.
    EXPECT_EQ(g_cpu_context.odometer, 4 + 132 + 8);
}

} // namespace
