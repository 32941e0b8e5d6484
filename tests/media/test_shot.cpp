// The screen capture and the screenshot writers: where a captured pixel
// comes from, the TGA's RLE packets, the GIF's LZW data read back by a
// decoder written from the GIF format, the numbering of the files and a
// "shot" folder that cannot take a file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/headless/headless.h"
#include "media/gif.h"
#include "media/shot.h"
#include "media/snapshot.h"
#include "tests/media/media_folder.h"
#include "tests/media/pictures.h"

namespace {

// The RGB555 pixel that the capture makes of an RGB565 display pixel.
std::uint16_t rgb555(std::uint16_t p) { return static_cast<std::uint16_t>(((p >> 1) & 0x7FE0) | (p & 0x1F)); }

TEST(Capture, ARowComesFromEverySecondDisplayLineAndEverySecondPixel)
{
    headless_reset();
    for (int line = 0; line < headless_height; ++line)
        for (int x = 0; x < headless_width; ++x)
            g_headless_surface[line * headless_width + x] = static_cast<std::uint16_t>(line * 811 + x * 37);
    shot_capture();
    for (int r = 0; r < capture_height; ++r) {
        for (int x = 0; x < capture_width; ++x) {
            const std::uint16_t shown = g_headless_surface[(598 - 2 * r) * headless_width + 2 * x];
            ASSERT_EQ(g_capture_image[r * capture_width + x], rgb555(shown)) << "row " << r << " (bottom-up), x " << x;
            const std::uint16_t top_down = g_capture_rgb444[(299 - r) * capture_width + x];
            ASSERT_EQ(top_down, (shown >> 12) << 8 | (shown >> 7 & 0xF) << 4 | (shown >> 1 & 0xF)) << r << ", " << x;
        }
    }
}

TEST(Capture, ADisplayThatCannotBeReadKeepsThePictureAndAPreviewBringsItsOwnColours)
{
    headless_reset();
    draw_bars(16);
    shot_capture();
    EXPECT_EQ(shot_colour_count(), 16u);
    const std::vector<std::uint16_t> before(g_capture_image, g_capture_image + capture_pixels);

    // Three bars instead of sixteen: a capture that went through in spite of the failure would
    // change both the pixels and the colour count.
    draw_bars(3);
    g_headless_display_fails = true;
    shot_capture();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), g_capture_image)) << "the old picture stays";
    EXPECT_EQ(shot_colour_count(), 16u);

    // The default snapshot's preview replaces the picture at start-up: its
    // colours, not the old picture's, are what a screenshot writes.
    std::memset(g_slot_preview, 0, sizeof g_slot_preview);
    // 0x7C00 is RGB555 with the five red bits set and nothing else. The other pixels stay zero
    // from the memset, which makes two colours.
    g_slot_preview[0] = 0x7C00;
    shot_use_preview();
    EXPECT_EQ(shot_colour_count(), 2u) << "black and the one red pixel";
    EXPECT_EQ(g_capture_palette[1][2], 0xFF) << "red";
}

// A packet's header byte has its top bit set for a run, followed by the one index to repeat, and
// clear for literals, followed by the indices themselves. The low seven bits hold the count less
// one, so a packet covers 1 to 128 pixels.
struct RleCase {
    const char* name;
    std::vector<std::uint8_t> indices;
    std::vector<std::uint8_t> packets;
};

std::vector<std::uint8_t> repeat(std::vector<std::uint8_t> unit, std::size_t times)
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < times; ++i)
        out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

std::vector<std::uint8_t> counting(int first, int last)
{
    std::vector<std::uint8_t> out;
    for (int i = first; i <= last; ++i)
        out.push_back(static_cast<std::uint8_t>(i));
    return out;
}

