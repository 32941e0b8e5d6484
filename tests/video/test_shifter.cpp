// The shifter's register page as the 68000 reaches it: the border tricks
// recognised by the cycle of sync and resolution writes, the video address
// counter walked through the line windows, the STE's registers, and the
// raster events that the writes leave for the renderer.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/settings.h"
#include "app/shell_memory.h"
#include "machine/config.h"
#include "machine/memory.h"
#include "machine/shifter.h"

namespace {

// A cycle count from the start of the frame, at 512 cycles a line: `at(100, 388)` is 51,588.
// Dividing by 512 gives the line back, which is how the border test finds the window to check.
constexpr std::int32_t at(std::int32_t line, std::int32_t position) { return line * 512 + position; }

// The fixture shares its name with the emulator's type, so inside this namespace the type has to
// be written `::Shifter`. The tests work on the program's globals, which is why the state is saved
// before each test and put back after it.
class Shifter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the allocation is asserted: when that assertion fails the test body is
        // skipped, but `TearDown` still runs and restores from this copy.
        saved_ = g_shifter;
        ASSERT_TRUE(shell_allocate_memory());
        shell_build_memory_map();
        start_frame();
    }

    // The shifter as the program starts it, at the start of a frame.
    static void start_frame()
    {
        // A whole new object rather than single resets, so windows, border flags, registers and
        // the event cursor all go back to their defaults. The table tests call this for each case,
        // and anything a case presets must be set after it or it is lost.
        g_shifter = ::Shifter{};
        g_machine_config.machine = 0;
    }

    void TearDown() override
    {
        // A failed `ASSERT` can leave a test in the middle of an STE case, so the machine goes
        // back to 0 here too and later suites do not inherit it.
        g_machine_config.machine = 0;
        g_shifter = saved_;
        shell_free_memory();
    }

    // Copies the records from the start of the list up to the cursor, which points one past the
    // last record written. With the cursor at the start the result is empty.
    static std::vector<RasterEvent> logged() { return {g_raster_events, g_shifter.raster_event_cursor}; }

private:
    ::Shifter saved_;
};

enum class Reg { sync, resolution };

