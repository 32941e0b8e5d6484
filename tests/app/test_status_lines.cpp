// The status lines drawn over the picture, and the profiling timers whose
// averages one of them shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../machine/rom_run.h"
#include "app/osd.h"
#include "app/profile.h"
#include "app/settings.h"
#include "host/headless/headless.h"

namespace {

// Any value other than white would do; a pixel that still holds it counts as not drawn on.
constexpr std::uint16_t background = 0x1234;
constexpr std::uint16_t white = 0xFFFF;
constexpr int width = 800;
// Eight status lines of 16 host lines each, 128 rows in all.
constexpr int lines = 8 * 16;

// A surface just tall enough for the eight lines, one host line per row,
// filled with a colour that the drawing must leave where it puts no dot; the
// status table empty and the clock held.
class StatusLines : public ::testing::Test {
protected:
    // The status table is global, so it is emptied before each test and again afterwards; a line
    // left in it would shift the slots given out next.
    StatusLines() : surface(width * lines, background)
    {
        headless_reset();
        g_headless_clock_ms = 1000;
        std::memset(g_osd_lines, 0, sizeof g_osd_lines);
    }
    ~StatusLines() override
    {
        std::memset(g_osd_lines, 0, sizeof g_osd_lines);
        headless_reset();
    }

    // The second argument is the distance between rows in pixels, not in bytes.
    void draw() { osd_draw_all(surface.data(), width); }
    // Nothing checks the bounds: x = 800 reads the first pixel of the next row, just where a line
    // drawn too long would end up.
    std::uint16_t at(int x, int y) const { return surface[y * width + x]; }

    // The white columns of one host line within the cell at x.
    std::vector<int> white_in_cell(int cell_x, int y) const
    {
        // The columns are counted from the cell's own left edge, 0 to 15, so cells at different
        // places can be compared directly.
        std::vector<int> columns;
        for (int x = cell_x; x < cell_x + 16; ++x)
            if (at(x, y) == white)
                columns.push_back(x - cell_x);
        return columns;
    }

    // The right and bottom edges are not part of the rectangle, so neighbouring areas can share a
    // border value.
    bool untouched(int x0, int y0, int x1, int y1) const
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (at(x, y) != background)
                    return false;
        return true;
    }

    std::vector<std::uint16_t> surface;
};

TEST_F(StatusLines, EachCharacterIsItsGlyphWithDoubledDotsOnEverySecondLine)
{
    const char text[] = "Drive A: 1/2 |";
    osd_add(text, -1, 0);
    draw();
    // The expected dots are worked out from the font table itself; this proves their placing, and
    // the slash and bar checks further down prove their shape.
    for (int i = 0; text[i]; ++i) {
        SCOPED_TRACE(std::string("character '") + text[i] + "'");
        // Cells are 16 pixels wide and start at pixel 16: the 'A' at index 6 begins at 16 + 96 =
        // 112.
        const int x = 16 + 16 * i;
        for (int r = 0; r < 8; ++r) {
            std::vector<int> expected;
            // The font begins at the space, code 32, and the highest bit is the leftmost dot. Each
            // dot covers two columns: a row byte of 0x18 has dots 3 and 4 and so gives columns 6,
            // 7, 8 and 9.
            for (int dot = 0; dot < 8; ++dot)
                if (g_osd_font[text[i] - 32][r] & (0x80 >> dot))
                    expected.insert(expected.end(), {2 * dot, 2 * dot + 1});
            EXPECT_EQ(white_in_cell(x, 2 * r), expected) << "glyph row " << r;
            EXPECT_TRUE(untouched(x, 2 * r + 1, x + 16, 2 * r + 2)) << "the odd line under glyph row " << r;
        }
    }
    EXPECT_TRUE(untouched(0, 0, 16, lines)) << "the first cell starts at pixel 16";
    EXPECT_TRUE(untouched(0, 16, width, lines)) << "one line in slot 0 stays above host line 16";

    // What the glyphs look like, not only where they go: the slash rises to
    // the right, the bar runs over all eight rows.
    const int slash = 16 + 16 * 10, bar = 16 + 16 * 13;
    // Both rows must hold dots, since front() of an empty vector is undefined.
    ASSERT_FALSE(white_in_cell(slash, 0).empty());
    ASSERT_FALSE(white_in_cell(slash, 12).empty());
    EXPECT_GT(white_in_cell(slash, 0).front(), white_in_cell(slash, 12).front());
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(white_in_cell(bar, 2 * r), white_in_cell(bar, 0)) << "bar row " << r;
    // Without this, a bar with no dots at all would pass the loop above, as its empty rows would
    // be equal too.
    EXPECT_FALSE(white_in_cell(bar, 14).empty());
}

