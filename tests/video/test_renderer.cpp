// The renderer on frames made by hand: a screen copy whose words spell
// their own offsets, raster events at chosen cycles, and the 800 x 600
// surface read back pixel by pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/settings.h"
#include "app/shell_memory.h"
#include "machine/config.h"
#include "machine/memory.h"
#include "machine/shifter.h"
#include "machine/video.h"
#include "tests/video/picture_probe.h"

namespace {

using picture::width;
// 800 host pixels of two bytes each, so 1,600 bytes from one host line to the next.
constexpr std::int32_t pitch = width * 2; // bytes per host line
// A 50 Hz line lasts 512 cycles, so at(100, 80) is 100 * 512 + 80 = 51,280 cycles into the frame.
constexpr std::int32_t at(std::int32_t line, std::int32_t position) { return line * 512 + position; }
// Swaps the two bytes of a 16-bit ST word, giving the form that palette events carry and that
// indexes the colour table: $0700 becomes $0007 and $0777 becomes $7707. Bits above 15 must be
// clear, as they would be shifted into the result.
constexpr std::uint32_t host_order(std::uint32_t st_word) { return (st_word & 0xFF) << 8 | st_word >> 8; }

using picture::palette_colour;
using picture::st_rgb565;

// A raster event at an absolute cycle time of the frame.
struct At {
    std::int32_t t;
    std::uint32_t kind;
    // Defaults to 0, so that an event with no operand can be written with its time and kind alone.
    std::uint32_t value = 0;
};
// The entry goes into the kind as a byte offset, two bytes a colour, so entry 1 adds 2. The
// palette-change test gets the entry back by halving the kind's low 16 bits.
At palette(std::int32_t t, int entry, std::uint32_t st_word)
{
    return {t, raster_palette + 2u * entry, host_order(st_word)};
}

// The renderer works on global state: the memory block, the screen copy, the shifter and the
// machine configuration. SetUp puts all of it in a known state, a test then changes what it needs
// and calls render, and the result is read from `surface`. Within one test the palette, resolution
// and shifter carry over from one render to the next, so each case must set again whatever it
// depends on.
class Renderer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell_allocate_memory());
        std::memset(g_memory_block, 0, sizeof *g_memory_block);
        video_init();
        g_machine_config.machine = 0;
        g_machine_config.texture = 0;
        g_machine_config.render_mode = 0;
        // Taken before the reset below, so that TearDown can put back the shifter state the test
        // found.
        saved_ = g_shifter;
        g_shifter = ::Shifter{};
        // A cleared sync register would mean 60 Hz.
        g_shifter.regs[0x0A] = 2; // 50 Hz
        // With the copy based at address 0, an offset into the copy is also the ST address it
        // stands for.
        g_screen_shadow_base = 0;
        spell_offsets();
        // $5555 marks host pixels nobody has drawn. The tests' colours cannot equal it, because
        // st_rgb565 leaves bit 0 clear.
        surface.assign(width * 600, 0x5555);
    }

    void TearDown() override
    {
        g_machine_config.machine = 0;
        g_machine_config.render_mode = 0;
        g_machine_config.texture = 0;
        g_shifter = saved_;
        shell_free_memory();
    }

    // Every word of the screen copy holds its own word index (0-$7FFF);
    // live RAM's words hold $8000 plus theirs (modulo $8000).
    static void spell_offsets()
    {
        // Word i lies at byte 2i, so a spelled value times two is the byte offset it was read
        // from.
        for (std::uint32_t i = 0; i < screen_shadow_size / 2; ++i) {
            const std::uint16_t w = static_cast<std::uint16_t>(i);
            std::memcpy(g_screen_shadow + 2 * i, &w, 2);
        }
        // The set top bit tells a word read from live RAM from one read from the copy, whose
        // values stop at $7FFF.
        for (std::uint32_t i = 0; i < memory_ram_size / 2; ++i)
            g_memory_block->ram[i] = static_cast<std::uint16_t>(0x8000 | (i & 0x7FFF));
    }

    // Every word of the screen copy the same.
    static void fill_screen(std::initializer_list<std::uint16_t> words)
    {
        // The words are repeated in turn over the whole copy, so a list of four makes each
        // 16-pixel low-resolution group alike: {$FFFF, 0, 0, 0} sets plane 0 alone and shows
        // colour 1 everywhere. The list must not be empty, since its size is the divisor.
        for (std::uint32_t i = 0; i < screen_shadow_size / 2; ++i) {
            const std::uint16_t w = words.begin()[i % words.size()];
            std::memcpy(g_screen_shadow + 2 * i, &w, 2);
        }
    }

    // The sixteen colours set before the first drawn line.
    static std::vector<At> with_palette(std::vector<At> events)
    {
        // The palette goes in first, all at cycle 0, because render needs its events in time
        // order. A test's own event at cycle 0 therefore follows the colours.
        std::vector<At> all;
        for (int i = 0; i < 16; ++i)
            all.push_back(palette(0, i, palette_colour(i)));
        all.insert(all.end(), events.begin(), events.end());
        return all;
    }

    // Turns absolute times into the log's distances from the event before: times 0, 0 and 15,560
    // become 0, 0 and 15,560, and a following 15,600 becomes 40. Times must not go backwards, or a
    // distance would be negative.
    void render(const std::vector<At>& events)
    {
        RasterEvent* e = g_raster_events;
        std::int32_t time = 0;
        for (const At& a : events) {
            *e++ = {a.t - time, a.kind, a.value};
            time = a.t;
        }
        // Only the distance of the closing entry is set. The cursor is left on that entry, just
        // behind the last real event.
        e->delta = raster_event_end;
        g_shifter.raster_event_cursor = e;
        video_render_frame(surface.data(), g_screen_shadow, pitch);
    }

    // The probe holds a reference to the surface, so making one for each pixel copies no pixels.
    std::uint16_t pixel(int row, int pair, int half = 0) const
    {
        return picture::Surface(surface).pixel(row, pair, half);
    }
    std::int64_t word_shown(int row, int pair) const { return picture::Surface(surface).word_shown(row, pair); }

    std::vector<std::uint16_t> surface;

