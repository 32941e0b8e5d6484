// The I/O area through the bus routines: page and register dispatch, the
// default answers of unmapped pages and registers, the wait states of the
// MFP and sound-chip pages, the STE gate, and the I/O reset.
#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "floppy/fdc.h"
#include "machine/config.h"
#include "machine/acia.h"
#include "machine/blitter.h"
#include "machine/ikbd.h"
#include "machine/io.h"
#include "machine/mfp.h"
#include "machine/shifter.h"
#include "machine/video.h"
#include "sound/dmasound.h"
#include "sound/ym2149.h"
#include "tests/cpu/machine_fixture.h"
#include "tests/cpu/recording_device.h"

namespace {

// Sends bus reads and writes to the I/O addresses and checks the values, bus errors, wait cycles
// and chip state that result. Tables of accesses are run either one per emulated instruction,
// where values and faults are compared, or all within one instruction, where the cycles each one
// takes are measured. The chips are globals shared by all tests, so the fixture puts them back
// from a copy before each one. Within a test their state carries over from access to access and
// from case to case, which makes the order of the tables matter.
enum class Op { read_byte, read_word, read_long, write_byte, write_word, write_long };

// One bus access: the value to write, or the value a read must give.
struct Access {
    Op op;
    std::uint32_t address;
    std::uint32_t value = 0;
    bool faults = false; // ends in a bus error
};

std::uint32_t perform(const Access& a)
{
    switch (a.op) {
    case Op::read_byte: return bus_read_byte(a.address);
    case Op::read_word: return bus_read_word(a.address);
    case Op::read_long: return bus_read_long(a.address);
    case Op::write_byte: bus_write_byte(a.address, a.value); break;
    case Op::write_word: bus_write_word(a.address, a.value); break;
    case Op::write_long: bus_write_long(a.address, a.value); break;
    }
    // A write gives back its own value, so run_accesses can compare result and expectation in the
    // same way for both directions; for writes that comparison always holds, and their effect has
    // to be shown by a later read.
    return a.value;
}

// rb(address, expected) ... wl(address, value).
template <Op O>
constexpr Access access(std::uint32_t address, std::uint32_t value)
{
    // Leaves faults at its default of false; an access that should fail is wrapped in faulting.
    return {O, address, value};
}
// Pointers to the template's instances, which keep the tables down to an address and a value per
// access.
constexpr auto rb = access<Op::read_byte>, rw = access<Op::read_word>, rl = access<Op::read_long>;
constexpr auto wb = access<Op::write_byte>, ww = access<Op::write_word>, wl = access<Op::write_long>;
constexpr Access faulting(Access a)
{
    // Works on its own copy, since the parameter is taken by value.
    a.faults = true;
    return a;
}

// The chips' state as the program starts, put back before every test.
template <typename... T>
struct SavedState {
    // Keeps each global twice, as a reference to write back through and as a copy of its value at
    // this moment.
    explicit SavedState(T&... globals) : where(globals...), what(globals...) {}
    // Assigning to a tuple of references assigns to the globals themselves, element by element.
    void restore() { where = what; }
    std::tuple<T&...> where;
    std::tuple<T...> what;
};
// Built during static initialisation, before a test can change anything. A chip global missing
// from this list would carry its state from one test into the next.
SavedState k_power_on(g_mfp, g_shifter, g_acia, g_blitter, g_dmasound, g_ym, g_psg_wait_counter, g_ikbd,
                      g_mmu_config, g_fdc);

class Io : public MachineTest {
protected:
    void SetUp() override
    {
        MachineTest::SetUp();
        // Follows the base set-up, so the chips hold the saved values whatever that set-up did to
        // them.
        k_power_on.restore();
        // The machine type is not among the saved globals and is therefore set by hand, here and
        // in TearDown. 0 is the ST and 1 the STE.
        g_machine_config.machine = 0;
    }

    void TearDown() override
    {
        g_machine_config.machine = 0;
        MachineTest::TearDown();
    }

    // Runs `what` as one instruction of 4 cycles; returns the wait cycles
    // its accesses were charged, or -1 when it ended in a bus error (the
    // machine is then put back as it was before the fault).
    static std::int32_t run(std::function<void()> what)
    {
        const BodyRun r = run_body(std::move(what));
        // Vector 0 means that no exception was taken; taking off the instruction's own 4 cycles
        // leaves the waits.
        if (r.vector == 0)
            return r.cycles - 4;
        // On the 68000 vector 2 is the bus error and vector 3 the address error. Another vector
        // fails here but also returns -1, so callers still see a fault.
        EXPECT_EQ(r.vector, 2) << "a bus error, not an address error";
        return -1;
    }

