/*
 * Turns a picture of palette indices into a GIF87a byte stream appended to the caller's vector.
 * gif_write lays down the fixed fields and hands the pixels to encode, which grows the current
 * string byte by byte until the table lacks it. The code of the known part then goes to
 * gif_put_code, which packs codes into bits and cuts them into sub-blocks. All of them work on one
 * shared coder state, so two pictures cannot be written at the same time.
 */
#include "media/gif.h"

#include <cstring>

#include "media/media_file.h"

GifCoder g_gif_coder;

namespace {

constexpr int hash_size = 5003;
constexpr int longest_string = 97;

// Pool offsets start at 1 because 0 in the hash marks an empty slot. With codes at 0, the first
// new string gets code 258.
void start_table(GifCoder& g)
{
    g.codes = 0;
    g.strings = 0;
    g.current[0] = 0;
    g.width = 9;
    g.pool_next = 1;
    std::memset(g.hash, 0, sizeof g.hash);
}

bool holds_current(const GifCoder& g, std::uint16_t offset)
{
    const std::uint8_t length = g.current[0];
    return g.pool[offset + 2] == length && std::memcmp(&g.pool[offset + 3], &g.current[1], length) == 0;
}

std::uint16_t code_at(const GifCoder& g, std::uint16_t offset)
{
    return static_cast<std::uint16_t>(g.pool[offset] | g.pool[offset + 1] << 8);
}

void store_current(GifCoder& g, std::uint16_t code)
{
    const std::uint8_t length = g.current[0];
    std::uint8_t* entry = &g.pool[g.pool_next];
    entry[0] = static_cast<std::uint8_t>(code);
    entry[1] = static_cast<std::uint8_t>(code >> 8);
    std::memcpy(entry + 2, g.current, length + 1u);
    g.pool_next += length + 3;
    ++g.strings;
}

// The LZW data of the picture, as codes handed to gif_put_code.
void encode(GifCoder& g, const std::uint8_t* indices, std::int32_t count, std::vector<std::uint8_t>& file)
{
    // For the pixels 5, 5, 5 the codes are 256, 5, 258, 257: the second 5 stores the pair as 258,
    // and the third finds it.
    g.width = 9;
    std::memset(g.buffer, 0, sizeof g.buffer);
    g.filled = 0;
    g.bit = 0;
    gif_put_code(gif_clear_code, file);
    start_table(g);

    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t c = indices[i];
        const std::uint8_t length = ++g.current[0];
        g.current[length] = c;
        if (length == 1) {
            g.prefix = c;
            continue;
        }
        if (length == 2)
            g.h = static_cast<std::uint16_t>((g.current[1] + 1) * 301);
        // The hash is carried on from byte to byte, cut to 16 bits, so a growing string is never
        // rehashed.
        g.h = static_cast<std::uint16_t>(g.h * (c + length) + 1);
        int j = g.h % hash_size;
        for (int probes = 0; probes < hash_size; ++probes) {
            j = (j + 1) % hash_size;
            if (g.hash[j] == 0 || holds_current(g, g.hash[j]))
                break;
        }
        // A string of 97 bytes fills current, so it is cut here even if the table holds it. It is
        // then not stored again but still uses up a code number.
        if (g.hash[j] != 0 && length < longest_string) {
            g.prefix = code_at(g, g.hash[j]);
            continue;
        }

        gif_put_code(g.prefix, file);
        ++g.codes;
        const std::uint32_t next_code = gif_end_code + g.codes;
        if (g.hash[j] == 0) {
            g.hash[j] = static_cast<std::uint16_t>(g.pool_next);
            store_current(g, static_cast<std::uint16_t>(next_code));
        }
        g.current[0] = 1;
        g.current[1] = c;
        g.prefix = c;
        if (next_code == (1u << g.width))
            ++g.width;
        // The limits leave room for one more entry, at most 100 bytes of the pool, and keep the
        // hash from filling, so a probe always meets an empty slot.
        if (next_code > 4093 || g.strings > 3335 || g.pool_next > 15379) {
            gif_put_code(c, file);
            gif_put_code(gif_clear_code, file);
            start_table(g);
        }
    }
    // A table that was cleared on the last pixel has emitted that pixel
    // already: no string is left over.
    if (g.current[0] != 0)
        gif_put_code(g.prefix, file);
    gif_put_code(gif_end_code, file);
}

} // namespace

void gif_put_code(std::uint32_t code, std::vector<std::uint8_t>& file)
{
    GifCoder& g = g_gif_coder;
    // Up to 7 bits already used plus a 12-bit code make 19 bits, hence three bytes.
    const std::uint32_t bits = code << g.bit;
    g.buffer[g.filled] |= static_cast<std::uint8_t>(bits);
    g.buffer[g.filled + 1] |= static_cast<std::uint8_t>(bits >> 8);
    g.buffer[g.filled + 2] |= static_cast<std::uint8_t>(bits >> 16);
    const std::uint32_t position = g.bit + static_cast<std::uint32_t>(g.width);
    g.filled = static_cast<std::uint16_t>(g.filled + (position >> 3));
    g.bit = static_cast<std::uint8_t>(position & 7);
    // A code completes at most two bytes, so a block ends at 252, or 253 with the last partial
    // byte, within the 255 its length byte can state.
    if (g.filled < 251 && code != gif_end_code)
        return;
    const std::uint16_t size = static_cast<std::uint16_t>(g.filled + (code == gif_end_code && g.bit != 0 ? 1 : 0));
    file.push_back(static_cast<std::uint8_t>(size));
    file.insert(file.end(), g.buffer, g.buffer + size);
    // The unfinished byte moves to the front, and the tail is zeroed because codes are ORed in.
    const std::size_t rest = sizeof g.buffer - g.filled;
    std::memmove(g.buffer, g.buffer + g.filled, rest);
    std::memset(g.buffer + rest, 0, g.filled);
    g.filled = 0;
}

int gif_write(std::vector<std::uint8_t>& file, std::int32_t width, std::int32_t height, const std::uint8_t* indices,
              const std::uint8_t* palette)
{
    for (const char c : {'G', 'I', 'F', '8', '7', 'a'})
        file.push_back(static_cast<std::uint8_t>(c));
    media_put_le16(file, static_cast<std::uint32_t>(width));
    media_put_le16(file, static_cast<std::uint32_t>(height));
    file.push_back(0xF7); // a global table of 256 colours, 8 bits of colour resolution
    file.push_back(0);    // background colour
    file.push_back(0);    // pixel aspect ratio
    file.insert(file.end(), palette, palette + 768);

    file.push_back(',');
    media_put_le16(file, 0);
    media_put_le16(file, 0);
    media_put_le16(file, static_cast<std::uint32_t>(width));
    media_put_le16(file, static_cast<std::uint32_t>(height));
    file.push_back(0); // no local table, not interlaced

    file.push_back(8); // minimum code size
    encode(g_gif_coder, indices, width * height, file);
    file.push_back(0); // block terminator
    file.push_back(';');
    return 1;
}
