// Exception entry, trace, interrupts, the stopped and halted states.
#include "m68k/exception_programs.h"
#include "machine_fixture.h"
#include "recording_device.h"

namespace {

// The test's own routines, each one bare access with nothing fetched or
// charged around it (k_read_device: 8 cycles before its read, 4 after),
// which no 68000 instruction gives: the frames and times below are then the
// exception entry's alone.
constexpr std::uint16_t k_read_odd = 0x7F04, k_write_rom = 0x7F05, k_read_wide = 0x7F06, k_read_vectors = 0x7F07,
                        k_read_device = 0x7F08;

// Tests put words or one of the loaded programs at `code`, set PC and SR straight in
// g_cpu_context, run a slice with cpu_execute and then look for the frames below ssp. A first
// frame of 6 bytes has its SR at ssp - 6 and its PC at ssp - 4; a second one pushed below it has
// its PC at ssp - 10.
class Exceptions : public MachineTest {
protected:
    // The recording device behind the I/O area does what a test asks of it
    // when read.
    void SetUp() override
    {
        // The base goes first, since the device and the opcodes are added to the machine it sets
        // up.
        MachineTest::SetUp();
        attach_device();
        define(k_read_odd, [](std::uint32_t) { bus_read_word(0x3001); });
        define(k_write_rom, [](std::uint32_t) { bus_write_word(0xFC0000, 0); });
        define(k_read_wide, [](std::uint32_t) { bus_read_word(0xFF003001); });
        define(k_read_vectors, [](std::uint32_t) { bus_read_word(0x00000A); });
        define(k_read_device, [](std::uint32_t) {
            cpu_charge(8);
            bus_read_word(0xFF8000);
            cpu_charge(4);
        });
    }

