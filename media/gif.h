// The GIF writer: a GIF87a picture with a 256-entry global colour table and
// its LZW data in sub-blocks, written into a byte buffer.
#pragma once

#include <cstdint>
#include <vector>

// The LZW coder's state; one instance, set up by each gif_write.
struct GifCoder {
    std::uint8_t buffer[266]; // the sub-block being filled
    std::uint16_t filled;     // complete bytes in the buffer
    std::uint8_t bit;         // bits used of the byte at filled
    std::int32_t width;       // code width, 9-12 bits
    std::uint16_t codes;      // codes issued since the last clear
    std::int32_t strings;     // strings stored since the last clear
    // The strings: at an offset its code (16-bit, little-endian), its
    // length and its bytes. Offset 0 is never used.
    std::uint8_t pool[16384];
    std::int32_t pool_next;
    std::uint16_t hash[5003]; // pool offsets, 0 for an empty slot
    std::uint8_t current[98]; // the current string: its length, then its bytes
    std::uint16_t prefix;     // the current string's code
    std::uint16_t h;
};
extern GifCoder g_gif_coder;

inline constexpr std::uint32_t gif_clear_code = 256;
inline constexpr std::uint32_t gif_end_code = 257;

// Writes the whole file: header, colour table (768 bytes: red, green, blue
// per entry), one image of width x height palette indices (rows top-down)
// and the trailer. Returns 1.
int gif_write(std::vector<std::uint8_t>& file, std::int32_t width, std::int32_t height, const std::uint8_t* indices,
              const std::uint8_t* palette);
// Emits one code of the current width into the sub-block buffer, writing a
// sub-block when it is full or the code is the end code.
void gif_put_code(std::uint32_t code, std::vector<std::uint8_t>& file);
