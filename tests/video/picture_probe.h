// Reading the rendered picture back: the sixteen-colour palette the video
// tests program, and the screen words that a line's pixels spell when
// every screen word holds its own word index (so that where a line's data
// came from can be read off the picture).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace picture {

inline constexpr int width = 800; // host pixels of a host line

// Colour i of the tests' palette: red i AND 7, green 7 from 8 on; 0 black.
constexpr std::uint32_t palette_colour(int i) { return static_cast<std::uint32_t>((i & 7) << 8 | (i >> 3) * 7 << 4); }

// An ST colour (three bits a component) as RGB565: level n is 4n of red's
// and blue's five bits and 8n of green's six.
constexpr std::uint16_t st_rgb565(std::uint32_t st_word)
{
    return static_cast<std::uint16_t>(((st_word >> 8) & 7) << 13 | ((st_word >> 4) & 7) << 8 | (st_word & 7) << 2);
}

// The colour index of pixel k (0-15) of the low-resolution group whose
// first plane is spelled word w: its planes are w, w + 1, w + 2, w + 3.
constexpr int spelled_index(std::uint32_t w, int k)
{
    int index = 0;
    for (int p = 0; p < 4; ++p)
        index |= static_cast<int>(((w + p) >> (15 - k)) & 1) << p;
    return index;
}

// The 800 x 600 surface, each emulated line on two host lines.
class Surface {
public:
    explicit Surface(const std::vector<std::uint16_t>& pixels) : pixels_(pixels) {}

    // Host pixel `half` of a pair of drawn line `row` (0-299), on the first
    // of its two host lines.
    std::uint16_t pixel(int row, int pair, int half = 0) const
    {
        return pixels_[static_cast<std::size_t>(2 * row) * width + 2 * pair + half];
    }

    // The word spelled by the 16 pixel pairs from `pair` of `row`, read back
    // through the palette into its four planes; -1 when they are not four
    // consecutive spelled words (a border, or other data).
    std::int64_t word_shown(int row, int pair) const
    {
        std::map<std::uint16_t, int> index;
        for (int i = 0; i < 16; ++i)
            index[st_rgb565(palette_colour(i))] = i;
        std::uint16_t planes[4] = {};
        for (int k = 0; k < 16; ++k) {
            const auto found = index.find(pixel(row, pair + k));
            if (found == index.end())
                return -1;
            for (int p = 0; p < 4; ++p)
                planes[p] |= static_cast<std::uint16_t>(((found->second >> p) & 1) << (15 - k));
        }
        for (int p = 1; p < 4; ++p)
            if (planes[p] != static_cast<std::uint16_t>(planes[0] + p))
                return -1;
        return planes[0];
    }

private:
    const std::vector<std::uint16_t>& pixels_;
};

} // namespace picture