    // Kept out of SetUp because the programs start at `code`, where other tests write their own
    // words. A test that loads them must also set the PC, unless it starts with the chain at
    // `code` itself.
    static void load_programs()
    {
        load_program(k_m68k_exception_programs, k_m68k_exception_programs_size, k_m68k_exception_programs_org);
    }
    // The places of exception_programs.s's programs.
    static constexpr std::uint32_t k_chain = code, k_two_nops = code + 0x10, k_set_trace = code + 0x20,
                                   k_stop = code + 0x30;
};

// One word at `code`, the state it runs in and what the exception it leads to must leave behind.
struct EntryCase : Behaviour {
    std::uint16_t opcode;
    std::uint16_t sr;
    void (*setup)();
    int vector;
    int level;                   // an interrupt's level, else 0
    std::uint32_t frame_bytes;   // 6, or 14 for bus and address errors
    // `code` when the instruction did not run, code + 2 when its word had already been taken, as
    // for TRAP, a trace or a fault in the middle of an access.
    std::uint32_t stacked_pc;
    std::uint32_t fault_address; // group 0 only
    // The entry's time and whatever ran beside it: an interrupt gives 56 + 4, the 4 being the
    // handler's first instruction, and a trace gives 4 + 36, the 4 being the traced instruction.
    std::int32_t cycles;         // with a budget of 4
    std::int32_t last_cycles;    // -1: left as it was
    std::uint32_t handler_ran;   // bytes run in the handler within the budget
};

void nothing() {}

// An interrupt raised with -1 enters vector 24 + level, so level 4 gives 28 and level 7 gives 31;
// -2 gives 24, and a number from the device is used as it stands. TRAP #15 enters 32 + 15 = 47.
const EntryCase k_entries[] = {
    {"an undefined word ($4E7A) stacks its own address", 0x4E7A, 0x2015, nothing, 4, 0, 6, code, 0, 36, 34, 0},
    {"ILLEGAL stacks its own address", 0x4AFC, 0x2015, nothing, 4, 0, 6, code, 0, 36, 34, 0},
    {"$4AFB is illegal as well", 0x4AFB, 0x2015, nothing, 4, 0, 6, code, 0, 36, 34, 0},
    {"$4AFA, TAS with a PC-relative form, is illegal", 0x4AFA, 0x2015, nothing, 4, 0, 6, code, 0, 36, 34, 0},
    {"a line-A word enters vector 10", 0xA123, 0x2015, nothing, 10, 0, 6, code, 0, 36, 34, 0},
    {"a line-F word enters vector 11", 0xF000, 0x2015, nothing, 11, 0, 6, code, 0, 36, 34, 0},
    {"a privileged instruction (STOP) in user mode stacks its own address", 0x4E72, 0x0015, user_mode, 8, 0, 6,
     code, 0, 36, 34, 0},
    {"TRAP #15 stacks the next instruction's address", 0x4E4F, 0x2015, nothing, 47, 0, 6, code + 2, 0, 36, 34, 0},
    {"an autovectored interrupt", fixture::k_filler, 0x2315, [] { cpu_raise_interrupt(4, -1); }, 28, 4, 6, code,
     0, 60, -1, 2},
    {"an interrupt with its own vector", fixture::k_filler, 0x2015, [] { cpu_raise_interrupt(6, 0x45); }, 0x45, 6,
     6, code, 0, 60, -1, 2},
    {"a spurious interrupt", fixture::k_filler, 0x2015, [] { cpu_raise_interrupt(3, -2); }, 24, 3, 6, code, 0, 60,
     -1, 2},
    {"level 7 is taken with a mask of 7", fixture::k_filler, 0x2715, [] { cpu_raise_interrupt(7, -1); }, 31, 7, 6,
     code, 0, 60, -1, 2},
    {"a trace after the instruction", fixture::k_filler, 0xA015, nothing, 9, 0, 6, code + 2, 0, 40, -1, 0},
    {"a word read at an odd address", k_read_odd, 0x2015, nothing, 3, 0, 14, code + 2, 0x3001, 56, -1, 0},
    {"a write that no region takes", k_write_rom, 0x2015, nothing, 2, 0, 14, code + 2, 0xFC0000, 56, -1, 0},
    {"the fault address keeps all 32 bits", k_read_wide, 0x2015, nothing, 3, 0, 14, code + 2, 0xFF003001, 56, -1,
     0},
    {"a user-mode word read of the vectors", k_read_vectors, 0x0015, user_mode, 2, 0, 14, code + 2, 0xA, 56, -1,
     0},
};

using ExceptionEntries = MachineCases<EntryCase, Exceptions>;

// With a budget of 4, an exception caused by the instruction ends the slice with the PC on the
// handler's first word. A waiting interrupt is entered ahead of the first instruction and does not
// use up the budget, so there one handler instruction of 2 bytes still runs.
TEST_P(ExceptionEntries, StackTheirFrameAndChargeTheirTime)
{
    const EntryCase& c = GetParam();
    put_word(code, c.opcode);
    g_cpu_context.sr = c.sr;
    c.setup();
    // No entry takes 999 cycles, so the value shows whether last_cycles was written at all.
    g_cpu_core.last_cycles = 999;
    EXPECT_EQ(cpu_execute(4), cpu_exit_budget_used);

    EXPECT_EQ(g_cpu_context.pc, handler(c.vector) + c.handler_ran);
    EXPECT_EQ(g_cpu_context.odometer, c.cycles);
    EXPECT_EQ(g_cpu_core.last_cycles, c.last_cycles < 0 ? 999 : c.last_cycles);
    const std::uint32_t sp = g_cpu_context.a[7];
    EXPECT_EQ(sp, ssp - c.frame_bytes) << "the frame goes to the supervisor stack";
    // The 14-byte frame has 8 more bytes below SR and PC: the status word at 0, the fault address
    // at 2 and the instruction register at 6. That moves SR to 8 and PC to 10, from 0 and 2 in the
    // short frame.
    const std::uint32_t frame = c.frame_bytes == 14 ? sp + 8 : sp;
    EXPECT_EQ(word_at(frame), c.sr) << "stacked SR";
    EXPECT_EQ(long_at(frame + 2), c.stacked_pc) << "stacked PC";
    if (c.frame_bytes == 14) {
        EXPECT_EQ(word_at(sp), 0) << "status word";
        EXPECT_EQ(long_at(sp + 2), c.fault_address);
        EXPECT_EQ(word_at(sp + 6), 0) << "instruction register";
    }
    // An interrupt lifts the mask to its own level, other exceptions keep the old one: $2315 at
    // level 4 becomes $2415. The trace bit is dropped, so $A015 becomes $2015, or the handler
    // would be traced too.
    const unsigned mask = c.level ? c.level : (c.sr >> 8) & 7;
    EXPECT_EQ(g_cpu_context.sr, 0x2000 | mask << 8 | (c.sr & 0x1F)) << "new SR";
    // From user mode the entry also has to change the stack pointer and the memory map, otherwise
    // the handler would run with the user's view of memory.
    if (!(c.sr & 0x2000)) {
        EXPECT_EQ(g_cpu_context.asp, usp) << "the user stack pointer is put aside";
        EXPECT_EQ(g_cpu_context.current_map.read_word, g_cpu_context.supervisor_map.read_word);
    }
}
KORVO_CASES(ExceptionEntries, k_entries);

TEST_F(Exceptions, IllegalLineAAndLineFWordsStackTheirOwnAddresses)
{
    ASSERT_EQ(k_m68k_exception_programs_org, code);
    load_programs();
    // Each of the first two vectors points at the next bad word, so one exception's handler is the
    // cause of the next: vector 4 leads to the line-A word at code + 2, vector 10 to the line-F
    // word at code + 4.
    put_long(4 * 4, code + 2);
    put_long(10 * 4, code + 4);
    put_long(11 * 4, code + 6);
    g_cpu_core.pair_credit = 4;
    // 108 cycles last for exactly three entries, and nothing is left to run the word at code + 6.
    EXPECT_EQ(cpu_execute(3 * 36), cpu_exit_budget_used);
    EXPECT_EQ(g_cpu_context.pc, code + 6);
    EXPECT_EQ(g_cpu_context.odometer, 3 * 36) << "34 cycles each, charged as 36";
    EXPECT_EQ(g_cpu_core.last_cycles, 34);
    EXPECT_EQ(g_cpu_core.pair_credit, 4u) << "the credit is left";
    // The frames lie 6 bytes apart with the PC 2 bytes into each, hence ssp - 6 + 2, ssp - 12 + 2
    // and ssp - 18 + 2.
    EXPECT_EQ(long_at(ssp - 4), code);
    EXPECT_EQ(long_at(ssp - 10), code + 2);
    EXPECT_EQ(long_at(ssp - 16), code + 4);
}

// A traced instruction has to be the only one before its exception, so the rest of the budget is
// held back until the trace bit is gone. Of 100 cycles, 4 go to the NOP and 36 to the entry; the
// other 60 run 15 filler instructions of 4 cycles and 2 bytes, which puts the PC 30 bytes into the
// handler.
TEST_F(Exceptions, TraceParksTheBudgetAndGivesItBackToTheHandler)
{
    load_programs();
    g_cpu_context.pc = k_two_nops;
    g_cpu_context.sr = 0xA700;
    EXPECT_EQ(cpu_execute(100), cpu_exit_budget_used);
    EXPECT_EQ(long_at(ssp - 4), k_two_nops + 2) << "one instruction ran before the trace";
    EXPECT_EQ(g_cpu_context.odometer, 100) << "the parked budget went to the untraced handler";
    EXPECT_EQ(g_cpu_context.pc, handler(9) + (100 - 4 - 36) / 2);
}

// What counts is the trace bit as an instruction begins. MOVE to SR sets it but is not traced
// itself; a trace right after that 4-byte instruction would stack k_set_trace + 4 instead of + 6.
TEST_F(Exceptions, ANewlySetTraceBitTracesTheNextInstruction)
{
    load_programs();
    g_cpu_context.pc = k_set_trace;
    EXPECT_EQ(cpu_execute(100), cpu_exit_budget_used);
    EXPECT_EQ(long_at(ssp - 4), k_set_trace + 6) << "the NOP after MOVE to SR ran, traced";
    EXPECT_EQ(word_at(ssp - 6), 0xA700);
    EXPECT_EQ(g_cpu_context.odometer, 100);
}

// The request comes in the middle of an access, with 4 cycles of the instruction still to charge.
// After 12 for the instruction and 56 for the entry, 32 of the 100 cycles remain: 8 filler
// instructions, or 16 bytes of the handler.
TEST_F(Exceptions, AnInterruptFromADeviceIsTakenRightAfterTheInstruction)
{
    load(code, {k_read_device, fixture::k_nop});
    g_cpu_context.sr = 0x2000;
    g_device.on_read = [] { EXPECT_EQ(cpu_raise_interrupt(5, -1), 0); };
    EXPECT_EQ(cpu_execute(100), cpu_exit_budget_used);
    EXPECT_EQ(long_at(ssp - 4), code + 2u) << "the instruction completed first";
    EXPECT_EQ(g_cpu_context.odometer, 100) << "the slice went on with its budget";
    EXPECT_EQ(g_cpu_context.pc, handler(29) + (100 - 12 - 56) / 2);
}

// The trace is entered first and stacks code + 2. The interrupt then stacks the trace handler's
// address before that handler has run anything, so returning from the interrupt starts the trace
// handler.
TEST_F(Exceptions, TraceAndInterruptAtOneSliceEndStackTheInterruptOnTop)
{
    load(code, {k_read_device, fixture::k_nop});
    g_cpu_context.sr = 0xA000;
    g_device.on_read = [] { cpu_raise_interrupt(5, -1); };
    // The instruction alone overdraws this budget, yet both entries are still made before the
    // slice ends.
    EXPECT_EQ(cpu_execute(4), cpu_exit_budget_used);
    EXPECT_EQ(long_at(ssp - 4), code + 2u) << "the trace frame";
    EXPECT_EQ(long_at(ssp - 10), handler(9)) << "the interrupt frame, so its handler runs first";
    EXPECT_EQ(g_cpu_context.pc, handler(29));
    EXPECT_EQ(g_cpu_context.odometer, 12 + 36 + 56);
}

// Of the 400 cycles asked for, 388 are given up and must not reach the odometer: it goes from 1000
// to 1008 at the read and to 1012 after the last charge.
TEST_F(Exceptions, ReleasingTheTimesliceEndsItAfterTheInstructionWithAnExactOdometer)
{
    load(code, {k_read_device, fixture::k_nop});
    g_cpu_context.odometer = 1000;
    g_device.on_read = [] {
        // Seen from inside the access, the odometer holds the 8 cycles charged so far, and the PC
        // is already past the opcode.
        EXPECT_EQ(cpu_read_odometer(), 1008);
        EXPECT_EQ(cpu_read_pc(), code + 2);
        cpu_release_timeslice();
    };
    EXPECT_EQ(cpu_execute(400), cpu_exit_budget_used);
    EXPECT_EQ(g_cpu_context.pc, code + 2);
    EXPECT_EQ(g_cpu_context.odometer, 1012);
}

// The trip returns the old count, 500 + 8, and counts on from 0 without changing the budget: the
// slice still ends after 12 + 4 = 16 cycles.
TEST_F(Exceptions, TrippingTheOdometerInsideADeviceRestartsItThere)
{
    load(code, {k_read_device, fixture::k_nop});
    g_cpu_context.odometer = 500;
    std::int32_t tripped = 0;
    g_device.on_read = [&] { tripped = cpu_trip_odometer(); };
    EXPECT_EQ(cpu_execute(16), cpu_exit_budget_used);
    EXPECT_EQ(tripped, 508);
    EXPECT_EQ(g_cpu_context.odometer, 8) << "the 4 cycles after the access and the NOP's 4";
}

// The result is 0 for a new request, 1 for a level that is already waiting and 2 for a bad
// argument. Levels 0 and 8 and vectors 256 and -3 lie just outside the accepted ranges.
TEST_F(Exceptions, RaisingAPendingLevelAgainKeepsTheFirstVector)
{
    EXPECT_EQ(cpu_raise_interrupt(3, 0x40), 0);
    EXPECT_EQ(cpu_raise_interrupt(3, 0x50), 1);
    EXPECT_EQ(g_cpu_context.irq_request[3], 0x40);
    EXPECT_EQ(cpu_raise_interrupt(0, -1), 2);
    EXPECT_EQ(cpu_raise_interrupt(8, -1), 2);
    EXPECT_EQ(cpu_raise_interrupt(2, 256), 2);
    EXPECT_EQ(cpu_raise_interrupt(2, -3), 2);
    // Bit n of entry 0 stands for level n, while the entry of a level holds its vector. With bit 3
    // alone set, the refused calls have left nothing behind.
    EXPECT_EQ(g_cpu_context.irq_request[0], 1 << 3);
}

// STOP loads $2300 here, and level 2 is not above that mask of 3, so the request queued beforehand
// cannot wake the CPU. Bit 0 of irq_request[0], which no level uses, marks the stopped state.
TEST_F(Exceptions, StopWaitsForAQueuedLevelAboveTheMask)
{
    load_programs();
    g_cpu_context.pc = k_stop;
    ASSERT_EQ(cpu_raise_interrupt(2, -1), 0);
    EXPECT_EQ(cpu_execute(100), cpu_exit_budget_used);
    EXPECT_EQ(g_cpu_context.sr, 0x2300);
    EXPECT_EQ(g_cpu_context.odometer, 100) << "the rest of the slice is spent";
    EXPECT_EQ(cpu_execute(40), cpu_exit_budget_used);
    EXPECT_EQ(g_cpu_context.odometer, 140) << "stopped, the whole budget passes";
    EXPECT_EQ(cpu_raise_interrupt(2, -1), 1);
    EXPECT_EQ(g_cpu_context.irq_request[0] & 1, 1) << "a level still pending does not end the stop";

    // Level 4 is above the mask. The raise itself clears the stop mark, before the next slice
    // begins.
    EXPECT_EQ(cpu_raise_interrupt(4, -1), 0);
    EXPECT_EQ(g_cpu_context.irq_request[0] & 1, 0);
    EXPECT_EQ(cpu_execute(60), cpu_exit_budget_used);
    EXPECT_EQ(long_at(ssp - 4), k_stop + 4) << "the interrupt returns after STOP's immediate";
    EXPECT_EQ(g_cpu_context.sr & 0x0700, 0x0400);
    EXPECT_EQ(g_cpu_context.irq_request[0], 1 << 2) << "level 2 still waits";
}

// There is no slice to charge here, so the 56 cycles go straight to the odometer, and the PC stays
// on the handler's first word because nothing is run.
TEST_F(Exceptions, ServicingAnInterruptBetweenSlicesEntersItAtOnce)
{
    g_cpu_context.sr = 0x2000;
    cpu_service_interrupt_now();
    EXPECT_EQ(g_cpu_context.pc, code) << "nothing pending: nothing changes";
    EXPECT_EQ(g_cpu_context.odometer, 0);

    ASSERT_EQ(cpu_raise_interrupt(6, 0x44), 0);
    cpu_service_interrupt_now();
    EXPECT_EQ(g_cpu_context.pc, handler(0x44));
    EXPECT_EQ(g_cpu_context.sr, 0x2600);
    EXPECT_EQ(g_cpu_context.odometer, 56);
    EXPECT_EQ(long_at(ssp - 4), code);
}

// The write asks for a bus error, whose frame cannot be pushed to an odd address. A second fault
// during that entry halts the CPU, with the same bit 0 set as for STOP; cpu_execute's result tells
// the two states apart.
TEST_F(Exceptions, AnOddSupervisorStackDuringABusErrorHalts)
{
    load(code, {k_write_rom});
    g_cpu_context.a[7] = 0x7FFF;
    EXPECT_EQ(cpu_execute(100), cpu_exit_halted);
    EXPECT_EQ(g_cpu_context.irq_request[0] & 1, 1);
    EXPECT_EQ(g_cpu_context.pc & 1, 1u);
    const std::int32_t odometer = g_cpu_context.odometer;
    EXPECT_EQ(cpu_execute(100), cpu_exit_halted);
    EXPECT_EQ(g_cpu_context.odometer, odometer) << "halted, nothing runs";
    // The reset loads A7 and PC anew, so the odd stack pointer is gone and the slice after it can
    // run.
    EXPECT_EQ(cpu_reset(), 0) << "a reset ends the halt";
    EXPECT_EQ(cpu_execute(4), cpu_exit_budget_used);
}

} // namespace
