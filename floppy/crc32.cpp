#include "floppy/crc32.h"

#include <array>

namespace {

// One entry per byte value: that byte shifted through the register eight
// times. Built by the compiler, so there is nothing to allocate or to race on.
constexpr std::array<std::uint32_t, 256> make_crc32_table()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> k_crc32_table = make_crc32_table();

} // namespace

std::uint32_t crc32_update(std::uint32_t crc, const void* bytes, std::size_t count)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < count; ++i)
        crc = k_crc32_table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}