TEST_F(Shifter, SyncAndResolutionWritesOpenBordersAndChangeLinesAtTheirExactCycles)
{
    // One write to a fresh shifter and all that it may change. The rows come mostly in pairs, the
    // last cycle at which a trick works and the next step of four at which it no longer does, so a
    // limit moved by one step fails a row.
    struct Case {
        const char* behaviour;
        bool display_active; // before the write
        Reg reg;
        std::uint32_t value;
        std::int32_t t;
        // The fetch runs from `start` to `end` at two cycles a byte. {96, 416} is 320 cycles or
        // 160 bytes, {96, 504} is 204 bytes, {44, 416} is 186, {96, 412} is 158 and {96, 204} is
        // 54.
        LineWindow window;              // of the write's line afterwards
        std::optional<std::uint32_t> kind; // the one event logged, if any
        std::int32_t top, bottom, display;
        std::uint8_t resolution = 0;    // $FF8260 afterwards (was 0)
    };
    constexpr LineWindow normal{96, 416};
    const Case cases[] = {
        {"60 Hz at 17,184 opens the top border", false, Reg::sync, 0, 17184, normal, {}, 1, 0, 1},
        {"and at 17,424", false, Reg::sync, 0, 17424, normal, {}, 1, 0, 1},
        {"not at 17,180", false, Reg::sync, 0, 17180, normal, {}, 0, 0, 0},
        {"nor at 17,428", false, Reg::sync, 0, 17428, normal, {}, 0, 0, 0},
        {"value 1 is 60 Hz too", false, Reg::sync, 1, 17300, normal, {}, 1, 0, 1},
        {"50 Hz opens nothing", false, Reg::sync, 2, 17300, normal, {}, 0, 0, 0},
        {"60 Hz at 133,924 opens the bottom border", true, Reg::sync, 0, 133924, normal, {}, 0, 1, 1},
        {"and at 134,752", false, Reg::sync, 0, 134752, normal, {}, 0, 1, 1},
        {"not at 133,920", true, Reg::sync, 0, 133920, normal, {}, 0, 0, 1},
        {"nor at 134,756", false, Reg::sync, 0, 134756, normal, {}, 0, 0, 0},
        {"60 Hz at position 388 of a displayed line opens its right border", true, Reg::sync, 0, at(100, 388),
         {96, 504}, raster_right_border, 0, 0, 1},
        {"not at position 392", true, Reg::sync, 0, at(100, 392), normal, {}, 0, 0, 1},
        {"nor on a line that is not displayed", false, Reg::sync, 0, at(100, 388), normal, {}, 0, 0, 0},
        {"nor with value 1", true, Reg::sync, 1, at(100, 388), normal, {}, 0, 0, 1},
        {"60 Hz at position 384 shortens the line by a word", true, Reg::sync, 0, at(100, 384), {96, 412},
         raster_line_short, 0, 0, 1},
        {"and at 356", true, Reg::sync, 0, at(120, 356), {96, 412}, raster_line_short, 0, 0, 1},
        {"not at 360", true, Reg::sync, 0, at(120, 360), normal, {}, 0, 0, 1},
        {"on line 63 the write starts the display and shortens the line", false, Reg::sync, 0, at(63, 356),
         {96, 412}, raster_line_short, 0, 0, 1},
        {"monochrome at position 12 opens the left border and keeps the old resolution", false, Reg::resolution, 2,
         at(100, 12), {44, 416}, raster_left_border, 0, 0, 0},
        {"and at 8", false, Reg::resolution, 2, at(100, 8), {44, 416}, raster_left_border, 0, 0, 0},
        {"and at 16", false, Reg::resolution, 2, at(100, 16), {44, 416}, raster_left_border, 0, 0, 0},
        {"at position 20 monochrome is stored", false, Reg::resolution, 2, at(100, 20), normal, raster_shift_mode,
         0, 0, 0, 2},
        {"monochrome at position 164 stops the line", false, Reg::resolution, 2, at(100, 164), {96, 204},
         raster_line_stop, 0, 0, 0},
        {"and at 176", false, Reg::resolution, 3, at(100, 176), {96, 204}, raster_line_stop, 0, 0, 0},
        {"at 180 monochrome is stored", false, Reg::resolution, 2, at(100, 180), normal, raster_shift_mode, 0, 0, 0,
         2},
        {"medium resolution at position 12 is no trick", false, Reg::resolution, 1, at(100, 12), normal,
         raster_shift_mode, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        start_frame();
        // Set after the reset, which would clear it. The right border needs a displayed line,
        // while the top and bottom border writes switch the display on themselves.
        g_shifter.display_active = c.display_active;
        (c.reg == Reg::sync ? shifter_write_sync : shifter_write_resolution)(0xFF820A, c.value, nullptr, c.t);
        const LineWindow& w = g_shifter.line_windows[c.t / 512];
        EXPECT_EQ(w.start, c.window.start);
        EXPECT_EQ(w.end, c.window.end);
        EXPECT_EQ(g_shifter.top_border_open, c.top);
        EXPECT_EQ(g_shifter.bottom_border_open, c.bottom);
        // This can differ from the state before the write: a row that starts with false and
        // expects 1 shows that the write itself started the display.
        EXPECT_EQ(g_shifter.display_active, c.display);
        // A monochrome write taken as a border trick or a line stop is not stored, so the register
        // still reads 0. Four cycles past the range the same value is stored and logged as a mode
        // change.
        EXPECT_EQ(g_shifter.regs[0x60], c.resolution);
        const std::vector<RasterEvent> events = logged();
        // Must be an `ASSERT`, since `events[0]` is read below. It ends the whole test, not just
        // this case.
        ASSERT_EQ(events.size(), c.kind ? 1u : 0u);
        if (c.kind) {
            EXPECT_EQ(events[0].kind, *c.kind);
            // A delta counts from the event before it. This is the first event of the frame, so
            // its delta is the cycle itself.
            EXPECT_EQ(events[0].delta, c.t);
            if (*c.kind == raster_shift_mode) {
                EXPECT_EQ(events[0].value, c.value);
            }
        }
        // The sync register takes the value whether or not a trick was recognised, unlike the
        // resolution register.
        if (c.reg == Reg::sync) {
            EXPECT_EQ(g_shifter.regs[0x0A], c.value);
        }
    }
}

TEST_F(Shifter, TricksLandingPastTheFrameEndAreIgnored)
{
    // With the display on, the right border write can only be turned down because of its line.
    g_shifter.display_active = 1;
    // Starts at 50 Hz so that the 0 expected below can only come from the write.
    g_shifter.regs[0x0A] = 2;
    shifter_write_sync(0xFF820A, 0, nullptr, 160256 + 388);
    shifter_write_resolution(0xFF8260, 2, nullptr, 160256 + 8);
    shifter_write_resolution(0xFF8260, 2, nullptr, 313 * 512 + 164);
    EXPECT_TRUE(logged().empty());
    shifter_write_palette_word(0xFF8240, 0x0700, nullptr, 160256 + 400);
    EXPECT_EQ(logged().size(), 1u) << "other writes are logged for the renderer all the same";
    EXPECT_EQ(g_shifter.regs[0x60], 0);
    EXPECT_EQ(g_shifter.regs[0x0A], 0) << "the sync register itself takes the value";
    // Checks every window, so a change that landed on some other line would show as well.
    for (const LineWindow& w : g_shifter.line_windows) {
        EXPECT_EQ(w.start, 96);
        EXPECT_EQ(w.end, 416);
    }
}

// The counter is taken 20 cycles after the read: a read at cycle t sees the
// fetch up to t + 20.
TEST_F(Shifter, TheVideoCounterWalksTheFetchWindowsOfTheFrame)
{
    struct Trick {
        Reg reg;
        std::uint32_t value;
        std::int32_t t;
    };
    // The tricks are applied in cycle order, then the counter is read once they are done. Most
    // reads are made at `at(n, 0) - 20`, which sees the fetch exactly up to the start of line n.
    struct Case {
        const char* behaviour;
        std::vector<Trick> tricks;
        std::int32_t read_at;
        std::uint32_t offset; // from the frame base
    };
    const Case cases[] = {
        {"nothing is fetched before line 63", {}, at(62, 400), 0},
        {"a line fetches 160 bytes", {}, at(64, 0) - 20, 160},
        {"two cycles a byte, whole words only", {}, at(63, 96 + 102) - 20, 50},
        {"the display ends after line 262", {}, at(280, 0), 200 * 160},
        {"an open top border starts the fetch at line 34", {{Reg::sync, 0, 17300}, {Reg::sync, 2, 17400}},
         at(35, 0) - 20, 160},
        {"an open left border fetches 186 bytes", {{Reg::resolution, 2, at(100, 8)}, {Reg::resolution, 0, at(100, 20)}},
         at(101, 0) - 20, 37 * 160 + 186},
        {"an open right border 204", {{Reg::sync, 0, at(100, 388)}, {Reg::sync, 2, at(100, 396)}}, at(101, 0) - 20,
         37 * 160 + 204},
        {"a stopped line 54", {{Reg::resolution, 2, at(100, 164)}, {Reg::resolution, 0, at(100, 172)}},
         at(101, 0) - 20, 37 * 160 + 54},
        {"a short line 158", {{Reg::sync, 0, at(100, 356)}, {Reg::sync, 2, at(100, 364)}}, at(101, 0) - 20,
         37 * 160 + 158},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        start_frame();
        g_shifter.video_frame_base = 0x078000;
        g_shifter.display_active = 1; // as the frame driver sets it from line 64 on
        for (const Trick& t : c.tricks)
            (t.reg == Reg::sync ? shifter_write_sync : shifter_write_resolution)(0, t.value, nullptr, t.t);
        EXPECT_EQ(video_update_counter(c.read_at), 0x078000 + c.offset);
        // A second read must not add the same fetch twice.
        EXPECT_EQ(video_update_counter(c.read_at), 0x078000 + c.offset) << "read again at the same cycle";
    }
}

TEST_F(Shifter, TheCounterBytesAsThe68000ReadsThem)
{
    // The bytes that one access reads at once (a MOVEP.L over $FF8205-
    // $FF8209 reads them at one cycle) spell one counter value, also next
    // to a carry into the middle byte.
    for (const std::uint32_t base : {0x0780F8u, 0x071DFCu, 0x07FFFEu}) {
        SCOPED_TRACE(base);
        g_shifter.video_frame_base = base;
        const std::uint32_t bytes = shifter_read_counter(0xFF8205, nullptr, 0) << 16 |
                                    shifter_read_counter(0xFF8207, nullptr, 0) << 8 |
                                    shifter_read_counter(0xFF8209, nullptr, 0);
        EXPECT_EQ(bytes, base);
    }
    // Uses the last base of the loop, 0x07FFFE, whose low byte is $FE.
    EXPECT_EQ(shifter_read_counter(0xFF8208, nullptr, 0), 0xFFFEu) << "a word read puts $FF above";
    g_shifter.video_frame_base = 0x0780F8;

    // Past 158,700 the walk reaches line 310, where the counter reloads from
    // the base register.
    g_shifter.video_base = 0x0F8000;
    // 158,700 + 20 is 158,720, exactly 310 * 512, so the read stops just short of the reload and
    // sees all 200 lines. The read four cycles later is past it.
    EXPECT_EQ(video_update_counter(158700), 0x0780F8u + 200 * 160);
    EXPECT_EQ(video_update_counter(158704), 0x0F8000u);
    EXPECT_EQ(video_update_counter(1000), 0x0780F8u) << "an earlier read walks again from the frame start";
}

TEST_F(Shifter, TheRegistersOfAnStAndOfAnSte)
{
    struct Write {
        IoWriteHandler handler;
        std::uint32_t address, value;
        std::int32_t t;
    };
    struct Case {
        const char* behaviour;
        std::int32_t machine;
        std::vector<Write> writes;
        // The frame base is where the current frame's fetch starts, the video base what the next
        // reload takes. Writing the base low byte changes only the second, writing the counter
        // only the first.
        std::uint32_t frame_base, video_base;
        std::vector<RasterEvent> events;
        std::vector<std::pair<unsigned, std::uint32_t>> reads; // byte register, value
        std::uint8_t line_offset_kept = 0;                      // the shadow of $FF820F
    };
    // In the counter case $FF and $34 give 0xFF8034, and the event holds the same address cut to
    // 22 bits, 0x3F8034. Its second delta is 160 - 100 = 60. The line offset travels in the upper
    // half of the event's kind. A palette kind adds the byte offset of the entry, so $FF825E gives
    // 30, and the value has the even byte in its low half: 0x0765 is logged as 0x6507.
    const Case cases[] = {
        {"on an ST the counter and the base's low byte take no writes", 0,
         {{shifter_write_counter_high, 0xFF8205, 0x12, 100}, {shifter_write_base_low, 0xFF820D, 0x40, 104}},
         0x3F8000, 0x3F8000, {}, {{0x0D, 0xFF}, {0x0F, 0xFF}}},
        {"the line offset is kept and logged on an ST too", 0, {{shifter_write_line_offset, 0xFF820F, 0xF0, 300}},
         0x3F8000, 0x3F8000, {{300, raster_line_offset | 0xF0u << 16, 0}}, {{0x0F, 0xFF}}, 0xF0},
        {"an STE counter write moves the frame and logs its new start in emulated memory", 1,
         {{shifter_write_counter_high, 0xFF8205, 0xFF, 100}, {shifter_write_counter_low, 0xFF8208, 0x1234, 160}},
         0xFF8034, 0x3F8000,
         {{100, raster_video_counter, 0x3F8000}, {60, raster_video_counter, 0x3F8034}},
         {{0x05, 0xFF}, {0x09, 0x34}}},
        {"the STE's base low byte and line offset", 1,
         {{shifter_write_base_low, 0xFF820D, 0x40, 8}, {shifter_write_line_offset, 0xFF820E, 0x0050, 20}},
         0x3F8000, 0x3F8040, {{20, raster_line_offset | 0x50u << 16, 0}}, {{0x0D, 0x40}, {0x0F, 0x50}}, 0x50},
        {"a palette byte and a palette word log the entry in host order", 0,
         {{shifter_write_palette_byte, 0xFF8242, 0x07, 40},
          {shifter_write_palette_byte, 0xFF8243, 0x65, 48},
          {shifter_write_palette_word, 0xFF825E, 0x0765, 56}},
         0x3F8000, 0x3F8000,
         {{40, raster_palette + 2, 0x0007}, {8, raster_palette + 2, 0x6507}, {8, raster_palette + 30, 0x6507}},
         {{0x42, 0x07}, {0x43, 0x65}, {0x5E, 0x07}, {0x5F, 0x65}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        start_frame();
        g_machine_config.machine = c.machine;
        // Both start equal, so a write that moves the wrong one shows up in the checks below.
        g_shifter.video_frame_base = g_shifter.video_base = 0x3F8000;
        for (const Write& w : c.writes)
            w.handler(w.address, w.value, nullptr, w.t);
        EXPECT_EQ(g_shifter.video_frame_base, c.frame_base);
        EXPECT_EQ(g_shifter.video_base, c.video_base);
        const std::vector<RasterEvent> events = logged();
        ASSERT_EQ(events.size(), c.events.size());
        for (std::size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].delta, c.events[i].delta) << i;
            EXPECT_EQ(events[i].kind, c.events[i].kind) << i;
            EXPECT_EQ(events[i].value, c.events[i].value) << i;
        }
        for (const auto& [offset, value] : c.reads) {
            // Offsets 0x05 and 0x09 belong to the counter and the others go through the STE read
            // handler. For palette offsets, 0x40 and up, this result is dropped and the stored
            // register is compared instead.
            const std::uint32_t read = offset == 0x05 || offset == 0x09
                                           ? shifter_read_counter(0xFF8200 + offset, nullptr, 0)
                                           : shifter_read_ste_byte(0xFF8200 + offset, nullptr, 0);
            EXPECT_EQ(offset >= 0x40 ? g_shifter.regs[offset] : read, value) << std::hex << offset;
        }
        // Looks at the stored byte directly, because on an ST the read handler answers $FF even
        // though the offset was kept.
        EXPECT_EQ(g_shifter.regs[0x0F], c.line_offset_kept);
    }
}

// Screen writes at 1000, 1000 and 990 are logged as 1000, 1004 and 1008, each at least four after
// the one before. The palette write keeps its true cycle, 1004, so its delta is 1004 - 1008 = -4:
// deltas can be negative.
TEST_F(Shifter, ScreenWindowWritesReachRamAndAreLoggedAtLeastFourCyclesApart)
{
    shifter_screen_write_word(0x078000, 0x1234, nullptr, 1000);
    shifter_screen_write_byte(0x078003, 0xAB, nullptr, 1000);
    shifter_screen_write_word(0x078004, 0x5678, nullptr, 990);
    shifter_write_palette_word(0xFF8240, 0x0777, nullptr, 1004);
    EXPECT_EQ(g_memory_block->ram[0x078000 >> 1], 0x1234);
    // RAM is held as 16-bit words in host order, so the byte at an even 68000 address is the upper
    // half of its word. Flipping the lowest address bit finds it: 0x078003 is stored at 0x078002.
    EXPECT_EQ(g_ram_base[0x078003 ^ 1], 0xAB);
    EXPECT_EQ(g_memory_block->ram[0x078004 >> 1], 0x5678);
    const std::vector<RasterEvent> events = logged();
    ASSERT_EQ(events.size(), 4u);
    // A screen event carries the data in the upper half of its kind and the address in its value.
    const RasterEvent expected[] = {{1000, raster_screen_word | 0x1234u << 16, 0x078000},
                                    {4, raster_screen_byte | 0xABu << 16, 0x078003},
                                    {4, raster_screen_word | 0x5678u << 16, 0x078004},
                                    {-4, raster_palette, 0x7707}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(events[i].delta, expected[i].delta) << i;
        EXPECT_EQ(events[i].kind, expected[i].kind) << i;
        EXPECT_EQ(events[i].value, expected[i].value) << i;
    }
}

TEST_F(Shifter, AFullEventListKeepsItsLastRecordForTheEndMark)
{
    // Leaves room for exactly one more event, so the first write below fills the list and the
    // second has to be dropped.
    g_shifter.raster_event_cursor = g_raster_events + raster_event_capacity - 1;
    // A marker in the record just past the usable ones. An overrun by the second write would
    // replace the delta of 123.
    g_raster_events[raster_event_capacity] = {123, 0x55, 0x66};
    shifter_write_palette_word(0xFF8240, 0x0700, nullptr, 10);
    shifter_write_palette_word(0xFF8240, 0x0070, nullptr, 20);
    EXPECT_EQ(g_shifter.raster_event_cursor, g_raster_events + raster_event_capacity);
    EXPECT_EQ(g_raster_events[raster_event_capacity].delta, 123) << "the record for the end mark is untouched";
}

} // namespace