private:
    ::Shifter saved_;
};

TEST_F(Renderer, TheColourTableTurnsStAndSteColourWordsIntoRgb565)
{
    struct Case {
        const char* colour;
        std::uint32_t st_word;
        std::uint16_t rgb565;
    };
    // The expected values put a 16-step level n at n << 12 for red, n << 7 for green and n << 1
    // for blue. Each ST digit's low three bits are the upper bits of the level and its bit 3 the
    // lowest: $888 is level 1 throughout, giving $1000 + $80 + $2 = $1082, while $111 is level 2,
    // giving $2104.
    const Case cases[] = {
        {"black", 0x000, 0x0000},
        {"ST white", 0x777, 0xE71C},
        {"ST red", 0x700, 0xE000},
        {"ST green", 0x070, 0x0700},
        {"ST blue", 0x007, 0x001C},
        {"STE red at level 15", 0xF00, 0xF000},
        {"STE green at level 15", 0x0F0, 0x0780},
        {"STE blue at level 15", 0x00F, 0x001E},
        {"the STE's fourth bit is the least significant", 0x888, 0x1082},
        {"level 1 is the second step", 0x111, 0x2104},
        {"bits 12-15 do not count", 0xF777, 0xE71C},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g_colour_table[host_order(c.st_word)], c.rgb565) << c.colour;
}

TEST_F(Renderer, APaletteChangeShowsWhereItsCycleFallsOnTheLine)
{
    constexpr std::uint32_t blue = 0x007, red = 0x700, green = 0x070;
    struct Case {
        const char* behaviour;
        std::vector<At> changes; // to red, then green
        int row;                 // the drawn line of the change
        int first_red, first_green; // the first changed pairs (green -1: none)
    };
    const Case cases[] = {
        {"colour 0 changes at its exact pair in the top border", {palette(at(30, 200), 0, red)}, 9, 144, -1},
        {"and in the left border of a displayed line", {palette(at(100, 80), 0, red)}, 79, 24, -1},
        {"and in the right border", {palette(at(100, 430), 0, red)}, 79, 374, -1},
        {"a change between two groups shows from the second pixel of the next", {palette(at(100, 176), 1, red)},
         79, 121, -1},
        {"one inside a group from the second pixel of the next four", {palette(at(100, 182), 1, red)}, 79, 125, -1},
        {"a second change within four pixels waits for the next four",
         {palette(at(100, 182), 1, red), palette(at(100, 183), 1, green)}, 79, 125, 129},
    };
    fill_screen({0xFFFF, 0, 0, 0}); // colour 1 everywhere
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // Both colours are set again for each case, since the palette still holds what the case
        // before changed.
        std::vector<At> events = {palette(0, 0, 0x000), palette(0, 1, blue)};
        events.insert(events.end(), c.changes.begin(), c.changes.end());
        render(events);
        // With both borders closed, the 200 displayed lines are rows 42 to 241.
        const bool display_row = c.row >= 42 && c.row < 242;
        const int entry = (c.changes[0].kind & 0xFFFF) / 2;
        const std::uint16_t old_colour = st_rgb565(entry == 0 ? 0x000 : blue);
        for (int pair = 0; pair < 400; ++pair) {
            // The colour index this pair shows: 1 inside the display, 0 in the border. Pairs that
            // show the entry which did not change are skipped.
            const int shown = display_row && pair >= 40 && pair < 360 ? 1 : 0;
            if (shown != entry)
                continue;
            const std::uint16_t expected = c.first_green >= 0 && pair >= c.first_green ? st_rgb565(green)
                                           : pair >= c.first_red                    ? st_rgb565(red)
                                                                                    : old_colour;
            ASSERT_EQ(pixel(c.row, pair), expected) << "pair " << pair;
            // The row above must still have the old colour, which catches a change applied a line
            // too early.
            ASSERT_EQ(pixel(c.row - 1, pair), old_colour) << "the line above, pair " << pair;
        }
    }
}

