/*
 * Turns the display into a half-size picture and writes it as a GIF or TGA file. shot_capture
 * fills g_capture_image, and shot_build_colours derives from it the 12-bit picture, the colour
 * index table and the palette that shot_save works from. These are shared globals describing one
 * picture at a time, so shot_build_colours must run after each change of g_capture_image. The
 * index and GIF writers likewise need the palette last built to be that of the picture they are
 * given.
 */
#include "media/shot.h"

#include <cstring>

#include "host/host.h"
#include "media/gif.h"
#include "media/media_file.h"
#include "media/snapshot.h"

std::uint16_t g_capture_image[capture_pixels] = {};
std::uint16_t g_capture_rgb444[capture_pixels] = {};
CaptureColour g_capture_colour_index[4096] = {};
std::uint8_t g_capture_palette[256][3] = {};
std::uint32_t g_capture_colour_count = 0;
std::string g_shot_path;
std::int32_t g_screenshot_gif = 1;

namespace {

// The top four bits of each RGB555 component.
std::uint16_t rgb444(std::uint16_t p)
{
    // Drops the lowest bit of each component: full red 0x7C00 becomes 0xF00, and 0x0001 becomes 0.
    return static_cast<std::uint16_t>(((p >> 11) & 0xF) << 8 | ((p >> 6) & 0xF) << 4 | ((p >> 1) & 0xF));
}

void write_tga_header(std::vector<std::uint8_t>& file, bool mapped, std::uint32_t count)
{
    file.push_back(0);                   // no image ID
    file.push_back(mapped ? 1 : 0);      // colour map type
    file.push_back(mapped ? 9 : 2);      // RLE colour-mapped, or true colour
    media_put_le16(file, 0);             // first map entry
    media_put_le16(file, mapped ? count : 0);
    file.push_back(mapped ? 24 : 0);     // map entry size
    media_put_le16(file, 0);             // x origin
    media_put_le16(file, 0);             // y origin
    media_put_le16(file, capture_width);
    media_put_le16(file, capture_height);
    file.push_back(mapped ? 8 : 16);     // pixel depth
    file.push_back(0);                   // origin at the bottom left
}

void write_packets(std::vector<std::uint8_t>& file, const std::uint8_t* bytes, std::size_t n, bool run)
{
    while (n > 0) {
        // A packet holds at most 128 pixels, its first byte the length less one, with bit 7 set
        // for a run. A run of 300 makes packets of 128, 128 and 44, headed FF, FF and AB. With n =
        // 0 nothing is written, which tga_write_rle relies on.
        const std::size_t part = n < 128 ? n : 128;
        file.push_back(static_cast<std::uint8_t>((part - 1) | (run ? 0x80 : 0)));
        if (run)
            file.push_back(*bytes);
        else
            file.insert(file.end(), bytes, bytes + part);
        if (!run)
            bytes += part;
        n -= part;
    }
}

} // namespace

void shot_capture()
{
    std::int32_t pitch = 0;
    if (const std::uint16_t* surface = display_lock_for_reading(&pitch)) {
        const std::int32_t line_pixels = pitch / 2;
        std::uint16_t* out = g_capture_image;
        for (int r = 0; r < capture_height; ++r) {
            const std::uint16_t* line = surface + static_cast<std::ptrdiff_t>(598 - 2 * r) * line_pixels;
            for (int x = 0; x < capture_width; ++x) {
                // RGB565 to RGB555: red and green move down one bit, green losing its lowest, and
                // blue stays. Pure green 0x07E0 becomes 0x03E0.
                const std::uint16_t p = line[2 * x];
                *out++ = static_cast<std::uint16_t>(((p >> 1) & 0x7FE0) | (p & 0x1F));
            }
        }
        display_unlock();
    }
    shot_build_colours();
}

void shot_build_colours()
{
    for (int y = 0; y < capture_height; ++y) {
        const std::uint16_t* row = g_capture_image + (capture_height - 1 - y) * capture_width;
        for (int x = 0; x < capture_width; ++x)
            g_capture_rgb444[y * capture_width + x] = rgb444(row[x]);
    }
    g_capture_colour_count = shot_build_palette(g_capture_rgb444);
}

void shot_use_preview()
{
    std::memcpy(g_capture_image, g_slot_preview, sizeof g_capture_image);
    shot_build_colours();
}

