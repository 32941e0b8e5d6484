// Program control and system instructions: traps and the illegal words,
// LINK and UNLK, the USP moves, NOP, RESET, STOP, RTE, RTS, RTR, JMP, JSR.
#include "m68k/control_exceptions.h"
#include "m68k/control_subroutines.h"
#include "tests/cpu/step_cases.h"

namespace {

using ControlTest = MachineTest;

// The stacked address depends on the kind of exception: TRAP and TRAPV have finished and stack
// code + 2, while illegal words and privilege violations stack code, the instruction itself. TRAP
// #n uses vector 32 + n, so #15 gives 47. The optional arguments are the SR before, where 0x0000
// is user mode and 0x2702 has V set, then the exact time and the registers. TRAPV's 38 is charged
// as 40. The last entry raises nothing and so is a plain step.
const std::vector<StepCase> k_traps = {
    exception_case("TRAP #15 enters vector 47 and stacks the next address", {0x4E4F}, 47, code + 2),
    exception_case("TRAP #0 from user mode stacks on the supervisor stack", {0x4E40}, 32, code + 2, 0x0000),
    exception_case("TRAPV with V set enters vector 7 and costs 40", {0x4E76}, 7, code + 2, 0x2702, 38),
    exception_case("ILLEGAL stacks its own address", {0x4AFC}, 4, code),
    exception_case("RTD ($4E74) is illegal", {0x4E74}, 4, code),
    exception_case("MOVE from CCR ($42C0) is illegal", {0x42C0}, 4, code),
    exception_case("line 7 with bit 8 set is illegal", {0x7100}, 4, code),
    exception_case("$4E00 is illegal", {0x4E00}, 4, code),
    exception_case("JMP D0 is illegal", {0x4EC0}, 4, code),
    exception_case("JSR (A0)+ is illegal", {0x4E98}, 4, code),
    exception_case("Scc (d16,PC) is illegal", {0x50FA, 0x0000}, 4, code),
    exception_case("a line-A word enters vector 10 with its own address", {0xA123}, 10, code),
    exception_case("a line-F word enters vector 11 with its own address", {0xF000}, 11, code),
    exception_case("MOVE A0,USP in user mode is a privilege violation and changes nothing", {0x4E60}, 8, code,
                   0x0000, 34, {{8, 0x5554}}),
    exception_case("MOVE USP,A0 in user mode is a privilege violation", {0x4E68}, 8, code, 0x0000, 34,
                   {{8, 0x5554}}),
    exception_case("RESET in user mode is a privilege violation", {0x4E70}, 8, code, 0x0000),
    exception_case("STOP in user mode stacks its own address, not past its immediate", {0x4E72, 0x2700}, 8, code,
                   0x0000),
    exception_case("RTE in user mode is a privilege violation", {0x4E73}, 8, code, 0x0000),
    {.behaviour = "TRAPV with V clear goes on", .program = {0x4E76}, .pc = code + 2, .cycles = 4,
     .last_cycles = 4},
};

class TrapsAndUndefinedWords : public StepTest {};
TEST_P(TrapsAndUndefinedWords, EnterTheirVectors) { run_step(); }
KORVO_CASES(TrapsAndUndefinedWords, step_runs(k_traps));

// The frames are built first because memory is listed word by word: long_word gives the two words
// of a long, and the SR or CCR word is added to them. Register 16 is the stack pointer of the mode
// that is not active, so it is the user one in supervisor mode and the supervisor one after an RTE
// to user mode.
const std::vector<StepCase> k_frames_and_returns = [] {
    // LINK has to produce this memory and UNLK starts from it, which makes the two cases exact
    // inverses.
    const Words saved_a6 = long_word(0x2FFC, 0x11112222);
    // RTR finds the CCR word at 0x3000 and the PC at 0x3002. From 0xA015 only 0x15 is taken, so an
    // SR of 0x2700 becomes 0x2715.
    Words rtr_frame = long_word(0x3002, 0x2000);
    rtr_frame.push_back({0x3000, 0xA015}); // the high byte is ignored
    // The frame fills the six bytes from 0x7FFA up to ssp. Its SR of 0x0015 has S clear, so the
    // RTE changes the mode and the stack pointer after popping.
    Words rte_to_user = long_word(0x7FFC, 0x2000);
    rte_to_user.push_back({0x7FFA, 0x0015});
    // With 0x2300 S stays set and only the mask drops from 7 to 3, so A7 remains the supervisor
    // stack pointer and ends at ssp.
    Words rte_to_supervisor = long_word(0x7FFC, 0x2000);
    rte_to_supervisor.push_back({0x7FFA, 0x2300});
    // LINK A7 writes the old 0x3000 at 0x2FFC and ends at 0x2FFC - 8 = 0x2FF4. LINK A6 with -20
    // ends at 0x2FFC - 0x14 = 0x2FE8. UNLK A7 pops 0x3000 from 0x2000, and the usual step of 4 is
    // lost because the popped value is itself the new A7.
    return std::vector<StepCase>{
        {.behaviour = "LINK A7,#-8 pushes A7 as it was before the push", .program = {0x4E57, 0xFFF8},
         .regs = {{15, 0x3000}}, .pc = code + 4, .cycles = 16, .last_cycles = 16, .expect_regs = {{15, 0x2FF4}},
         .expect_memory = long_word(0x2FFC, 0x3000)},
        {.behaviour = "LINK A6,#-20 pushes A6, points A6 at it and reserves 20 bytes",
         .program = {0x4E56, 0xFFEC}, .regs = {{14, 0x11112222}, {15, 0x3000}}, .pc = code + 4, .cycles = 16,
         .last_cycles = 16, .expect_regs = {{14, 0x2FFC}, {15, 0x2FE8}}, .expect_memory = saved_a6},
        {.behaviour = "UNLK A6 gives A7 and A6 back", .program = {0x4E5E}, .regs = {{14, 0x2FFC}, {15, 0x2FE8}},
         .memory = saved_a6, .pc = code + 2, .cycles = 12, .last_cycles = 12,
         .expect_regs = {{14, 0x11112222}, {15, 0x3000}}},
        {.behaviour = "UNLK A7: the popped long is the final A7", .program = {0x4E5F}, .regs = {{15, 0x2000}},
         .memory = long_word(0x2000, 0x3000), .pc = code + 2, .cycles = 12, .last_cycles = 12,
         .expect_regs = {{15, 0x3000}}},
        {.behaviour = "MOVE A0,USP sets the user stack pointer", .program = {0x4E60}, .regs = {{8, 0x5554}},
         .pc = code + 2, .cycles = 4, .last_cycles = 4, .expect_regs = {{16, 0x5554}, {15, ssp}}},
        {.behaviour = "MOVE USP,A3 reads it", .program = {0x4E6B}, .pc = code + 2, .cycles = 4, .last_cycles = 4,
         .expect_regs = {{11, usp}}},
        {.behaviour = "MOVE USP,A7 replaces the supervisor stack pointer", .program = {0x4E6F}, .pc = code + 2,
         .cycles = 4, .last_cycles = 4, .expect_regs = {{15, usp}, {16, usp}}},
        {.behaviour = "NOP", .program = {0x4E71}, .pc = code + 2, .cycles = 4, .last_cycles = 4},
        {.behaviour = "RTS pops the PC", .program = {0x4E75}, .regs = {{15, 0x3000}},
         .memory = long_word(0x3000, 0x2000), .pc = 0x2000, .cycles = 16, .last_cycles = 16,
         .expect_regs = {{15, 0x3004}}},
        {.behaviour = "RTR pops the condition codes and the PC, never the system byte", .program = {0x4E77},
         .regs = {{15, 0x3000}}, .memory = rtr_frame, .sr = 0x2700, .pc = 0x2000, .cycles = 20,
         .last_cycles = 20, .expect_regs = {{15, 0x3006}}, .expect_sr = 0x2715},
        {.behaviour = "RTE to user mode: A7 becomes the user stack pointer, the supervisor one grows by 6",
         .program = {0x4E73}, .regs = {{15, 0x7FFA}}, .memory = rte_to_user, .pc = 0x2000, .cycles = 20,
         .last_cycles = 20, .credit = Credit::left, .expect_regs = {{15, usp}, {16, ssp}}, .expect_sr = 0x0015},
        {.behaviour = "RTE staying in supervisor mode", .program = {0x4E73}, .regs = {{15, 0x7FFA}},
         .memory = rte_to_supervisor, .pc = 0x2000, .cycles = 20, .last_cycles = 20, .credit = Credit::left,
         .expect_regs = {{15, ssp}, {16, usp}}, .expect_sr = 0x2300},
    };
}();

class StackFramesRegistersAndReturns : public StepTest {};
TEST_P(StackFramesRegistersAndReturns, MoveTheStackAndThePcAsThe68000Does) { run_step(); }
KORVO_CASES(StackFramesRegistersAndReturns, step_runs(k_frames_and_returns));

// Each addressing form is turned into a JMP and a JSR case, so both are checked against one target
// and cannot drift apart.
const std::vector<StepCase> k_jumps_and_calls = [] {
    struct Form {
        const char* name;
        std::vector<std::uint16_t> words; // after the opcode
        unsigned mode_reg;                // bits 5-0 of the opcode
        std::uint32_t target;
        // JSR takes 8 cycles more than JMP in every form, the time to push a long.
        std::int32_t jmp, jsr;            // exact times
    };
    // The targets assume A0 = 0x2000 and D1 = 0x10002, set below. The index is D1's low word, 2,
    // so the indexed form gives 0x2000 + 4 + 2 = 0x2006; using all of D1 would give 0x12006. The
    // PC-relative forms count from their extension word at code + 2.
    const Form forms[] = {
        {"(A0)", {}, 0x10, 0x2000, 8, 16},
        {"(d16,A0)", {0x0010}, 0x28, 0x2010, 10, 18},
        {"(d8,A0,D1.W)", {0x1004}, 0x30, 0x2006, 14, 22},
        {"(xxx).W", {0x2000}, 0x38, 0x2000, 10, 18},
        {"(xxx).L", {0x0000, 0x2000}, 0x39, 0x2000, 12, 20},
        {"(d16,PC) with displacement 0, its own displacement word", {0x0000}, 0x3A, code + 2, 10, 18},
        {"(d8,PC,D1.W)", {0x1010}, 0x3B, code + 2 + 0x10 + 2, 14, 22},
    };
    std::vector<StepCase> cases;
    for (const Form& f : forms) {
        // The return address lies past the opcode and its extension words: code + 2 for (A0) and
        // code + 6 for (xxx).L.
        const std::uint32_t next = code + 2 + 2 * static_cast<std::uint32_t>(f.words.size());
        for (const bool call : {false, true}) {
            // The form's low six bits complete the opcode: 0x4EC0 | 0x10 is JMP (A0), 0x4ED0.
            std::vector<std::uint16_t> program = {static_cast<std::uint16_t>((call ? 0x4E80 : 0x4EC0) | f.mode_reg)};
            program.insert(program.end(), f.words.begin(), f.words.end());
            const std::int32_t exact = call ? f.jsr : f.jmp;
            // The charge rounds up to a multiple of 4: an exact 10 becomes 12, and as 10 % 4 is
            // not 0 the credit is left. An exact 8 stays 8 and clears it.
            StepCase c{.behaviour = std::string(call ? "JSR " : "JMP ") + f.name, .program = program,
                       .regs = {{8, 0x2000}, {1, 0x10002}}, .pc = f.target, .cycles = (exact + 3) & ~3,
                       .last_cycles = exact, .credit = exact % 4 ? Credit::left : Credit::cleared,
                       .expect_regs = {{15, call ? ssp - 4 : ssp}}};
            // Only JSR pushes, so the JMP case has no memory to compare.
            if (call)
                c.expect_memory = long_word(ssp - 4, next);
            cases.push_back(c);
        }
    }
    return cases;
}();

class JumpsAndCalls : public StepTest {};
TEST_P(JumpsAndCalls, ReachEveryTargetFormInItsTime) { run_step(); }
KORVO_CASES(JumpsAndCalls, step_runs(k_jumps_and_calls));

// After the program, registers, memory and SR come the supervisor stack pointer from which the
// frame is pushed, the stacked PC, the faulting address and the registers afterwards. RTS has
// popped its long, so its frame starts below 0x3004. JSR faults at 0x5001 - 4 = 0x4FFD with A7
// still 0x5001. The two cases with an odd stack run in user mode, since the exception needs an
// even supervisor stack for its own frame.
const std::vector<StepCase> k_odd_pcs = {
    address_error_case("JMP (A0) to an odd address", {0x4ED0}, {{8, 0x2001}}, {}, 0x2700, ssp, 0x2001, 0x2001,
                       {}),
    address_error_case("RTS popping an odd address has already stepped A7", {0x4E75}, {{15, 0x3000}},
                       long_word(0x3000, 0x2001), 0x2700, 0x3004, 0x2001, 0x2001, {}),
    address_error_case("JSR with an odd user stack: the PC is already on the target", {0x4E90},
                       {{8, 0x2000}, {15, 0x5001}}, {}, 0x0700, ssp, 0x2000, 0x4FFD, {{16, 0x5001}}),
    address_error_case("UNLK with an odd frame pointer has already copied it into A7", {0x4E5E},
                       {{14, 0x3001}}, {}, 0x0700, ssp, code + 2, 0x3001, {{16, 0x3001}, {14, 0x3001}}),
};

class OddPcsAndFaultingStacks : public StepTest {};
TEST_P(OddPcsAndFaultingStacks, RaiseTheAddressError) { run_step(); }
KORVO_CASES(OddPcsAndFaultingStacks, step_runs(k_odd_pcs));

// The program is a single RTE to 0x2000, and the cases differ in what has to happen straight after
// it.
struct RteCase : Behaviour {
    std::uint16_t sr; // before the RTE
    std::uint16_t frame_sr;
    int level;        // an interrupt pending before, or 0
    std::uint32_t pc; // after the execute call
    std::int32_t odometer;
};

// Against a budget of 100, the plain RTE counts just its own 20. With T set before the RTE, the
// trace entry's 36 and the parked 100 are added, which makes 156. In the last case level 4 is held
// back by mask 7 and passes mask 3, so 20 + 56 are counted and vector 24 + 4 is entered.
const RteCase k_rte_cases[] = {
    {"the call returns with budget left; only the RTE's 20 cycles count", 0x2700, 0x2700, 0, 0x2000, 20},
    {"traced: the trace follows, and the parked budget counts as spent", 0xA700, 0x2700, 0, handler(9),
     100 + 20 + 36},
    {"an interrupt that the new mask lets through is entered first", 0x2700, 0x2300, 4, handler(28), 20 + 56},
};

using Rte = MachineCases<RteCase>;

// RTE ends the running slice early, so the odometer has to be corrected for the budget that was
// not used. The exact totals show whether the correction was made once, twice or not at all.
TEST_P(Rte, EndsTheSliceWithTheOdometerExact)
{
    const RteCase& c = GetParam();
    load(code, {0x4E73});
    // The three words are the SR and the high and low halves of the return address 0x00002000.
    load(ssp - 6, {c.frame_sr, 0x0000, 0x2000});
    g_cpu_context.a[7] = ssp - 6;
    g_cpu_context.sr = c.sr;
    // The old SR is already in place, so its mask of 7 keeps the interrupt pending until the RTE
    // loads the new one.
    if (c.level)
        cpu_raise_interrupt(c.level, -1);
    EXPECT_EQ(cpu_execute(100), cpu_exit_budget_used);
    EXPECT_EQ(g_cpu_context.pc, c.pc);
    EXPECT_EQ(g_cpu_context.odometer, c.odometer);
    // A PC other than 0x2000 means that an exception was entered, and its new frame must lead back
    // to the RTE's target. The plain return leaves no frame to look at.
    if (c.pc != 0x2000) {
        EXPECT_EQ(long_at(g_cpu_context.a[7] + 2), 0x2000u) << "the frame returns past the RTE";
    }
}
KORVO_CASES(Rte, k_rte_cases);

// STOP loads its SR before it waits. An SR with S clear therefore has to exchange the stack
// pointers even though no further instruction runs.
TEST_F(ControlTest, StopIntoUserModeSwapsTheStacksAndSpendsTheSlice)
{
    // 0x0700 has S clear and the mask at 7.
    load(code, {0x4E72, 0x0700});
    g_cpu_core.pair_credit = 4;
    EXPECT_EQ(cpu_execute(100), cpu_exit_budget_used);
    EXPECT_EQ(g_cpu_context.sr, 0x0700);
    EXPECT_EQ(g_cpu_context.a[7], usp);
    EXPECT_EQ(g_cpu_context.asp, ssp);
    // Bit 0 of the first request byte marks the stopped state; the exception program below waits
    // for the same bit.
    EXPECT_EQ(g_cpu_context.irq_request[0] & 1, 1) << "stopped";
    // The whole budget passes while the CPU is stopped, although last_cycles records only the
    // STOP's own 4.
    EXPECT_EQ(g_cpu_context.odometer, 100);
    EXPECT_EQ(g_cpu_core.last_cycles, 4);
    EXPECT_EQ(g_cpu_core.pair_credit, 4u) << "STOP leaves the credit";
    EXPECT_EQ(g_cpu_context.pc, code + 4);
}

// The reset hook, and what the test has it do as a device would.
int g_hook_calls;
// The CPU's hook takes no argument, so the action for the current case is passed through this
// global. Null means that the hook only counts its call.
void (*g_hook_action)();
void reset_hook()
{
    ++g_hook_calls;
    if (g_hook_action)
        g_hook_action();
}

// The exit code is either a reason such as the used budget or, with no hook installed, the address
// of the RESET.
struct ResetCase : Behaviour {
    bool hook;
    void (*action)();
    CpuExitCode exit;
    std::uint32_t pc;
    std::int32_t odometer;
};

// The third hook takes 8 from callback_remaining, which is counted as time spent: 132 + 8 = 140.
// When the hook flags a bus error, only the exception's 56 are counted and the RESET's 132 are
// not.
const ResetCase k_reset_cases[] = {
    {"with no hook the call returns the RESET's address and charges nothing", false, nullptr, code, code, 0},
    {"the hook runs once and RESET costs 132", true, nullptr, cpu_exit_budget_used, code + 2, 132},
    {"wait cycles the hook charges are added", true, [] { g_cpu_core.callback_remaining -= 8; },
     cpu_exit_budget_used, code + 2, 140},
    {"a bus error flagged inside the hook is raised after it", true, [] { cpu_signal_bus_error(); },
     cpu_exit_budget_used, handler(2), 56},
};

using Reset = MachineCases<ResetCase>;

TEST_P(Reset, RunsTheHookOrLeavesAtTheInstruction)
{
    const ResetCase& c = GetParam();
    load(code, {0x4E70});
    // The counter and the action are globals shared by all cases, so both are set before the call.
    g_hook_calls = 0;
    g_hook_action = c.action;
    g_cpu_context.reset_hook = c.hook ? &reset_hook : nullptr;
    // A budget of 4 is enough to start the RESET and is overrun by it, so just one instruction
    // runs and the odometer shows its full cost.
    EXPECT_EQ(cpu_execute(4), c.exit);
    EXPECT_EQ(g_hook_calls, c.hook ? 1 : 0);
    EXPECT_EQ(g_cpu_context.pc, c.pc);
    EXPECT_EQ(g_cpu_context.odometer, c.odometer);
    if (!c.hook) {
        // The PC was left on the RESET and not moved past it, so a caller that does nothing about
        // the exit gets the same one again.
        EXPECT_EQ(cpu_execute(4), code) << "the next call meets the same RESET";
    }
    // The action must not remain for a later test that runs the hook.
    g_hook_action = nullptr;
}
KORVO_CASES(Reset, k_reset_cases);

// The assembled programs store their results from $3000 on; where the right
// value is an address in the program, the program stores it in the next long.
constexpr std::uint32_t results = 0x3000;
// The marker at 0x30FC lies beyond the last result that either program stores, so no result can be
// mistaken for it.
constexpr std::uint32_t done_marker = results + 0xFC;

// The program records stack pointers and return addresses while it runs, and the test compares
// them once it has finished.
TEST_F(ControlTest, AProgramCallsAndReturnsFromSubroutines)
{
    load_program(k_m68k_control_subroutines, k_m68k_control_subroutines_size, k_m68k_control_subroutines_org);
    // A recognisable A6 is followed twice: in the frame where LINK saved it, and in the register
    // after UNLK.
    g_cpu_context.a[6] = 0x11112222;
    // At most 100 slices of 40 cycles are run, so a program that goes astray ends in a failed
    // assertion and not in an endless loop.
    for (int i = 0; i < 100 && long_at(done_marker) != 0x600D; ++i)
        cpu_execute(40);
    ASSERT_EQ(long_at(done_marker), 0x600Du) << "the program ran to its end";
    // As a value of 0 selects the comparison with the next long, a result that should itself be 0
    // cannot be listed here.
    struct Result {
        const char* behaviour;
        std::uint32_t offset;
        std::uint32_t value; // 0: the address the program stored in the next long
    };
    // The return address and the saved A6 take 8 bytes, so A6 points at ssp - 8, and 20 bytes more
    // give ssp - 28. LINK A7,#-8 takes 4 + 8 = 12. The addresses that depend on the assembled code
    // have the value 0.
    const Result expected[] = {
        {"JSR (xxx).L pushes the address after it", 0x00, 0},
        {"LINK A6 inside the call points A6 at the pushed A6", 0x08, ssp - 8},
        {"LINK A6,#-20 leaves A7 20 bytes below", 0x0C, ssp - 28},
        {"the caller's A6 lies at the frame", 0x10, 0x11112222},
        {"BSR.S pushes the address after it", 0x18, 0},
        {"BSR.W pushes the address after its displacement", 0x20, 0},
        {"JSR (d16,PC) pushes the address after it", 0x28, 0},
        {"RTR loads C and Z set, N and V clear", 0x30, 0xFFFF0000},
        {"the calls left the stack balanced", 0x38, ssp},
        {"LINK A7,#-8 moves A7 down by 12", 0x3C, ssp - 12},
        {"LINK A7 pushes A7 as it was before the push", 0x40, ssp},
        {"UNLK A7 takes the popped long as A7", 0x44, 0x7000},
    };
    for (const Result& r : expected) {
        SCOPED_TRACE(r.behaviour);
        // BSR.S, for example, stores the address it pushed at 0x3018 and the right one at 0x301C.
        EXPECT_EQ(long_at(results + r.offset), r.value ? r.value : long_at(results + r.offset + 4));
    }
    EXPECT_EQ(g_cpu_context.a[6], 0x11112222u) << "UNLK gave the caller's A6 back";
    // No condition code test reads X, so it is checked in the SR itself.
    EXPECT_EQ(g_cpu_context.sr & 0x10, 0x10) << "RTR set X";
}

// The program runs in two stretches: up to its STOP, and from the interrupt that ends the STOP to
// the marker. The test must raise that interrupt, or the second stretch never begins.
TEST_F(ControlTest, AProgramEntersAndLeavesExceptionHandlers)
{
    load_program(k_m68k_control_exceptions, k_m68k_control_exceptions_size, k_m68k_control_exceptions_org);
    // The stopped bit ends the loop, and 100 slices limit it if the program never reaches its
    // STOP.
    for (int i = 0; i < 100 && !(g_cpu_context.irq_request[0] & 1); ++i)
        cpu_execute(40);
    ASSERT_EQ(g_cpu_context.irq_request[0] & 1, 1) << "the program stopped";
    // The slice that met the STOP has its own total, so the idle time is measured from here.
    const std::int32_t stopped_at = g_cpu_context.odometer;
    // With nothing pending, a stopped CPU runs no instruction and still uses all 400 cycles.
    EXPECT_EQ(cpu_execute(400), cpu_exit_budget_used);
    EXPECT_EQ(g_cpu_context.odometer, stopped_at + 400) << "stopped, the whole budget passes";
    // Level 4 wakes the CPU only if the SR loaded by the STOP lets it through, and that SR is one
    // of the stacked values compared below.
    ASSERT_EQ(cpu_raise_interrupt(4, -1), 0);
    for (int i = 0; i < 100 && long_at(done_marker) != 0x600D; ++i)
        cpu_execute(40);
    ASSERT_EQ(long_at(done_marker), 0x600Du) << "the program ran to its end";
    // Each offset holds what the exception stacked, and the long after it holds the value that the
    // program itself names as right. The offsets therefore go up by 8, and no address of the
    // assembled code is repeated here.
    const std::pair<const char*, std::uint32_t> expected[] = {
        {"TRAP #1 stacks the next address", 0x00},
        {"ILLEGAL stacks its own address", 0x08},
        {"a line-A word stacks its own address", 0x10},
        {"a line-F word stacks its own address", 0x18},
        {"TRAPV in user mode with V set stacks the next address", 0x20},
        {"TRAPV stacks the user-mode SR with V set", 0x28},
        {"a privileged instruction in user mode stacks its own address", 0x30},
        {"the interrupt that ends STOP stacks the address after the immediate", 0x38},
        {"the interrupt stacks the SR that STOP loaded", 0x40},
    };
    for (const auto& [behaviour, offset] : expected) {
        SCOPED_TRACE(behaviour);
        EXPECT_EQ(long_at(results + offset), long_at(results + offset + 4));
    }
}

} // namespace