TEST_F(Renderer, OpenBordersTradeBorderLinesForDisplayedOnes)
{
    struct Case {
        const char* borders;
        int top, bottom;
        int first_row, rows;
    };
    // Opening the top adds 29 displayed lines (42 - 13) and opening the bottom adds 43. Even with
    // both open the display ends at row 284, leaving the last 15 rows as border.
    const Case cases[] = {
        {"both closed", 0, 0, 42, 200},
        {"the top open", 1, 0, 13, 229},
        {"the bottom open", 0, 1, 42, 243},
        {"both open", 1, 1, 13, 272},
    };
    fill_screen({0xFFFF, 0, 0, 0});
    for (const Case& c : cases) {
        g_shifter.top_border_open = c.top;
        g_shifter.bottom_border_open = c.bottom;
        render(with_palette({}));
        int first = -1, rows = 0;
        for (int row = 0; row < 300; ++row) {
            // Pair 200 is in the middle of the display, where the filled screen shows colour 1; a
            // border row shows colour 0 there.
            if (pixel(row, 200) == st_rgb565(palette_colour(1))) {
                if (first < 0)
                    first = row;
                ++rows;
            }
        }
        EXPECT_EQ(first, c.first_row) << c.borders;
        EXPECT_EQ(rows, c.rows) << c.borders;
        EXPECT_EQ(pixel(299, 200), 0) << c.borders << ": the last line is border";
    }
}

TEST_F(Renderer, AFrameCountsAsFiftyHertzWhenItsSyncModeKeptItsFiftyHertzBit)
{
    struct Frame {
        const char* frame;
        std::uint8_t sync_at_end;
        // The expected frame_is_50hz, or -1 where it is not checked.
        std::int32_t flag;
    };
    // The frames form one sequence and their order matters. The expected flag moves only when two
    // frames running end with the same 50 Hz bit: after 2, 2 it is 2, a following 0 leaves it, and
    // the second 0 in a row clears it.
    const Frame frames[] = {
        {"a frame that ends at 50 Hz", 2, -1},
        {"a 50 Hz frame", 2, 2},
        {"one that went to 60 Hz keeps the flag", 0, 2},
        {"a 60 Hz frame", 0, 0},
        {"value 1 is 60 Hz", 1, 0},
        {"one that went to 50 Hz keeps the flag", 2, 0},
        {"a 50 Hz frame again", 2, 2},
    };
    for (const Frame& f : frames) {
        g_shifter.regs[0x0A] = f.sync_at_end;
        render({});
        if (f.flag >= 0) {
            EXPECT_EQ(g_shifter.frame_is_50hz, f.flag) << f.frame;
        }
    }
}