std::uint32_t shot_build_palette(const std::uint16_t* image)
{
    std::memset(g_capture_colour_index, 0, sizeof g_capture_colour_index);
    std::memset(g_capture_palette[0], 0, sizeof g_capture_palette[0]);
    // Black takes entry 0 even when the picture has none, so an all-white picture counts two
    // entries.
    g_capture_colour_index[0] = {0, 1};
    std::uint32_t next = 1;
    for (int i = 0; i < capture_pixels; ++i) {
        const std::uint16_t c = image[i] & 0xFFF;
        if (g_capture_colour_index[c].used)
            continue;
        // Indices follow the order of first appearance. From 256 on the stored byte wraps and no
        // palette entry is written, but next keeps counting, so the result tells shot_save that
        // indices cannot be used.
        g_capture_colour_index[c] = {static_cast<std::uint8_t>(next), 1};
        if (next < 256) {
            // A component c becomes 16c + 15, so 0xF80 is stored as blue 15, green 143, red 255.
            g_capture_palette[next][0] = static_cast<std::uint8_t>((c & 0xF) * 16 + 15);
            g_capture_palette[next][1] = static_cast<std::uint8_t>((c >> 4 & 0xF) * 16 + 15);
            g_capture_palette[next][2] = static_cast<std::uint8_t>((c >> 8) * 16 + 15);
        }
        ++next;
    }
    return next;
}

std::vector<std::uint8_t> shot_make_index_image(const std::uint16_t* image, bool bottom_up)
{
    std::vector<std::uint8_t> indices(capture_pixels);
    for (int y = 0; y < capture_height; ++y) {
        const std::uint16_t* row = image + (bottom_up ? capture_height - 1 - y : y) * capture_width;
        for (int x = 0; x < capture_width; ++x)
            indices[y * capture_width + x] = g_capture_colour_index[row[x] & 0xFFF].index;
    }
    return indices;
}

void tga_write_truecolour(std::vector<std::uint8_t>& file, const std::uint16_t* image)
{
    write_tga_header(file, false, 0);
    for (int y = capture_height - 1; y >= 0; --y) {
        for (int x = 0; x < capture_width; ++x) {
            const std::uint32_t c = image[y * capture_width + x];
            // Each 4-bit component moves to the top of its 5-bit field, the lowest bit left zero:
            // 0xFFF becomes 0x7BDE.
            media_put_le16(file, (c >> 8 & 0xF) << 11 | (c >> 4 & 0xF) << 6 | (c & 0xF) << 1);
        }
    }
}

// Single pixels are held back, starting at q, until a run of two or more ends the stretch; then
// both are written. The indices 5 5 5 7 8 8 give 82 05, 00 07, 81 08.
void tga_write_rle(std::vector<std::uint8_t>& file, const std::vector<std::uint8_t>& indices)
{
    const std::size_t total = indices.size();
    std::size_t i = 0;
    std::size_t pending = 0;
    std::size_t q = 0;
    while (i < total) {
        const std::uint8_t c = indices[i];
        if (pending == 0)
            q = i;
        const std::size_t start = i;
        while (i < total && indices[i] == c)
            ++i;
        const std::size_t run = i - start;
        // A single pixel at the very end is not held back but written as a run of one, because no
        // later run would flush the pending ones.
        if (run == 1 && i < total) {
            ++pending;
            continue;
        }
        write_packets(file, &indices[q], pending, false);
        pending = 0;
        write_packets(file, &c, run, true);
    }
}

void shot_write_gif(std::vector<std::uint8_t>& file, const std::uint16_t* image, std::uint32_t count)
{
    const std::vector<std::uint8_t> indices = shot_make_index_image(image, false);
    std::uint8_t palette[768] = {};
    // count must not exceed 256, the room in palette; shot_save keeps to this. Unused entries stay
    // black.
    std::memcpy(palette, g_capture_palette, count * 3);
    // The stored palette is blue first; gif_write is handed red first.
    for (int e = 0; e < 256; ++e)
        std::swap(palette[3 * e], palette[3 * e + 2]);
    gif_write(file, capture_width, capture_height, indices.data(), palette);
}

bool shot_save(std::string& name, bool gif)
{
    const std::uint32_t count = g_capture_colour_count;
    // Settled before the name is chosen, so that the extension matches the format written below.
    const bool as_gif = gif && count <= 256;
    g_shot_path = media_first_free_name("shot\\Korvo_%03d.%s", as_gif ? "gif" : "tga");
    name = g_shot_path;

    std::vector<std::uint8_t> file;
    if (count > 256) {
        tga_write_truecolour(file, g_capture_rgb444);
    } else if (as_gif) {
        shot_write_gif(file, g_capture_rgb444, count);
    } else {
        write_tga_header(file, true, count);
        file.insert(file.end(), &g_capture_palette[0][0], &g_capture_palette[0][0] + count * 3);
        // The header puts the origin at the bottom left, so the last row goes first. The palette
        // above needs no swap, as TGA map entries are blue first too.
        tga_write_rle(file, shot_make_index_image(g_capture_rgb444, true));
    }
    return media_write_file(name, file);
}

std::uint32_t shot_colour_count() { return g_capture_colour_count; }
std::uint16_t* shot_capture_buffer() { return g_capture_image; }
std::uint16_t* shot_preview_buffer() { return g_slot_preview; }
