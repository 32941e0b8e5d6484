// LZO packs the RAM and preview blocks of snapshot files: LZO1X-1 out, and
// the checking decompressor back in, which must never write past the room
// it is given.
#include <gtest/gtest.h>

#include <lzo/lzo1x.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Worst-case size of LZO1X-1 output for n input bytes.
std::size_t packed_room(std::size_t n) { return n + n / 16 + 64 + 3; }

Bytes pack(const Bytes& in)
{
    Bytes out(packed_room(in.size()));
    std::vector<lzo_align_t> work((LZO1X_1_MEM_COMPRESS + sizeof(lzo_align_t) - 1) / sizeof(lzo_align_t));
    lzo_uint out_len = out.size();
    EXPECT_EQ(lzo1x_1_compress(in.data(), in.size(), out.data(), &out_len, work.data()), LZO_E_OK);
    out.resize(out_len);
    return out;
}

// A block like emulated RAM: long runs of zeros, repeated code and some noise.
Bytes ram_like(std::size_t n)
{
    Bytes b(n);
    std::uint32_t seed = 0x1234567;
    for (std::size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        if (i % 4096 < 1024)
            b[i] = 0;
        else if (i % 4096 < 3072)
            b[i] = static_cast<std::uint8_t>("\x4e\x71\x70\x01\x60\xfa"[i % 6]);
        else
            b[i] = static_cast<std::uint8_t>(seed >> 24);
    }
    return b;
}

class Lzo : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(lzo_init(), LZO_E_OK); }
};

TEST_F(Lzo, BlocksComeBackUnchangedAndSmaller)
{
    for (std::size_t n : {std::size_t{1}, std::size_t{4096}, std::size_t{0x40000}}) {
        const Bytes in = ram_like(n);
        const Bytes packed = pack(in);
        if (n > 4096) {
            EXPECT_LT(packed.size(), in.size() / 2) << n;
        }
        Bytes out(n + 16, 0xAA);
        lzo_uint out_len = out.size();
        ASSERT_EQ(lzo1x_decompress_safe(packed.data(), packed.size(), out.data(), &out_len, nullptr), LZO_E_OK) << n;
        ASSERT_EQ(out_len, n);
        out.resize(n);
        EXPECT_EQ(out, in) << n;
    }
}

TEST_F(Lzo, UnpackingIntoTooSmallABufferStopsAtItsEnd)
{
    const Bytes packed = pack(ram_like(8192));
    Bytes out(8192 + 8, 0xAA);
    lzo_uint out_len = 4096;
    EXPECT_EQ(lzo1x_decompress_safe(packed.data(), packed.size(), out.data(), &out_len, nullptr),
              LZO_E_OUTPUT_OVERRUN);
    for (std::size_t i = 4096; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0xAA) << "byte " << i << " written past the room given";
}

} // namespace