TEST_F(Renderer, DisplayLinesReadTheScreenOneLineAfterAnother)
{
    struct Case {
        const char* behaviour;
        std::int32_t machine;
        std::uint32_t line_offset;
        std::int64_t bytes_per_line;
    };
    // The offset is a signed byte counted in words: $F0 is -16 words or -32 bytes, so a line
    // advances 160 - 32 = 128 bytes.
    const Case cases[] = {
        {"a plain line reads 160 bytes", 0, 0, 160},
        {"an STE line offset of $F0 is -16 words", 1, 0xF0, 128},
        {"and $10 is 16", 1, 0x10, 192},
        {"a plain ST has no line offset", 0, 0xF0, 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        g_machine_config.machine = c.machine;
        // The offset travels in the upper half of the kind, above the event's own number.
        render(with_palette({{0, raster_line_offset | c.line_offset << 16}}));
        for (const int k : {0, 1, 2, 50, 199}) {
            EXPECT_EQ(word_shown(42 + k, 40), k * c.bytes_per_line / 2) << "display line " << k;
            EXPECT_EQ(word_shown(42 + k, 56), (k * c.bytes_per_line + 8) / 2) << "its second group";
        }
    }
}

TEST_F(Renderer, AnSteCounterWriteMovesTheRestOfTheFrameToLiveMemory)
{
    g_machine_config.machine = 1;
    // The frame was copied from $010000; the counter write then moved the
    // frame to $038000, and a screen write at $010100 follows it.
    g_screen_shadow_base = 0x010000;
    g_shifter.video_frame_base = 0x038000;
    render(with_palette({{at(150, 0), raster_video_counter, 0x038000},
                         {at(200, 100), raster_screen_word | 0xBEEFu << 16, 0x010100}}));
    EXPECT_EQ(word_shown(42 + 86, 40), 86 * 160 / 2) << "line 149 is still read from the copy";
    // $038000 / 2 is $1C000, whose low 15 bits are $4000, so live RAM spells $C000 here.
    EXPECT_EQ(word_shown(42 + 87, 40), 0x8000 | (0x038000 / 2 & 0x7FFF)) << "line 150 from the new start";
    EXPECT_EQ(word_shown(42 + 88, 40), 0x8000 | ((0x038000 + 160) / 2 & 0x7FFF));
    std::uint16_t written = 0, elsewhere = 0;
    std::memcpy(&written, g_screen_shadow + 0x100, 2);
    // Where the write would have landed had it been placed from the new start: $010100 - $038000
    // is $8100 modulo 64 KB. It must still hold its own index.
    std::memcpy(&elsewhere, g_screen_shadow + 0x8100, 2);
    EXPECT_EQ(written, 0xBEEF) << "screen writes after it go into the copy, where the frame started";
    EXPECT_EQ(elsewhere, 0x8100 / 2);
    g_shifter.video_frame_base = 0;
}

TEST_F(Renderer, ResolutionModeThreeDrawsMediumAndTwoDrawsLow)
{
    // Medium resolution: planes 0 and 1 of pixels 0-15, then of 16-31.
    const std::uint16_t planes[4] = {0xF0F0, 0xCCCC, 0x0F0F, 0x3333};
    fill_screen({planes[0], planes[1], planes[2], planes[3]});
    // Medium resolution takes 32 pixels of one host pixel each from four words, using two planes
    // for each half. Low resolution takes 16 pixels of two host pixels each, using all four. The
    // patterns tell them apart: host pixel 8 is index 3 in medium and index 6 in low.
    const auto medium_index = [&](int k) {
        const int base = k < 16 ? 0 : 2;
        const int bit = 15 - (k & 15);
        return ((planes[base] >> bit) & 1) | ((planes[base + 1] >> bit) & 1) << 1;
    };
    const auto low_index = [&](int k) {
        int index = 0;
        for (int p = 0; p < 4; ++p)
            index |= ((planes[p] >> (15 - k)) & 1) << p;
        return index;
    };
    for (const std::uint32_t mode : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "resolution " << mode);
        render(with_palette({{0, raster_shift_mode, mode}}));
        const bool medium = mode & 1;
        for (int k = 0; k < 32; ++k) {
            const int index = medium ? medium_index(k) : low_index(k / 2);
            ASSERT_EQ(pixel(100, 40 + k / 2, k & 1), st_rgb565(palette_colour(index))) << "host pixel " << k;
        }
    }
}