TEST_F(StatusLines, LineSStartsAtHostLine16S)
{
    // The empty text in slot 5 still takes its slot, so the lines after it do not move up.
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ(osd_add(slot == 5 ? "" : "|", -1, 0), slot);
    draw();
    for (int slot = 0; slot < 8; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        if (slot == 5) {
            EXPECT_TRUE(untouched(0, 80, width, 96)) << "an empty text draws nothing";
            continue;
        }
        // The bar has dots in all eight glyph rows, so exactly the odd host lines of the slot are
        // empty.
        for (int y = 16 * slot; y < 16 * slot + 16; ++y)
            EXPECT_EQ(white_in_cell(16, y).empty(), y % 2 == 1) << "host line " << y;
    }
}

TEST_F(StatusLines, ALineIsCutAt49CharactersAndItsTextAt138)
{
    // 200 characters exceed both limits: what can be stored and what fits across the picture.
    const std::string long_text(200, '|');
    const std::int32_t slot = osd_add(long_text.c_str(), -1, 0);
    EXPECT_EQ(std::strlen(g_osd_lines[slot].text), 138u);
    // Replacing a text must obey the same limit as adding one, or it would write past the entry's
    // text.
    osd_set_text(slot, (long_text + "x").c_str());
    EXPECT_EQ(std::strlen(g_osd_lines[slot].text), 138u);
    draw();
    // Index 48 begins at 16 + 768 = 784 and ends at 800, the full width. A 50th character would
    // start at 800, which in memory is column 0 of the next row; hence the check of the left
    // margin.
    EXPECT_FALSE(white_in_cell(16 + 16 * 48, 0).empty()) << "the 49th character";
    EXPECT_TRUE(untouched(0, 0, 16, lines)) << "nothing beyond the picture's right edge, which is the next line's left";
}

TEST_F(StatusLines, CharactersWithoutAGlyphDrawNothingButTakeTheirCell)
{
    // 0x7F lies just past the last glyph and 0x1F just before the first, while 0x80 is negative
    // where char is signed. The three take the cells from 16 to 63, so the bar lands at 64.
    osd_add("\x7F\x80\x1F|", -1, 0);
    draw();
    EXPECT_TRUE(untouched(16, 0, 64, 16));
    EXPECT_FALSE(white_in_cell(64, 0).empty());
}

