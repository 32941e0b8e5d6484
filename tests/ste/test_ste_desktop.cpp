// EmuTOS draws its desktop with the blitter on an STE and with the 68000 on
// an ST: both pictures, read back by ImageMagick, must show the same
// desktop, the STE's in its own palette, and the STE's snapshot must show
// that the blitter ran.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "tests/machine/headless_run.h"

namespace {

constexpr int k_width = 800, k_height = 600;

// The picture of a PPM file as 8-bit RGB, one 24-bit colour a pixel.
class SteDesktop : public HeadlessRun {
protected:
    std::string rgb(const std::string& ppm)
    {
        const std::string command = "cd '" + folder_.string() + "' && convert " + ppm + " -depth 8 rgb:" + ppm + ".rgb";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return read(ppm + ".rgb");
    }
};

std::uint32_t pixel(const std::string& rgb, int x, int y)
{
    const std::size_t i = 3 * (static_cast<std::size_t>(y) * k_width + x);
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(rgb[i])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(rgb[i + 1])) << 8 |
           static_cast<std::uint8_t>(rgb[i + 2]);
}

// The mouse pointer, which nothing moves, stands at the middle of the
// screen; the comparison leaves a box around it out.
bool near_pointer(int x, int y) { return x >= 384 && x < 456 && y >= 268 && y < 340; }

TEST_F(SteDesktop, AtFrame2000TheBlitterHasDrawnTheDesktopThatTheStDraws)
{
    KORVO_NEEDS_ETOS();
    Result r = run(etos() + " --machine st --frames 2000 --screen-out st.ppm");
    ASSERT_EQ(r.status, 0) << r.err;
    r = run(etos() + " --machine ste --frames 2000 --screen-out ste.ppm --snapshot-out ste.snap");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string st = rgb("st.ppm"), ste = rgb("ste.ppm");
    ASSERT_EQ(st.size(), 3u * k_width * k_height);
    ASSERT_EQ(ste.size(), st.size());

    // The STE's palette has colours of its own: each ST colour must stand
    // for one STE colour and the other way round, everywhere.
    std::map<std::uint32_t, std::uint32_t> to_ste, to_st;
    int differing = 0;
    for (int y = 0; y < k_height; ++y)
        for (int x = 0; x < k_width; ++x) {
            if (near_pointer(x, y))
                continue;
            const std::uint32_t a = pixel(st, x, y), b = pixel(ste, x, y);
            const auto [i, new_a] = to_ste.emplace(a, b);
            const auto [j, new_b] = to_st.emplace(b, a);
            differing += i->second != b || j->second != a;
        }
    EXPECT_EQ(differing, 0) << "pixels whose colours do not match";
    EXPECT_GE(to_ste.size(), 3u) << "the border, the background pattern and the black of the menu bar";

    // The blitter's registers in the snapshot: a destination reached, a line
    // length written, the Y count run down to 0 and BUSY clear.
    const std::string snap = read("ste.snap");
    const auto length_at = [&](std::size_t i) { // little-endian
        std::size_t n = 0;
        for (int k = 3; k >= 0; --k)
            n = n << 8 | static_cast<std::uint8_t>(snap.at(i + k));
        return n;
    };
    std::size_t at = 0;
    while (at + 8 <= snap.size() && snap.compare(at, 4, "BLT!") != 0)
        at += 8 + length_at(at + 4);
    ASSERT_LT(at + 12 + 0x40, snap.size()) << "the snapshot's BLT! chunk";
    const auto reg = [&](unsigned offset) { return static_cast<std::uint8_t>(snap.at(at + 12 + offset)); };
    EXPECT_NE(reg(0x33) << 16 | reg(0x34) << 8 | reg(0x35), 0) << "the destination address";
    EXPECT_NE(reg(0x36) << 8 | reg(0x37), 0) << "the X count";
    EXPECT_EQ(reg(0x38) << 8 | reg(0x39), 0) << "the Y count";
    EXPECT_EQ(reg(0x3C) & 0x80, 0) << "BUSY";
}

} // namespace