TEST_F(Renderer, TheLineOutputsFillTheSecondHostLineOfEachLine)
{
    enum class Second { copy, half_bright, untouched };
    struct Case {
        const char* output;
        std::int32_t mode, texture;
        Second second;
    };
    const Case cases[] = {
        {"normal", 0, 0, Second::copy},
        {"an unknown mode draws as normal", 7, 0, Second::copy},
        {"blend", 3, 0, Second::half_bright},
        {"half", 1, 0, Second::untouched},
        {"interlace", 2, 0, Second::untouched},
        {"the texture path", 0, 1, Second::untouched},
    };
    fill_screen({0x1234, 0x5678, 0x9ABC, 0xDEF0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        g_machine_config.render_mode = c.mode;
        g_machine_config.texture = c.texture;
        // Marked afresh for each case, or an untouched second line would still show the previous
        // output's pixels.
        surface.assign(surface.size(), 0x5555);
        // Colour 0 turns white at pair 44 of row 9, so that row's border holds two colours and row
        // 10's is white throughout.
        render(with_palette({palette(at(30, 100), 0, 0x777)}));
        for (const int row : {0, 9, 10, 100, 299}) {
            for (int x = 0; x < width; ++x) {
                const std::uint16_t first = surface[static_cast<std::size_t>(2 * row) * width + x];
                const std::uint16_t second = surface[static_cast<std::size_t>(2 * row + 1) * width + x];
                // The mask drops the bits that the shift moves from one colour component into the
                // next: $FFFF >> 1 is $7FFF, and masked it is $7BEF.
                const std::uint16_t expected = c.second == Second::copy          ? first
                                               : c.second == Second::half_bright ? (first >> 1) & 0x7BEF
                                                                                 : 0x5555;
                ASSERT_NE(first, 0x5555) << "row " << row << " x " << x;
                ASSERT_EQ(second, expected) << "row " << row << " x " << x;
            }
        }
    }
}

TEST_F(Renderer, AFrameWithoutEventsKeepsThePaletteAndModeOfTheFrameBefore)
{
    fill_screen({0x1234, 0x5678, 0x9ABC, 0xDEF0});
    render(with_palette({{0, raster_shift_mode, 1}}));
    const std::vector<std::uint16_t> first = surface;
    // Cleared so that a match can come only from the second render.
    surface.assign(surface.size(), 0);
    render({});
    EXPECT_EQ(surface, first);

    // The last instruction of a frame can end past its last cycle: what it
    // wrote still reaches the palette, for the frames after.
    fill_screen({0xFFFF, 0, 0, 0});
    // A frame is 313 * 512 = 160,256 cycles, so this change comes 40 cycles after its end.
    render({palette(160256 + 40, 1, 0x700)});
    render({});
    // Medium resolution is still in force, so colour 1 fills just the first half of each group.
    // Pair 200 is 160 pairs into the display and so starts a group.
    EXPECT_EQ(pixel(100, 200), st_rgb565(0x700));
}

TEST_F(Renderer, ReadsStayInsideTheScreenCopyAndTheMemoryBlock)
{
    g_machine_config.machine = 1;
    g_shifter.top_border_open = g_shifter.bottom_border_open = 1;
    // 160 + 254 bytes a line over 272 lines run past the 64 KB copy, which
    // the read pointer wraps.
    render(with_palette({{0, raster_line_offset | 0x7Fu << 16}}));
    for (const int k : {100, 158, 159, 200, 271})
        EXPECT_EQ(word_shown(13 + k, 40), (k * 414 & 0xFFFF) / 2) << "display line " << k;

    // Live memory below the first byte is read as the first bytes.
    render(with_palette({{at(30, 0), raster_video_counter, 0}, {at(30, 4), raster_line_offset | 0x80u << 16}}));
    // Row 13 is the first displayed line with the top border open, and the word at address 0
    // spells $8000. The offset $80 is -128 words, so the next line would start at 160 - 256 = -96
    // and is held at 0.
    EXPECT_EQ(word_shown(13, 40), 0x8000);
    EXPECT_EQ(word_shown(14, 40), 0x8000) << "-96 bytes from the first";

    // A word written at an odd distance from the copy's start keeps inside it.
    render(with_palette({{at(30, 0), raster_screen_word | 0xA1B2u << 16, 0xFFFF}}));
    // The low byte goes into the copy's last byte and the high byte wraps round to its first.
    EXPECT_EQ(g_screen_shadow[0xFFFF], 0xB2);
    EXPECT_EQ(g_screen_shadow[0], 0xA1);
}

TEST_F(Renderer, ALineLongerThan400PairsShowsItsFirst400)
{
    // Three left-border tricks on one line make it 464 pairs long.
    g_machine_config.render_mode = 1; // drawn into the surface, every other host line
    render(with_palette({{at(100, 8), raster_left_border},
                         {at(100, 12), raster_left_border},
                         {at(100, 16), raster_left_border}}));
    const int row = 100 - 21;
    EXPECT_EQ(word_shown(row, 4), (37 * 160 + 24) / 2) << "the groups start three groups on";
    // Host lines lie end to end in the surface, so pixels past the 800th would spill into the
    // second host line. The half output leaves that line alone, so its marks must all survive.
    for (int x = 0; x < width; ++x)
        ASSERT_EQ(surface[static_cast<std::size_t>(2 * row + 1) * width + x], 0x5555) << "x " << x;
    // Each trick adds 26 bytes, making 160 + 3 * 26 = 238. The whole amount counts, including the
    // part that did not fit, so the next line starts at byte 6,158, word 3,079.
    EXPECT_EQ(word_shown(row + 1, 40), (37 * 160 + 238) / 2) << "the next line reads on after it";
}

} // namespace
