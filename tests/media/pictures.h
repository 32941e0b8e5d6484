// Test pictures drawn straight into the headless display, and a reader of
// the GIF files the screenshots make, written from the GIF format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/headless/headless.h"

// The display pixel of a 12-bit colour 0x0RGB: each component's four bits
// at the top of its RGB565 field, as the display shows an ST colour.
inline std::uint16_t display_pixel(std::uint32_t c)
{
    return static_cast<std::uint16_t>((c >> 8 & 0xF) << 12 | (c >> 4 & 0xF) << 7 | (c & 0xF) << 1);
}

// The k-th colour of a test picture: 0 black, then distinct 12-bit colours.
inline std::uint32_t bar_colour(std::uint32_t k) { return k * 13 % 4096; }

// The 12-bit colour of the pixel x, y (top-down) of a picture of n bars,
// each colour one band of the picture.
inline std::uint32_t bar_at(int x, int y, int n) { return bar_colour((y * 400 + x) * static_cast<std::uint32_t>(n) / 120000); }

// Draws n bars over the whole display, every picture pixel as the 2 x 2
// display pixels it is shown as.
inline void draw_bars(int n)
{
    for (int line = 0; line < headless_height; ++line)
        for (int x = 0; x < headless_width; ++x)
            g_headless_surface[line * headless_width + x] = display_pixel(bar_at(x / 2, line / 2, n));
}

struct GifPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> palette;     // the global colour table
    std::vector<std::uint8_t> indices;     // every pixel decoded, in order
    std::vector<std::size_t> block_sizes;  // the image data's sub-blocks
    std::string error;
};

// Reads a GIF of one image with a global table of 256 colours.
inline GifPicture gif_decode(const std::vector<std::uint8_t>& f)
{
    GifPicture g;
    auto u16 = [&](std::size_t at) { return static_cast<std::int32_t>(f[at] | f[at + 1] << 8); };
    if (f.size() < 13 + 768 + 11 || std::string(f.begin(), f.begin() + 6) != "GIF87a" || f[10] != 0xF7) {
        g.error = "not a GIF87a with a global table of 256 colours";
        return g;
    }
    g.width = u16(6);
    g.height = u16(8);
    g.palette.assign(f.begin() + 13, f.begin() + 13 + 768);
    std::size_t at = 13 + 768;
    if (f[at] != ',' || f[at + 9] != 0 || f[at + 10] != 8) {
        g.error = "no plain image descriptor with code size 8";
        return g;
    }
    at += 11;
    std::vector<std::uint8_t> data;
    while (at < f.size() && f[at] != 0) {
        const std::size_t n = f[at];
        g.block_sizes.push_back(n);
        data.insert(data.end(), f.begin() + static_cast<std::ptrdiff_t>(at + 1),
                    f.begin() + static_cast<std::ptrdiff_t>(at + 1 + n));
        at += 1 + n;
    }
    if (at + 2 != f.size() || f[at + 1] != ';') {
        g.error = "the data does not end with the terminator and the trailer";
        return g;
    }

    std::vector<std::vector<std::uint8_t>> table;
    int width = 9;
    std::size_t bit = 0;
    int previous = -1;
    auto reset = [&] {
        table.assign(258, {});
        for (int i = 0; i < 256; ++i)
            table[i] = {static_cast<std::uint8_t>(i)};
        width = 9;
        previous = -1;
    };
    reset();
    for (;;) {
        if (bit + width > data.size() * 8) {
            g.error = "the data ends without the end code";
            return g;
        }
        int code = 0;
        for (int i = 0; i < width; ++i, ++bit)
            code |= (data[bit / 8] >> (bit % 8) & 1) << i;
        if (code == 256) {
            reset();
            continue;
        }
        if (code == 257)
            break;
        std::vector<std::uint8_t> entry;
        if (code < static_cast<int>(table.size()) && code != 256 && code != 257) {
            entry = table[code];
        } else if (code == static_cast<int>(table.size()) && previous >= 0) {
            entry = table[previous];
            entry.push_back(table[previous][0]);
        } else {
            g.error = "code " + std::to_string(code) + " is not in the table";
            return g;
        }
        if (previous >= 0 && table.size() < 4096) {
            std::vector<std::uint8_t> added = table[previous];
            added.push_back(entry[0]);
            table.push_back(added);
            if (table.size() == (1u << width) && width < 12)
                ++width;
        }
        g.indices.insert(g.indices.end(), entry.begin(), entry.end());
        previous = code;
    }
    return g;
}