// The time is tested when a frame is drawn, and the line is drawn in that same frame before it
// goes. Even a line that is long overdue is therefore seen once.
TEST_F(StatusLines, ALineGoesAtTheFirstFrameDrawnAfterItsTime)
{
    struct Case {
        const char* shows;
        std::int64_t added_at;
        std::int32_t duration;
        std::int64_t drawn_at;
        bool drawn, still_active;
    };
    // A line added at 1000 for 2000 ms ends at 3000. In the wrap cases 0xFFFFFF00 + 0x200 is 0x100
    // in 32 bits: at 0xFFFFFFF0 there are still 0x110 ms to go, though the clock reads higher than
    // the end.
    const Case cases[] = {
        {"before its time", 1000, 2000, 2999, true, true},
        {"at its time it is drawn once more, then goes", 1000, 2000, 3000, true, false},
        {"long after its time", 1000, 2000, 90000, true, false},
        {"a duration of 0 lasts one frame", 1000, 0, 1000, true, false},
        {"a negative duration stays", 1000, -5, 0x7FFFFFFF, true, true},
        {"across the clock's wrap, before its time", 0xFFFFFF00, 0x200, 0xFFFFFFF0, true, true},
        {"across the clock's wrap, at its time", 0xFFFFFF00, 0x200, 0x100, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // An empty table makes the new line take slot 0, the one whose first row is looked at
        // below.
        std::memset(g_osd_lines, 0, sizeof g_osd_lines);
        // Drawing puts down dots but clears nothing, so white pixels of the case before would
        // count as drawn.
        std::fill(surface.begin(), surface.end(), background);
        // The clock has to be set before osd_add, which counts the duration from it, and is then
        // moved on to the time of the frame.
        g_headless_clock_ms = c.added_at;
        const std::int32_t slot = osd_add("|", c.duration, 0);
        g_headless_clock_ms = c.drawn_at;
        draw();
        EXPECT_EQ(!white_in_cell(16, 0).empty(), c.drawn);
        EXPECT_EQ(g_osd_lines[slot].active, c.still_active);
    }
}

TEST_F(StatusLines, ABlinkingLineIsHiddenWhileBit7OfTheClockIsSet)
{
    struct Case {
        const char* shows;
        std::int32_t blink;
        std::int64_t now;
        bool drawn;
    };
    // Bit 7 has the value 0x80 and changes every 128 ms: 0x107F has it clear and 0x1080 has it
    // set. Only a blink value of 1 hides the line; 0 and 2 show it at the same moment.
    const Case cases[] = {
        {"blink 1 at the start of its 256 ms", 1, 0x1000, true},
        {"blink 1 at 127 ms", 1, 0x107F, true},
        {"blink 1 at 128 ms", 1, 0x1080, false},
        {"blink 1 at 255 ms", 1, 0x10FF, false},
        {"blink 0", 0, 0x1080, true},
        {"blink 2, which does not blink", 2, 0x1080, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        std::memset(g_osd_lines, 0, sizeof g_osd_lines);
        std::fill(surface.begin(), surface.end(), background);
        // The negative duration keeps the line from expiring, so a missing bar can only come from
        // blinking.
        osd_add("|", -1, c.blink);
        g_headless_clock_ms = c.now;
        draw();
        EXPECT_EQ(!white_in_cell(16, 0).empty(), c.drawn);
        EXPECT_EQ(g_osd_lines[0].active, 1) << "a hidden line stays";
    }
}

TEST_F(StatusLines, ANinthLineTakesOverSlot0)
{
    // All eight slots are filled with lines that never expire, so none is free for the ninth.
    for (int i = 0; i < 8; ++i)
        osd_add("x", -1, 0);
    EXPECT_EQ(osd_add("ninth", 500, 1), 0);
    EXPECT_STREQ(g_osd_lines[0].text, "ninth");
    EXPECT_EQ(g_osd_lines[0].blink, 1);
    EXPECT_TRUE(g_osd_lines[0].expires);
    // With a free slot in the table, the next line goes there and slot 0 is not taken over again.
    osd_remove(3);
    EXPECT_EQ(osd_add("reuses a freed slot", -1, 0), 3);

    // Removing a line leaves its old text in the table; the unchanged "x" shows that setting a
    // text on an inactive slot does nothing.
    osd_remove(4);
    osd_set_text(4, "a freed line keeps no text");
    EXPECT_STREQ(g_osd_lines[4].text, "x");
    // The values just outside the table at both ends, and one far beyond it.
    for (const std::int32_t slot : {-1, 8, 1 << 30}) {
        osd_set_text(slot, "ignored");
        osd_remove(slot);
    }
    // Slot 7 is the neighbour of the invalid 8 and has to come through these calls untouched.
    EXPECT_EQ(g_osd_lines[7].active, 1);
}

// The stopwatches count the processor's ticks.
class Profiling : public ::testing::Test {
protected:
    Profiling()
    {
        headless_reset();
        // Each test starts with a timer that has no count, no sum and no average.
        timer = ProfileTimer{};
    }
    ~Profiling() override { headless_reset(); }
    ProfileTimer timer;
};

// The counter's rate comes from the frames' own spans: the calibration does
// not wait, each average measures the rate so far, and once a second has
// passed since the calibration the rate is kept.
TEST_F(Profiling, TheAverageOf50SpansIsTheirMeanLengthInMillisecondsFromTheFirst)
{
    // Runs 50 start and stop pairs, enough for one new average. It relies on the count being 0 on
    // entry: after 49 spans the old average must still stand, and the 50th replaces it and resets
    // count and sum for the next batch.
    const auto fifty_spans_of = [this](std::chrono::milliseconds length) {
        const float previous_average = timer.average_ms;
        for (int i = 0; i < 50; ++i) {
            prof_start(timer);
            std::this_thread::sleep_for(length);
            prof_stop(timer);
            if (i == 48) {
                EXPECT_EQ(timer.count, 49);
                EXPECT_EQ(timer.average_ms, previous_average) << "before 50 spans";
            }
        }
        EXPECT_EQ(timer.count, 0);
        EXPECT_EQ(timer.accumulated, 0.0f);
    };
    // Taken before the calibration so that the wait until 1100 ms further down ends more than a
    // second after it, with 100 ms to spare for the call itself.
    const auto start = std::chrono::steady_clock::now();
    prof_calibrate();
    ASSERT_EQ(timer.average_ms, 0.0f) << "0 until 50 spans were measured";
    fifty_spans_of(std::chrono::milliseconds(2));
    // A sleep lasts at least as long as asked, which gives a firm lower bound less a little for
    // the measured rate. The upper bound is wide, since a busy host may wake the thread late.
    EXPECT_GE(timer.average_ms, 1.9f) << "every span slept 2 ms";
    EXPECT_LT(timer.average_ms, 100.0f);

    std::this_thread::sleep_until(start + std::chrono::milliseconds(1100));
    // This batch ends after the first second has passed, so it settles the rate that the later
    // batches must leave as it is.
    fifty_spans_of(std::chrono::milliseconds(3));
    const std::int32_t rate = g_tsc_ticks_per_ms;
    // Ticks per millisecond: 100,000 of them are 100 million a second.
    EXPECT_GT(rate, 100'000) << "a counter of at least 100 MHz";
    EXPECT_LT(rate, 100'000'000);
    EXPECT_GE(timer.average_ms, 2.9f) << "every span slept 3 ms";
    EXPECT_LT(timer.average_ms, 100.0f);

    fifty_spans_of(std::chrono::milliseconds(1));
    EXPECT_EQ(g_tsc_ticks_per_ms, rate) << "the rate of the first second stays";
    // Calibrating again must not start a new measurement; the next batch would otherwise change
    // the rate.
    prof_calibrate();
    fifty_spans_of(std::chrono::milliseconds(1));
    EXPECT_EQ(g_tsc_ticks_per_ms, rate) << "a second start-up keeps the figure";
}

TEST_F(Profiling, AStopWithoutAStartMeasuresNothing)
{
    prof_stop(timer);
    EXPECT_EQ(timer.count, 0);
    // A stop uses up the start before it, so one start followed by two stops counts as one span.
    prof_start(timer);
    prof_stop(timer);
    prof_stop(timer);
    EXPECT_EQ(timer.count, 1) << "the second stop had no start";
}

// The frame driver draws the lines while "bProfile" is set, the profiling
// line among them.
TEST(ProfilingLine, AppearsOverThePictureWhileProfileIsSet)
{
    // A ROM at $FC0000 that branches to itself: the frames pass.
    const std::uint8_t rom[] = {0x00, 0x00, 0x80, 0x00, 0x00, 0xFC, 0x00, 0x10, 0x00, 0xFC, 0x00, 0x00,
                                0x00, 0x00, 0x00, 0x00, 0x60, 0xFE};
    // The clear setting is run as well, to show that the line is missing without it and that the
    // picture itself holds no white.
    for (const bool profile : {false, true}) {
        SCOPED_TRACE(profile ? "bProfile set" : "bProfile clear");
        std::memset(g_osd_lines, 0, sizeof g_osd_lines);
        RomRun run(rom);
        bProfile = profile;
        // An average needs 50 spans, so one frame more than that is run.
        run.frames(51);
        // The setting is global and is put back before the checks, so it does not stay on for
        // later tests.
        bProfile = 0;
        const auto white_at = [](int x, int y) { return g_headless_surface[y * 800 + x] == white; };
        bool line_1 = false, elsewhere = false;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                (y >= 16 && y < 32 ? line_1 : elsewhere) |= white_at(x, y);
        EXPECT_EQ(line_1, profile) << "the profiling line is status line 1";
        EXPECT_FALSE(elsewhere);
        if (profile) {
            EXPECT_EQ(std::string(g_osd_lines[1].text, 2), "T:");
            EXPECT_GT(g_profile_timer_total.average_ms, 0.0f) << "50 frames were measured";
        }
    }
}

} // namespace
