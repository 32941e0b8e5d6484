// ST programs that play the picture tricks, run as test ROMs through the
// machine's own start-up and frames: where their writes land in the frame
// (the cycles the shifter logged) and what the rendered picture then shows.
// The program (picture.s) fills the screen with words that spell their own
// index, so each line's data can be traced back to its screen offset.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

#include "m68k/picture.h"
#include "machine/shifter.h"
#include "tests/machine/rom_run.h"
#include "tests/video/picture_probe.h"

namespace {

using picture::palette_colour;
using picture::spelled_index;
using picture::st_rgb565;

constexpr std::int32_t at(std::int32_t line, std::int32_t position) { return line * 512 + position; }

// A wait of the program: 512 x lines + 4 x nops cycles.
struct Wait {
    std::uint16_t lines, nops;
};

// The program's image with its parameter block filled in.
std::vector<std::uint8_t> program(std::uint16_t scenario, Wait a, Wait b)
{
    std::vector<std::uint8_t> image(k_m68k_picture, k_m68k_picture + k_m68k_picture_size);
    const std::uint16_t words[] = {scenario, a.lines, a.nops, b.lines, b.nops};
    for (std::size_t i = 0; i < std::size(words); ++i) {
        image[12 + 2 * i] = static_cast<std::uint8_t>(words[i] >> 8);
        image[13 + 2 * i] = static_cast<std::uint8_t>(words[i]);
    }
    return image;
}

// The scenario runs from the first VBL after the set-up; the frames before
// the last settle it.
constexpr std::int32_t frames = 12;

struct Logged {
    std::int32_t t;
    std::uint32_t kind;
    std::uint32_t value;
};

// The last frame's raster events at their cycles.
std::vector<Logged> frame_events()
{
    std::vector<Logged> events;
    std::int32_t t = 0;
    for (const RasterEvent* e = g_raster_events; e->delta != raster_event_end; ++e) {
        t += e->delta;
        events.push_back({t, e->kind, e->value});
    }
    return events;
}

std::vector<Logged> events_of(std::uint32_t kind)
{
    std::vector<Logged> found;
    for (const Logged& e : frame_events())
        if ((e.kind & 0xFFFF) == kind)
            found.push_back(e);
    return found;
}

std::int64_t word_at_line_start(int line) { return (line - 63) * 80; } // 160 bytes a line from line 63

TEST(PicturePrograms, TheSixtyHertzSwitchOpensTheTopAndBottomBordersAtTheirExactCycles)
{
    struct Case {
        const char* behaviour;
        Wait top, bottom;
        std::int32_t top_switch, bottom_switch; // where the 60 Hz writes land
        bool top_open, bottom_open;
    };
    const Case cases[] = {
        {"at 17,184 and 133,924 both borders open", {32, 125}, {227, 73}, 17184, 133924, true, true},
        {"at 17,180 and 133,920, one position earlier, neither", {32, 124}, {227, 73}, 17180, 133920, false, false},
        {"at 17,424 and 134,752 both open", {33, 57}, {228, 92}, 17424, 134752, true, true},
        {"at 17,428 and 134,756, one position later, neither", {33, 58}, {228, 92}, 17428, 134756, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        RomRun run(program(1, c.top, c.bottom));
        run.frames(frames);
        // Each switch is the write right after a resolution write (the same
        // 8-cycle instruction), which the shifter logs.
        const std::vector<Logged> probes = events_of(raster_shift_mode);
        ASSERT_EQ(probes.size(), 2u);
        EXPECT_EQ(probes[0].t + 8, c.top_switch);
        EXPECT_EQ(probes[1].t + 8, c.bottom_switch);

        const picture::Surface s(g_headless_surface);
        const int first = c.top_open ? 13 : 42;
        const int rows = 200 + (c.top_open ? 29 : 0) + (c.bottom_open ? 43 : 0);
        for (int row = 0; row < 300; ++row) {
            const bool displayed = row >= first && row < first + rows;
            ASSERT_EQ(s.word_shown(row, 40), displayed ? (row - first) * 80 : -1) << "row " << row;
        }
    }
}

// The border tricks of picture.s, per line from line 99 on: the resolution
// written at positions 8 and 164, the sync mode at 356 and 388 (the same
// table as its LINE_TRICKS).
struct LineTricks {
    std::uint8_t left, stop, short_sync, right_sync;
};
std::array<LineTricks, 32> line_tricks()
{
    std::array<LineTricks, 32> lines;
    lines.fill({0, 0, 2, 2});
    for (const int l : {100, 101})
        lines[l - 99].left = 2;
    for (const int l : {104, 105})
        lines[l - 99].right_sync = 0;
    for (const int l : {108, 109})
        lines[l - 99].left = 2, lines[l - 99].right_sync = 0;
    for (const int l : {112, 113})
        lines[l - 99].stop = 2;
    for (const int l : {116, 117})
        lines[l - 99].short_sync = 0;
    return lines;
}

// What a line of the picture holds, from its first screen byte on.
struct LineLayout {
    bool left_open = false, right_open = false, stopped = false, shortened = false;
    std::int64_t bytes() const
    {
        return 160 + (left_open ? 26 : 0) + (right_open ? 44 : 0) - (stopped ? 106 : 0) - (shortened ? 2 : 0);
    }
};

bool one_of(std::int32_t p, std::initializer_list<std::int32_t> positions)
{
    for (const std::int32_t q : positions)
        if (p == q)
            return true;
    return false;
}

// The tricks' rules at the positions where a loop shifted by `shift` cycles
// makes its writes.
LineLayout layout(const LineTricks& t, std::int32_t shift)
{
    const auto short_at = [](std::int32_t p) { return one_of(p, {356, 372, 376, 380, 384}); };
    LineLayout l;
    l.left_open = t.left == 2 && one_of(8 + shift, {8, 12, 16});
    l.stopped = t.stop == 2 && one_of(164 + shift, {164, 168, 172, 176});
    l.shortened = (t.short_sync == 0 && short_at(356 + shift)) || (t.right_sync == 0 && short_at(388 + shift));
    // A line that was cut short keeps its right border.
    l.right_open = t.right_sync == 0 && 388 + shift == 388 && !l.stopped && !l.shortened;
    return l;
}

// Checks one drawn line against its layout; `start` is the screen byte of
// its first pixel.
void expect_line(const picture::Surface& s, int row, std::int64_t start, const LineLayout& l)
{
    const std::uint16_t black = st_rgb565(0x000);
    const auto colour_of = [](std::int64_t byte, int k) {
        return st_rgb565(palette_colour(spelled_index(static_cast<std::uint32_t>(byte / 2), k)));
    };
    int pair = 0;
    std::int64_t read = start;
    if (l.left_open) {
        for (int k = 12; k < 16; ++k)
            ASSERT_EQ(s.pixel(row, pair++), colour_of(read, k)) << "left edge, pixel " << k;
        read += 8;
    } else {
        for (; pair < 40; ++pair)
            ASSERT_EQ(s.pixel(row, pair), black) << "left border, pair " << pair;
    }
    const int groups = 20 + (l.left_open ? 2 : 0) + (l.right_open ? 2 : 0);
    for (int g = 0; g < groups; ++g, pair += 16, read += 8)
        ASSERT_EQ(s.word_shown(row, pair), read / 2) << "group " << g << " at pair " << pair;
    if (l.right_open) {
        for (int k = 0; pair < 400; ++k)
            ASSERT_EQ(s.pixel(row, pair++), colour_of(read, k)) << "right edge, pixel " << k;
    } else {
        for (; pair < 400; ++pair)
            ASSERT_EQ(s.pixel(row, pair), black) << "right border, pair " << pair;
    }
}

TEST(PicturePrograms, BorderTricksOpenAndCutLinesAtTheirLinePositions)
{
    struct Case {
        const char* behaviour;
        std::int32_t shift; // cycles from the positions 8, 164, 356 and 388
    };
    const Case cases[] = {
        {"at positions 8, 164, 356 and 388 every trick works", 0},
        {"four cycles earlier none does, and 384 shortens the line", -4},
        {"at 12 the left border and at 168 the stop still work", 4},
        {"and at 16 and 172", 8},
        {"at 20 and 176 only the stop", 12},
    };
    const std::array<LineTricks, 32> tricks = line_tricks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        RomRun run(program(2, {69, 67}, {8, static_cast<std::uint16_t>(77 + c.shift / 4)}));
        run.frames(frames);
        // The loop's first write, its resolution at position 8.
        for (const Logged& e : frame_events()) {
            if (e.t >= at(99, 0)) {
                EXPECT_EQ(e.t, at(99, 8 + c.shift)) << "the first trick write";
                break;
            }
        }
        const picture::Surface s(g_headless_surface);
        std::int64_t start = 2 * word_at_line_start(99);
        for (int line = 99; line < 135; ++line) {
            SCOPED_TRACE(testing::Message() << "line " << line);
            const LineLayout l = line < 131 ? layout(tricks[line - 99], c.shift) : LineLayout{};
            expect_line(s, line - 21, start, l);
            start += l.bytes();
        }
    }
}

TEST(PicturePrograms, RasterBarsChangeColourZeroAtThePairTheirCycleMapsTo)
{
    RomRun run(program(2, {69, 67}, {8, 77}));
    run.frames(frames);
    const std::uint32_t bars[20] = {0x007, 0x707, 0x077, 0x777, 0x005, 0x505, 0x055, 0x555, 0x003, 0x303,
                                    0x033, 0x333, 0x006, 0x606, 0x066, 0x666, 0x004, 0x404, 0x044, 0x444};
    const std::vector<Logged> writes = events_of(raster_palette);
    ASSERT_GE(writes.size(), 20u);
    const picture::Surface s(g_headless_surface);
    for (int i = 0; i < 20; ++i) {
        const int line = 70 + i;
        SCOPED_TRACE(testing::Message() << "line " << line);
        EXPECT_EQ(writes[i].t, at(line, 72));
        // Position 72 is pair 16 of the line's left border; until then the
        // line shows the colour the line before set.
        const std::uint16_t before = st_rgb565(i == 0 ? 0x000 : bars[i - 1]);
        const std::uint16_t after = st_rgb565(bars[i]);
        for (int pair = 0; pair < 40; ++pair)
            ASSERT_EQ(s.pixel(line - 21, pair), pair < 16 ? before : after) << "pair " << pair;
        for (int pair = 360; pair < 400; ++pair)
            ASSERT_EQ(s.pixel(line - 21, pair), after) << "pair " << pair;
    }
}

TEST(PicturePrograms, TheSteLineOffsetCountsFromTheLineEndAndTheCounterFromItsCycle)
{
    struct Case {
        const char* machine;
        std::int32_t flags;
        std::int64_t bytes_after_offset; // a line from line 121 on
        bool moved;                      // line 150 from the counter's new address
    };
    const Case cases[] = {
        {"an STE", 1, 128, true},
        {"a plain ST, which has neither", 0, 160, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        RomRunOptions options;
        options.machine = c.flags;
        RomRun run(program(3, {120, 0}, {29, 18}), options);
        run.frames(frames);
        const std::vector<Logged> offsets = events_of(raster_line_offset);
        ASSERT_EQ(offsets.size(), 2u) << "logged on an ST too";
        EXPECT_EQ(offsets[1].t / 512, 120);
        EXPECT_EQ(offsets[1].kind >> 16, 0xF0u);
        const std::vector<Logged> counter = events_of(raster_video_counter);
        ASSERT_EQ(counter.size(), c.moved ? 1u : 0u);
        if (c.moved) {
            EXPECT_EQ(counter[0].t, at(150, 20));
            EXPECT_EQ(counter[0].value, 0x030000u);
        }

        const picture::Surface s(g_headless_surface);
        std::int64_t start = 0;
        for (int line = 63; line < 160; ++line) {
            if (line == 150 && c.moved)
                start = 0x8000 * 2; // the second screen, whose words hold $8000 plus their index
            ASSERT_EQ(s.word_shown(line - 21, 40), start / 2) << "line " << line;
            start += line >= 120 ? c.bytes_after_offset : 160;
        }
    }
}

} // namespace