std::vector<std::uint8_t> join(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(TgaRle, PacketsOfLiteralsAndRuns)
{
    // The sums behind the packets: 120000 pixels are 937 runs of 128 and one of 64, header 0x80 +
    // 63 = 0xBF. 300 is 128 + 128 + 44, the last with 0xAB. 200 is 128 + 71 literals, headers 0x7F
    // and 0x46, and a final index written as a run of one, 0x80.
    const RleCase cases[] = {
        {"a lone index before a run, and one ending the data", {1, 2, 2, 2, 3}, {0x00, 0x01, 0x82, 0x02, 0x80, 0x03}},
        {"an all-black picture is runs of 128 pixels", std::vector<std::uint8_t>(capture_pixels, 0),
         join({repeat({0xFF, 0x00}, 937), {0xBF, 0x00}})},
        {"a run longer than 128 is split", std::vector<std::uint8_t>(300, 5), {0xFF, 5, 0xFF, 5, 0xAB, 5}},
        {"200 different indices: literals of 128 and 71, the last a run of one", counting(0, 199),
         join({{0x7F}, counting(0, 127), {0x46}, counting(128, 198), {0x80, 199}})},
        {"literals between runs", {7, 7, 1, 2, 9, 9, 9, 4, 4}, {0x81, 7, 0x01, 1, 2, 0x82, 9, 0x81, 4}},
    };
    for (const RleCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> out;
        tga_write_rle(out, c.indices);
        EXPECT_EQ(out, c.packets);
    }
}

struct GifCase {
    const char* name;
    std::int32_t width;
    std::int32_t height;
    std::vector<std::uint8_t> indices;
};

// Random indices 0-255: few strings repeat, so the string table fills and
// is cleared again and again.
std::vector<std::uint8_t> noise(std::size_t n)
{
    std::vector<std::uint8_t> out(n);
    std::uint32_t seed = 12345;
    for (auto& b : out) {
        // The seed is fixed and the arithmetic wraps at 32 bits, so a shorter noise is the
        // beginning of a longer one. Bits 16 to 23 are taken because the lowest bits of such a
        // generator repeat after a few steps.
        seed = seed * 1103515245 + 12345;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    return out;
}

// The shortest noise whose last pixel is the one at which the coder clears
// its table.
GifCase clearing_on_the_last_pixel()
{
    const std::vector<std::uint8_t> all = noise(20000);
    std::vector<std::uint8_t> out;
    // Each try codes the first n pixels as a picture one row high. The search goes up from 2 and
    // returns at the first length that fits.
    for (std::int32_t n = 2; n < 20000; ++n) {
        out.clear();
        gif_write(out, n, 1, all.data(), all.data()); // any 768 bytes serve as the colour table
        // The coder's global state is looked at right after gif_write, before another call changes
        // it. An empty current string is the sign that the table was cleared with the last pixel.
        if (g_gif_coder.current[0] == 0)
            return {"the coder clears its table on the last pixel", n, 1, {all.begin(), all.begin() + n}};
    }
    ADD_FAILURE() << "no length clears the table on its last pixel";
    return {"none", 1, 1, {0}};
}

TEST(Gif, TheLzwDataDecodesToThePicture)
{
    std::vector<std::uint8_t> stripes(capture_pixels);
    for (int i = 0; i < capture_pixels; ++i)
        stripes[i] = static_cast<std::uint8_t>((i % capture_width) / 25);
    const GifCase cases[] = {
        {"an all-black picture", capture_width, capture_height, std::vector<std::uint8_t>(capture_pixels, 0)},
        {"sixteen colour bars", capture_width, capture_height, stripes},
        {"noise of 256 colours", capture_width, capture_height, noise(capture_pixels)},
        clearing_on_the_last_pixel(),
    };
    std::vector<std::uint8_t> palette(768);
    for (int i = 0; i < 768; ++i)
        palette[i] = static_cast<std::uint8_t>(i * 7);
    for (const GifCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> file;
        EXPECT_EQ(gif_write(file, c.width, c.height, c.indices.data(), palette.data()), 1);
        const GifPicture picture = gif_decode(file);
        ASSERT_TRUE(picture.error.empty()) << picture.error;
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        EXPECT_EQ(picture.palette, palette);
        EXPECT_EQ(picture.indices.size(), c.indices.size()) << "every pixel once, no pixel more";
        EXPECT_TRUE(picture.indices == c.indices);
        // The last block holds what is left over, so its size is not checked. Writing b + 1 < size
        // instead of subtracting from an unsigned size keeps the loop from running when there are
        // no blocks.
        for (std::size_t b = 0; b + 1 < picture.block_sizes.size(); ++b)
            ASSERT_TRUE(picture.block_sizes[b] == 251 || picture.block_sizes[b] == 252) << "block " << b;
    }
}

struct NamingCase {
    const char* name;
    std::vector<const char*> present;
    bool gif;
    int colours;
    const char* chosen;
};

TEST(ShotSave, TheFirstFreeNumberOfItsExtension)
{
    const NamingCase cases[] = {
        {"the first screenshot", {}, true, 16, "shot\\Korvo_000.gif"},
        {"TGA 000 and 001 present: the next TGA is 002", {"Korvo_000.tga", "Korvo_001.tga"}, false, 16,
         "shot\\Korvo_002.tga"},
        {"numbers are counted per extension", {"Korvo_000.tga", "Korvo_001.tga"}, true, 16, "shot\\Korvo_000.gif"},
        {"more than 256 colours are a TGA even when GIF was chosen", {"Korvo_000.gif"}, true, 301,
         "shot\\Korvo_000.tga"},
    };
    for (const NamingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps the numbering from seeing files of the case before. It
        // has to be there before the relative "shot" is created, which then lies inside
        // folder.path().
        MediaFolder folder;
        std::filesystem::create_directory("shot");
        for (const char* present : c.present)
            std::ofstream(folder.path() / "shot" / present) << "x";
        headless_reset();
        draw_bars(c.colours);
        shot_capture();
        std::string name;
        EXPECT_TRUE(shot_save(name, c.gif));
        EXPECT_EQ(name, c.chosen);
        EXPECT_EQ(g_shot_path, c.chosen);
        // Exactly one file more than before: writing over a present one would leave the count
        // unchanged.
        EXPECT_EQ(folder.files("shot").size(), c.present.size() + 1);
    }
}

TEST(ShotSave, TwoSavesOfOneCaptureAreTheSameFile)
{
    for (const bool gif : {false, true}) {
        SCOPED_TRACE(gif ? "GIF" : "TGA");
        for (const int colours : {16, 301}) {
            MediaFolder folder;
            std::filesystem::create_directory("shot");
            headless_reset();
            draw_bars(colours);
            shot_capture();
            std::string first, second;
            ASSERT_TRUE(shot_save(first, gif));
            // The first save takes number 000, so this one moves on to 001. Equal contents show
            // that nothing the first save left in the writers' state reaches the second.
            ASSERT_TRUE(shot_save(second, gif));
            EXPECT_NE(first, second);
            // substr(5) drops the five characters of "shot\" and leaves the bare file name, which
            // is joined to the folder's path again.
            EXPECT_EQ(MediaFolder::read(folder.path() / "shot" / first.substr(5)),
                      MediaFolder::read(folder.path() / "shot" / second.substr(5)))
                << colours << " colours";
        }
    }
}

TEST(ShotSave, AShotFolderThatCannotTakeAFileIsAFailureWithTheNameAndNoFile)
{
    MediaFolder folder;
    std::ofstream("shot") << "a file where the folder should be";
    headless_reset();
    draw_bars(16);
    shot_capture();
    std::string name;
    EXPECT_FALSE(shot_save(name, true));
    EXPECT_EQ(name, "shot\\Korvo_000.gif") << "the name is handed out for the message";
    EXPECT_EQ(std::filesystem::file_size("shot"), 33u) << "the file in its place is untouched";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

} // namespace