    // Each access as an instruction of its own, its result and fault checked.
    void run_accesses(const std::vector<Access>& accesses)
    {
        // One instruction per access means that a fault ends that access alone and the rest of the
        // list still runs. The chips are not reset in between, so a read can check what an earlier
        // write stored.
        for (const Access& a : accesses) {
            std::uint32_t value = 0;
            const bool faulted = run([&] { value = perform(a); }) < 0;
            EXPECT_EQ(faulted, a.faults) << "at $" << std::hex << a.address;
            // A faulting read never delivers a value, so there is nothing to compare.
            if (!a.faults) {
                EXPECT_EQ(value, a.value) << "at $" << std::hex << a.address;
            }
        }
    }

    // The wait cycles of each access made in one instruction.
    std::vector<std::int32_t> waits_within_one_instruction(const std::vector<Access>& accesses)
    {
        std::vector<std::int32_t> waits;
        // The check against 0 makes sure that no access faulted; a fault would end the body early
        // and leave the list of waits too short.
        EXPECT_GE(run([&] {
            for (const Access& a : accesses) {
                // Waits are taken out of the cycles left to run, so the drop across one access is
                // its cost, without the 4 cycles of the instruction.
                const std::int32_t before = g_cpu_run.remaining;
                perform(a);
                waits.push_back(before - g_cpu_run.remaining);
            }
        }), 0);
        return waits;
    }
};

TEST_F(Io, EachPageReachesItsChipAndUnmappedOnesAnswerAsTheMachineDoes)
{
    // Bit 7 is clear here, so the $A5 expected below shows that the read sets it. Bit 4 is clear
    // too, which gives the last check of this test its meaning.
    g_mfp.regs[mfp_gpip] = 0x25;
    g_acia.regs[0] = 0x81;
    g_acia.regs[2] = 0x39;
    struct Case {
        const char* behaviour;
        std::int32_t machine;
        std::vector<Access> accesses;
    };
    // The cases build on each other and must stay in this order. The third reads back the $34 that
    // the second left in $FF8001, and the checks after the loop combine writes from several cases.
    // In the ACIA case the status reads $83 until the data byte $39 is read, and $02 after that.
    const Case cases[] = {
        {"$FF8001 keeps the memory-configuration byte", 0, {wb(0xFF8001, 0x5A), rb(0xFF8001, 0x5A), rw(0xFF8000, 0xFF5A)}},
        {"a word write to $FF8000 keeps its low byte", 0, {ww(0xFF8000, 0x1234), rw(0xFF8000, 0xFF34), rb(0xFF8001, 0x34)}},
        {"the other registers of $FF80 read all ones and ignore writes", 0,
         {rb(0xFF8000, 0xFF), rw(0xFF8002, 0xFFFF), rw(0xFF8080, 0xFFFF), rb(0xFF8081, 0xFF), wb(0xFF8002, 0x77),
          ww(0xFF8080, 0x7777), rb(0xFF8001, 0x34)}},
        {"reads of pages without a chip raise the bus error", 0,
         {faulting(rb(0xFF8400, 0)), faulting(rw(0xFF8E08, 0)), faulting(rl(0xFFFE00, 0))}},
        {"writes to pages without a chip raise the bus error", 0,
         {faulting(wb(0xFF8400, 1)), faulting(ww(0xFFFE00, 1)), faulting(wl(0xFF8100, 1))}},
        {"the shifter keeps the video base and the palette", 0,
         {wb(0xFF8201, 0x07), ww(0xFF8202, 0xAB80), rw(0xFF8200, 0xFF07), rb(0xFF8203, 0x80), ww(0xFF8240, 0x0777),
          rb(0xFF8241, 0x77), wb(0xFF825F, 0x12), rw(0xFF825E, 0x0012), rw(0xFF82C0, 0xFFFF), rb(0xFF82C1, 0xFF)}},
        {"sync and resolution word writes keep their high byte", 0,
         {ww(0xFF820A, 0x0200), rb(0xFF820A, 0x02), ww(0xFF8260, 0x01FF), rw(0xFF8260, 0x01FF)}},
        {"the STE's video registers read all ones on an ST", 0, {rb(0xFF820D, 0xFF), rw(0xFF820E, 0xFFFF), rb(0xFF8265, 0xFF)}},
        {"and are there on an STE", 1, {ww(0xFF820E, 0x0050), rb(0xFF820F, 0x50), wb(0xFF820D, 0x20), rw(0xFF820C, 0xFF20)}},
        {"the DMA address registers take bytes; words keep their low byte and read $FF over it", 0,
         {ww(0xFF8608, 0x0012), wb(0xFF860B, 0x34), ww(0xFF860C, 0xAA56), rw(0xFF8608, 0xFF12), rb(0xFF860B, 0x34),
          rb(0xFF860D, 0x56)}},
        {"the DMA mode word picks the controller's register at $FF8604", 0,
         {ww(0xFF8606, 0x0082), ww(0xFF8604, 0x0123), rw(0xFF8604, 0x0023), ww(0xFF8606, 0x0090), ww(0xFF8604, 0x0002),
          rw(0xFF8604, 0x0002), rw(0xFF8606, 0xFFFF), rb(0xFF8605, 0xFF)}},
        {"the sound chip selects at $FF8800 and stores at $FF8802, every four bytes", 0,
         {wb(0xFF8800, 7), wb(0xFF8802, 0x3F), rb(0xFF8800, 0x3F), rb(0xFF8802, 7), rw(0xFF8800, 0x3FFF),
          rw(0xFF8802, 0x07FF), ww(0xFF88FC, 0x0800), ww(0xFFFF88FE, 0x0D00), wb(0xFF8804, 7), rb(0xFF8806, 7),
          rb(0xFF8808, 0x3F), rb(0xFF8801, 0xFF), wb(0xFF8800, 16), rb(0xFF8800, 0xFF), rw(0xFF8800, 0xFFFF)}},
        {"the DMA sound on an STE", 1,
         {ww(0xFF8902, 0x0012), rw(0xFF8902, 0x0012), wb(0xFF8921, 0x81), rb(0xFF8921, 0x81), rw(0xFF8920, 0x0081),
          rw(0xFF8922, 0x0000), rb(0xFF8909, 0x00), rw(0xFF8908, 0xFF00)}},
        {"the blitter on an STE", 1,
         {wb(0xFF8A3B, 0x03), rw(0xFF8A3A, 0x0003), ww(0xFF8A20, 0x1234), rb(0xFF8A21, 0x34), rb(0xFF8A40, 0xFF)}},
        {"the MFP's registers sit at the odd addresses", 0,
         {wb(0xFFFA07, 0x21), rb(0xFFFA07, 0x21), rb(0xFFFA06, 0xFF), rw(0xFFFA06, 0xFF21), ww(0xFFFA26, 0x1234),
          rb(0xFFFA27, 0x34), ww(0xFFFA30, 0x5555), rw(0xFFFA30, 0xFFFF)}},
        {"GPIP reads bit 7 set, also in its word", 0, {rb(0xFFFA01, 0xA5), rw(0xFFFA00, 0xFFA5), rb(0xFFFFFA01, 0xA5)}},
        {"the ACIAs answer bytes only; the MIDI one, with nothing on its line, is always ready to send", 0,
         {rb(0xFFFC00, 0x83), rw(0xFFFC00, 0xFFFF), rw(0xFFFC02, 0xFFFF), ww(0xFFFC04, 0x1234), wb(0xFFFC04, 0x95),
          wb(0xFFFC06, 0x41), rb(0xFFFC06, 0x00), rb(0xFFFC04, 0x02), rb(0xFFFC02, 0x39), rb(0xFFFC00, 0x02)}},
        {"the STE's joypad and paddle ports read as nothing plugged in; the rest of their page answers nothing", 1,
         {rb(0xFF9200, 0xFF), rw(0xFF9202, 0xFFFF), ww(0xFF9202, 0x0E00), rl(0xFF9210, 0xFFFFFFFF), rb(0xFF923F, 0xFF),
          faulting(rb(0xFF9240, 0)), faulting(ww(0xFF92FE, 0))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // Set for each case, so an ST case that follows an STE case runs as an ST again.
        g_machine_config.machine = c.machine;
        run_accesses(c.accesses);
    }
    // Built up over two cases: $07 and $80 come from the ST's shifter case and $20 from the STE's,
    // giving $078020.
    EXPECT_EQ(g_shifter.video_base, 0x078020u) << "$FF8201, the low byte of the word at $FF8202, and the STE's $FF820D";
    // The high, middle and low bytes $12, $34 and $56 were written by a word, a byte and a word
    // access.
    EXPECT_EQ(g_fdc.dma_address, 0x123456);
    EXPECT_EQ(g_fdc.track, 0x23) << "the low byte of the written word";
    // Mode $0082 sent the first value to the track register, mode $0090 the second one here.
    EXPECT_EQ(g_fdc.sector_count, 2);
    EXPECT_EQ(g_ym.psg_regs[8], 0x0D) << "the word write to $FF88FC selected 8, the one to $FF88FE stored its high byte";
    EXPECT_EQ(g_ym.psg_regs[7], 0x3F);
    // Selecting 16 is remembered as written, although reads then answer $FF.
    EXPECT_EQ(g_ym.psg_selected, 16);
    // GPIP began as $25, with this bit clear; reading $FFFC02 in the ACIA case set it.
    EXPECT_EQ(g_mfp.regs[mfp_gpip] & 0x10, 0x10) << "the keyboard data read released the interrupt line";
}

// A register page of the recording device, for bytes and words.
constexpr IoPageHandlers k_recording_page = [] {
    // Fills the whole page with byte handlers, after which the loops replace the word tables. The
    // access size in the device's log thus tells which table the dispatcher used. The page is
    // constexpr because io_dispatch_page takes it as a template argument.
    IoPageHandlers page = io_uniform_page(device_read<1>, device_write<1>);
    for (IoReadHandler& h : page.read_word)
        h = device_read<2>;
    for (IoWriteHandler& h : page.write_word)
        h = device_write<2>;
    return page;
}();

TEST_F(Io, APageDispatcherHandsTheRegisterTheWholeAccessUnchanged)
{
    MachineMemoryMap& m = g_machine_memory_map;
    // The read maps hold the I/O area at index 3 and the write maps at index 2, and bytes and
    // words have maps of their own, so four entries have to be replaced.
    m.read_byte_regions[3].handler.read = io_dispatch_page<k_recording_page, IoPageRule::plain, false>;
    m.read_word_regions[3].handler.read = io_dispatch_page<k_recording_page, IoPageRule::plain, true>;
    m.write_byte_regions[2].handler.write = io_dispatch_page<k_recording_page, IoPageRule::plain, false>;
    m.write_word_regions[2].handler.write = io_dispatch_page<k_recording_page, IoPageRule::plain, true>;
    g_device = RecordingDevice{};
    // A known start time, against which the time of each logged call can be checked.
    g_cpu_context.odometer = 100;
    std::uint32_t value = 0;
    run([&] {
        value = bus_read_byte(0xFFFFFA01);
        bus_write_word(0xFF8A02, 0xBEEF);
        bus_write_long(0xFF8800, 0x11112222);
        // Packs both reads into one number: $01 from the byte at $FFFA01 in the upper half and $42
        // from the second word of the long, at $FF8242, in the lower.
        value = value << 16 | (bus_read_long(0xFF8240) & 0xFF);
    });
    EXPECT_EQ(value, 0x00010042u);
    // A long arrives as two word calls, high word first, the second 4 cycles after the first. The
    // address $FFFFFA01 is logged as $FFFA01.
    EXPECT_EQ(g_device.accesses, (std::vector<DeviceAccess>{{'r', 1, 0xFFFA01, 0, 100},
                                                            {'w', 2, 0xFF8A02, 0xBEEF, 100},
                                                            {'w', 2, 0xFF8800, 0x1111, 100},
                                                            {'w', 2, 0xFF8802, 0x2222, 104},
                                                            {'r', 2, 0xFF8240, 0, 100},
                                                            {'r', 2, 0xFF8242, 0, 104}}))
        << "24-bit addresses, whole words, the cycle time of each call";
}

TEST_F(Io, WaitStatesOfTheMfpAndSoundChipPagesWithinOneInstruction)
{
    const auto repeat = [](std::initializer_list<Access> pattern, int times) {
        std::vector<Access> accesses;
        for (int i = 0; i < times; ++i)
            accesses.insert(accesses.end(), pattern);
        return accesses;
    };
    // Waits of 4 at the given positions of a run, 0 elsewhere.
    const auto charged_at = [](std::size_t length, std::initializer_list<std::size_t> positions) {
        // Positions count from 1, as in the case names, hence the p - 1 below: charged_at(10, {1,
        // 9}) charges elements 0 and 8.
        std::vector<std::int32_t> waits(length, 0);
        for (const std::size_t p : positions)
            waits[p - 1] = 4;
        return waits;
    };
    struct Case {
        const char* behaviour;
        std::vector<Access> accesses;
        // Put into g_psg_wait_counter before the run, to show whether a count left by earlier
        // instructions matters.
        std::int32_t counter_before;
        std::vector<std::int32_t> waits;
    };
    // The values in these accesses are not compared, only the waits. In the long-write case the
    // paying words 1, 5, 9 and 13 lie in longs 1, 3, 5 and 7, two words to a long, hence 4, 0, 4,
    // 0 and so on. With a count of 5 and the sound chip accessed first, the waits fall as if from
    // 0. With a count of 7 and another page first, the old count stays in force: the first sound
    // access is free and the second pays.
    const Case cases[] = {
        {"every MFP access pays 4, a long 8, unmapped registers too",
         {rb(0xFFFA01, 0xA0), ww(0xFFFA02, 0), wl(0xFFFA02, 0), rl(0xFFFA00, 0), rb(0xFFFA31, 0)}, 0, {4, 4, 8, 8, 4}},
        {"byte accesses to the sound chip pay at the 1st, 9th and 18th",
         repeat({rb(0xFF8800, 0), wb(0xFF8802, 0)}, 10), 0, charged_at(20, {1, 9, 18})},
        {"word reads pay at the 1st, 5th and 10th", repeat({rw(0xFF8800, 0)}, 12), 0, charged_at(12, {1, 5, 10})},
        {"word writes pay at the 1st, 5th, 9th and 13th", repeat({ww(0xFF8802, 0)}, 14), 0,
         charged_at(14, {1, 5, 9, 13})},
        {"eight long writes (MOVEM.L) pay at their 1st, 5th, 9th and 13th word", repeat({wl(0xFF8800, 0)}, 8), 0,
         {4, 0, 4, 0, 4, 0, 4, 0}},
        {"the first access of an instruction restarts the count", repeat({rb(0xFF8800, 0)}, 10), 5,
         charged_at(10, {1, 9})},
        {"a first word write pays once, whatever the count", {ww(0xFF8802, 0)}, 0, {4}},
        {"after another device's access the count goes on", {rb(0xFF8001, 0), rb(0xFF8800, 0), rb(0xFF8800, 0)}, 7,
         {0, 0, 4}},
        {"the other pages charge nothing", {rb(0xFF8001, 0), rw(0xFF8200, 0), rw(0xFF8604, 0), rb(0xFFFC00, 0)}, 0,
         {0, 0, 0, 0}},
        {"reading the keyboard ACIA's data costs 8", {rb(0xFFFC02, 0)}, 0, {8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        g_psg_wait_counter = c.counter_before;
        EXPECT_EQ(waits_within_one_instruction(c.accesses), c.waits);
    }
    // These two pages raise a bus error on an ST, which would end the measured instruction.
    // TearDown sets the type back.
    g_machine_config.machine = 1;
    EXPECT_EQ(waits_within_one_instruction({rw(0xFF8900, 0), wb(0xFF8A3B, 0)}), (std::vector<std::int32_t>{0, 0}))
        << "nor do the STE's pages";
}

TEST_F(Io, TheSteOnlyPagesRaiseTheBusErrorOnAnSt)
{
    // Writes stand before the reads that check them, so on an STE this list also proves that the
    // values were stored.
    const std::vector<Access> ste_accesses = {
        wb(0xFF8901, 0x03), rb(0xFF8901, 0x03), ww(0xFF8A00, 0x1234), rw(0xFF8A00, 0x1234), rb(0xFF8A01, 0x34),
        wl(0xFF8A24, 0x00ABCDEF), rl(0xFF8A24, 0x00ABCDEF), rb(0xFF89F0, 0xFF), ww(0xFF89F0, 0),
        rb(0xFF9200, 0xFF), rw(0xFF9202, 0xFFFF), wb(0xFF9203, 0x0E)};
    // The same accesses, each now expected to fault. The values no longer matter, as run_accesses
    // skips them for a fault.
    std::vector<Access> st_accesses = ste_accesses;
    for (Access& a : st_accesses)
        a.faults = true;
    // Cleared first, so that the zero checks below mean something: the list would put $03 into
    // register 1 of the DMA sound and $12 into register 0 of the blitter. For the same reason the
    // ST has to run before the STE, whose accesses do store these values.
    g_dmasound.regs.fill(0);
    g_blitter.regs.fill(0);

    {
        SCOPED_TRACE("on an ST");
        g_machine_config.machine = 0;
        run_accesses(st_accesses);
        EXPECT_EQ(g_dmasound.regs[1], 0) << "nothing reached the DMA sound";
        EXPECT_EQ(g_blitter.regs[0], 0) << "nothing reached the blitter";
    }
    // Lies outside the block above, whose end also ended the ST trace, so a failure here carries
    // the STE label alone.
    SCOPED_TRACE("on an STE");
    g_machine_config.machine = 1;
    run_accesses(ste_accesses);
}

TEST_F(Io, TheIoResetSetsTheChipsRegistersAndLeavesTheRest)
{
    // Gives each piece of state a value that differs from what the reset should set, so a register
    // the reset skips is told apart from one it writes.
    const auto scramble = [] {
        for (MfpTimer& t : g_mfp.timer)
            t = {300, 7, 1234, 5};
        g_mfp.regs.fill(0x5A);
        g_shifter.regs.fill(0x33);
        g_shifter.video_base = 0x123456;
        g_shifter.video_frame_base = 0x654320;
        g_shifter.shift_mode = 1;
        g_ikbd.modes.mouse_enabled = 0;
        g_ym.psg_regs.fill(0x11);
        g_ym.psg_selected = 7;
        g_mmu_config = 0x42;
        g_psg_wait_counter = 5;
    };
    struct Way {
        const char* name;
        std::function<void()> reset;
    };
    const Way ways[] = {
        {"the RESET instruction's hook",
         [] {
             // $4E70 is the opcode of RESET. The 132 cycles expected from the step are the 68000's
             // own time for the instruction, so any charge made by the hook would show.
             load(code, {0x4E70}); // reset
             g_cpu_context.pc = code;
             EXPECT_EQ(step(), 132) << "RESET charges nothing for the hook";
         }},
        {"a direct call", [] { io_reset(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Repeated for each way; otherwise the second would start from registers that the first
        // had already reset and could pass without doing anything.
        scramble();
        way.reset();
        // Has to be checked before the accesses below, because their reads and writes of the sound
        // chip change this count.
        EXPECT_EQ(g_psg_wait_counter, 5) << "the sound chip's wait count is left alone";
        for (const MfpTimer& t : g_mfp.timer) {
            // The reset stops the timers by their next event alone; period and tick keep the 300
            // and 7 from scramble.
            EXPECT_EQ(t.next, -1);
            EXPECT_EQ(t.tick, 7);
            EXPECT_EQ(t.period, 300);
        }
        // What the 68000 then reads.
        run_accesses({rb(0xFFFA07, 0xFF), rb(0xFFFA09, 0xFF), rb(0xFFFA0B, 0), rb(0xFFFA0D, 0), rb(0xFFFA0F, 0),
                      rb(0xFFFA11, 0), rb(0xFFFA13, 0), rb(0xFFFA15, 0), rb(0xFFFA17, 0x08), rb(0xFFFA19, 0),
                      rb(0xFFFA1B, 0), rb(0xFFFA1D, 0), rb(0xFFFA01, 0xDA), rb(0xFFFA03, 0x5A), rb(0xFFFA1F, 0x5A),
                      rb(0xFFFA2F, 0x5A), rb(0xFF8260, 0x00), rb(0xFF820A, 0x33), rb(0xFF8241, 0x33),
                      rb(0xFF8201, 0x33), rb(0xFF8800, 0xFF), wb(0xFF8800, 8), rb(0xFF8800, 0), wb(0xFF8800, 9),
                      rb(0xFF8800, 0), wb(0xFF8800, 10), rb(0xFF8800, 0), wb(0xFF8800, 11), rb(0xFF8800, 0x11),
                      rb(0xFF8001, 0x42)});
        // $FF820F answers all ones on an ST, so its reset value can be seen on an STE alone. The
        // type goes back to 0 for the next way.
        g_machine_config.machine = 1;
        run_accesses({rb(0xFF820F, 0x00)});
        g_machine_config.machine = 0;
        EXPECT_EQ(g_shifter.video_base, 0u);
        EXPECT_EQ(g_shifter.video_frame_base, 0u);
        EXPECT_EQ(g_shifter.shift_mode, 0);
        EXPECT_EQ(g_ikbd.modes.mouse_enabled, 1);
    }
}

} // namespace
