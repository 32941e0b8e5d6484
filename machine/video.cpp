#include "machine/video.h"

#include <algorithm>
#include <cstring>

#include "machine/config.h"
#include "machine/memory.h"

std::uint8_t g_screen_shadow[screen_shadow_size] = {};
std::uint32_t g_screen_shadow_base = 0;
std::uint16_t g_colour_table[65536] = {};
std::uint32_t g_low_plane_table[256] = {};
std::uint16_t g_mid_plane_table0[256] = {};
std::uint16_t g_mid_plane_table1[256] = {};

namespace {

using Pair = std::uint32_t; // two host pixels: the first in the low half

constexpr int line_pairs = 400; // what a line shows, whatever it draws
constexpr std::int32_t undrawn_cycles = 56; // at each end of a line
constexpr std::int32_t first_line = 21;     // the first line drawn
constexpr std::int64_t never = std::int64_t{1} << 40;

// Where the frame's walk stands. The walk keeps g_render_due, the cycles
// from its position to the event at g_render_event.
const RasterEvent* g_render_event = nullptr;
std::int64_t g_render_due = 0;

// The next 8-byte group: an offset into the frame's screen data, which
// wraps within its 64 KB, or, once an STE counter write moved the frame,
// into live memory, held inside the memory block.
const std::uint8_t* g_render_screen = nullptr;
std::int32_t g_render_read = 0;
bool g_render_live = false;

// Where the current line is drawn, the next host line of the copying
// outputs, bytes per host line, and the pairs drawn in the line so far.
std::uint16_t* g_render_line = nullptr;
std::uint8_t* g_render_out = nullptr;
std::int32_t g_render_pitch = 0;
std::int32_t g_render_pos = 0;
void (*g_line_hook)() = nullptr;
alignas(64) std::uint16_t g_line_buffer[2 * line_pairs];

// The display line being drawn: its groups, what its end adds to the read
// pointer, whether the fetch was cut short, and the pairs of border still
// to draw (the left one, then the right one); 0 once a border is open.
std::int32_t g_line_groups = 0;
std::int32_t g_line_adjust = 0;
std::int32_t g_line_stopped = 0;
std::int32_t g_border_width = 0;

// The last decoded low-resolution group: plain backgrounds repeat it.
std::uint8_t g_group_cache_raw[8] = {};
std::uint32_t g_group_cache_pixels[2] = {};

// The host pixels of the last low-resolution group drawn whole while the
// palette copy was level with the palette: the same bytes draw the same
// pixels until a palette change is replayed, which drops them, as does the
// start of each frame.
std::uint8_t g_drawn_group_raw[8] = {};
Pair g_drawn_group_pairs[16] = {};
bool g_drawn_group_valid = false;

// The replay of each event kind, by code / 2.
void video_replay_palette(const RasterEvent& e)
{
    g_shifter.host_palette[(e.kind & 0xFFFF) / 2] = g_colour_table[e.value & 0xFFFF] * 0x10001u;
    g_shifter.palette_changed = 1;
    g_drawn_group_valid = false;
}

void video_replay_counter(const RasterEvent& e)
{
    g_render_read = static_cast<std::int32_t>(e.value & 0x3FFFFF);
    g_render_live = true;
}

void video_replay_shift_mode(const RasterEvent& e) { g_shifter.shift_mode = static_cast<std::int32_t>(e.value & 3); }

void video_replay_right_border(const RasterEvent&)
{
    if (g_line_stopped)
        return;
    g_line_adjust += 28;
    g_line_groups += 2;
    g_border_width = 0;
}

void video_replay_left_border(const RasterEvent&)
{
    g_line_groups += 2;
    g_render_read += 8;
    g_border_width = 0;
    g_line_adjust += 2;
}

void video_replay_line_stop(const RasterEvent&)
{
    g_line_adjust -= 106;
    g_line_stopped = 1;
}

void video_replay_line_short(const RasterEvent&)
{
    g_line_adjust -= 2;
    g_line_stopped = 1;
}

void video_replay_line_offset(const RasterEvent& e)
{
    g_shifter.ste_line_offset = machine_is_ste() ? static_cast<std::int8_t>(e.kind >> 16) : 0;
}

// The 68000's writes into the screen window land in the frame's copy at
// their distance from the address it was copied from.
void video_replay_screen_byte(const RasterEvent& e)
{
    g_screen_shadow[((e.value - g_screen_shadow_base) ^ 1) & 0xFFFF] = static_cast<std::uint8_t>(e.kind >> 16);
}

void video_replay_screen_word(const RasterEvent& e)
{
    const std::uint32_t at = e.value - g_screen_shadow_base;
    g_screen_shadow[at & 0xFFFF] = static_cast<std::uint8_t>(e.kind >> 16);
    g_screen_shadow[(at + 1) & 0xFFFF] = static_cast<std::uint8_t>(e.kind >> 24);
}

using ReplayHandler = void (*)(const RasterEvent&);
constexpr ReplayHandler g_raster_replay_table[raster_event_kinds] = {
    video_replay_palette,      video_replay_palette,     video_replay_palette,      video_replay_palette,
    video_replay_palette,      video_replay_palette,     video_replay_palette,      video_replay_palette,
    video_replay_palette,      video_replay_palette,     video_replay_palette,      video_replay_palette,
    video_replay_palette,      video_replay_palette,     video_replay_palette,      video_replay_palette,
    video_replay_counter,      video_replay_shift_mode,  video_replay_right_border, video_replay_left_border,
    video_replay_line_stop,    video_replay_line_short,  video_replay_line_offset,  video_replay_screen_byte,
    video_replay_screen_word,
};

bool at_list_end(const RasterEvent* e)
{
    return e >= g_raster_events + raster_event_capacity || e->delta == raster_event_end;
}

// Replays the event at the walk's position and steps to the next, whose
// delta is added to the distance (or, at the exact position of a border
// run, becomes it). The end of the list is never passed.
void replay_step(bool set_due = false)
{
    const RasterEvent* e = g_render_event;
    if (at_list_end(e)) {
        g_render_due = never;
        return;
    }
    const std::uint32_t index = (e->kind & 0xFFFF) / 2;
    if (index < raster_event_kinds)
        g_raster_replay_table[index](*e);
    ++g_render_event;
    const std::int64_t delta = g_render_event->delta;
    g_render_due = set_due ? delta : g_render_due + delta;
}

// Passes `cycles` of the line that show nothing, replaying what falls due.
void pass_undrawn(std::int32_t cycles)
{
    g_render_due -= cycles;
    while (g_render_due < 0)
        replay_step();
}

void update_first_palette()
{
    if (g_shifter.palette_changed) {
        std::memcpy(g_shifter.host_palette_first, g_shifter.host_palette, sizeof g_shifter.host_palette);
        g_shifter.palette_changed = 0;
    }
}

// Pixels into the line; whatever a line draws beyond its 400 pairs is not
// shown (several left-border tricks on one line make it longer).
void store_pair(std::uint16_t* at, Pair pair) { std::memcpy(at, &pair, sizeof pair); }

void put_pair(Pair pair)
{
    if (g_render_pos < line_pairs)
        store_pair(g_render_line + 2 * g_render_pos, pair);
    ++g_render_pos;
}

void put_pairs(Pair pair, std::int64_t count)
{
    if (count <= 0)
        return;
    const std::int64_t shown = std::clamp<std::int64_t>(line_pairs - g_render_pos, 0, count);
    std::uint16_t* out = g_render_line + 2 * g_render_pos;
    for (std::int64_t i = 0; i < shown; ++i)
        store_pair(out + 2 * i, pair);
    g_render_pos += static_cast<std::int32_t>(count);
}

// A run of colour 0 over `width` pairs, which a replayed event may end at
// once (an opened border sets it to 0); a colour 0 change shows from the
// exact pair.
void border_run(std::int32_t& width)
{
    while (g_render_due < width) {
        width -= static_cast<std::int32_t>(g_render_due);
        if (g_render_due > 0) {
            put_pairs(g_shifter.host_palette[0], g_render_due);
            update_first_palette();
        }
        replay_step(true);
    }
    put_pairs(g_shifter.host_palette[0], width);
    update_first_palette();
    g_render_due -= width;
}

// The 8 bytes of the next group, from wherever the frame is read.
void read_group(std::int32_t offset, std::uint8_t bytes[8])
{
    if (g_render_live) {
        const std::int64_t at = std::clamp<std::int64_t>(offset, 0, memory_block_size - 8);
        std::memcpy(bytes, g_ram_base + at, 8);
        return;
    }
    const std::uint32_t at = static_cast<std::uint32_t>(offset) & 0xFFFF;
    if (at <= screen_shadow_size - 8) {
        std::memcpy(bytes, g_render_screen + at, 8);
        return;
    }
    for (std::uint32_t i = 0; i < 8; ++i)
        bytes[i] = g_render_screen[(at + i) & 0xFFFF];
}

// The 16 colour indices of a low-resolution group, a nibble each: pixels
// 0-7 in the first word, 8-15 in the second. A group's host bytes hold plane
// n's high byte (pixels 0-7) at 2n + 1 and its low byte at 2n.
const std::uint32_t* decode_low_bytes(const std::uint8_t b[8])
{
    if (std::memcmp(b, g_group_cache_raw, 8) != 0) {
        const std::uint32_t* t = g_low_plane_table;
        g_group_cache_pixels[0] = t[b[1]] | t[b[3]] << 1 | t[b[5]] << 2 | t[b[7]] << 3;
        g_group_cache_pixels[1] = t[b[0]] | t[b[2]] << 1 | t[b[4]] << 2 | t[b[6]] << 3;
        std::memcpy(g_group_cache_raw, b, 8);
    }
    return g_group_cache_pixels;
}

const std::uint32_t* decode_low_group(std::int32_t offset)
{
    std::uint8_t b[8];
    read_group(offset, b);
    return decode_low_bytes(b);
}

std::uint32_t pixel_index(const std::uint32_t* pixels, int k) { return (pixels[k >> 3] >> (4 * (k & 7))) & 0xF; }

// Four low-resolution pixels from `first` on: the first from the palette
// copy that lags one pixel behind.
void put_low_quarter(const std::uint32_t* pixels, int first)
{
    if (g_render_pos + 4 <= line_pairs && (first & 3) == 0) {
        // All four inside the line: one word of nibbles holds them.
        std::uint32_t nibbles = pixels[first >> 3] >> (4 * (first & 7));
        std::uint16_t* out = g_render_line + 2 * g_render_pos;
        store_pair(out, g_shifter.host_palette_first[nibbles & 0xF]);
        update_first_palette();
        for (int k = 1; k < 4; ++k) {
            nibbles >>= 4;
            store_pair(out + 2 * k, g_shifter.host_palette[nibbles & 0xF]);
        }
        g_render_pos += 4;
        return;
    }
    put_pair(g_shifter.host_palette_first[pixel_index(pixels, first)]);
    update_first_palette();
    for (int k = first + 1; k < first + 4; ++k)
        put_pair(g_shifter.host_palette[pixel_index(pixels, k)]);
}

// Before each quarter of a group that an event falls inside, at most one
// event is replayed; more wait for the next quarter.
void pass_quarter()
{
    g_render_due -= 4;
    if (g_render_due < 0)
        replay_step();
}

void draw_low_group()
{
    std::uint8_t b[8];
    read_group(g_render_read, b);
    if (g_render_due >= 16 && g_render_pos + 16 <= line_pairs && !g_shifter.palette_changed) {
        // A whole group with no event inside and no palette change pending:
        // the last such group's pixels again, or its own made and kept.
        g_render_due -= 16;
        if (!g_drawn_group_valid || std::memcmp(b, g_drawn_group_raw, 8) != 0) {
            const std::uint32_t* pixels = decode_low_bytes(b);
            g_drawn_group_pairs[0] = g_shifter.host_palette_first[pixels[0] & 0xF];
            std::uint32_t nibbles = pixels[0] >> 4;
            for (int k = 1; k < 8; ++k, nibbles >>= 4)
                g_drawn_group_pairs[k] = g_shifter.host_palette[nibbles & 0xF];
            nibbles = pixels[1];
            for (int k = 8; k < 16; ++k, nibbles >>= 4)
                g_drawn_group_pairs[k] = g_shifter.host_palette[nibbles & 0xF];
            std::memcpy(g_drawn_group_raw, b, 8);
            g_drawn_group_valid = true;
        }
        std::memcpy(g_render_line + 2 * g_render_pos, g_drawn_group_pairs, sizeof g_drawn_group_pairs);
        g_render_pos += 16;
        return;
    }
    const std::uint32_t* pixels = decode_low_bytes(b);
    if (g_render_due >= 16) {
        g_render_due -= 16;
        if (g_render_pos + 16 > line_pairs) {
            put_low_quarter(pixels, 0);
            for (int k = 4; k < 16; ++k)
                put_pair(g_shifter.host_palette[pixel_index(pixels, k)]);
            return;
        }
        // The whole group fits the line: the common case, drawn at once.
        std::uint16_t* out = g_render_line + 2 * g_render_pos;
        store_pair(out, g_shifter.host_palette_first[pixels[0] & 0xF]);
        update_first_palette();
        std::uint32_t nibbles = pixels[0] >> 4;
        for (int k = 1; k < 8; ++k, nibbles >>= 4)
            store_pair(out + 2 * k, g_shifter.host_palette[nibbles & 0xF]);
        nibbles = pixels[1];
        for (int k = 8; k < 16; ++k, nibbles >>= 4)
            store_pair(out + 2 * k, g_shifter.host_palette[nibbles & 0xF]);
        g_render_pos += 16;
        return;
    }
    for (int first = 0; first < 16; first += 4) {
        pass_quarter();
        put_low_quarter(pixels, first);
    }
}

// Medium resolution: 32 pixels of one host pixel each, two planes, in
// quarters of 8 pixels from the byte pairs (1, 3), (0, 2), (5, 7), (4, 6).
void put_mid_quarter(std::uint32_t bits)
{
    const std::uint32_t* palette = g_shifter.host_palette;
    for (int j = 0; j < 4; ++j, bits >>= 4)
        put_pair((palette[bits & 3] & 0xFFFF) | (palette[(bits >> 2) & 3] & 0xFFFF) << 16);
}

void draw_mid_group()
{
    std::uint8_t b[8];
    read_group(g_render_read, b);
    constexpr int byte_pairs[4][2] = {{1, 3}, {0, 2}, {5, 7}, {4, 6}};
    std::uint32_t bits[4];
    for (int q = 0; q < 4; ++q)
        bits[q] = g_mid_plane_table0[b[byte_pairs[q][0]]] | g_mid_plane_table1[b[byte_pairs[q][1]]];
    const bool quiet = g_render_due >= 16;
    for (int q = 0; q < 4; ++q) {
        if (!quiet)
            pass_quarter();
        put_mid_quarter(bits[q]);
    }
    if (quiet)
        g_render_due -= 16;
}

void border_line()
{
    g_render_pos = 0;
    pass_undrawn(undrawn_cycles);
    std::int32_t width = line_pairs;
    border_run(width);
    g_render_due -= undrawn_cycles;
    g_line_hook();
}

void display_line()
{
    g_line_adjust = 0;
    g_line_stopped = 0;
    g_line_groups = 20;
    g_border_width = 40;
    g_render_pos = 0;
    bool left_open = false;

    pass_undrawn(undrawn_cycles);
    update_first_palette();

    // The left border, or, opened, the last four pixels of the group before
    // the line's first.
    if (g_border_width != 0) {
        border_run(g_border_width);
        g_border_width = 40;
    } else {
        left_open = true;
        g_render_read -= 8;
        g_render_due -= 4;
        put_low_quarter(decode_low_group(g_render_read), 12);
        g_render_read += 8;
        g_border_width = 44;
    }

    // A resolution change replayed among the groups shows from the next line.
    const bool medium = g_shifter.shift_mode & 1;
    for (std::int32_t i = 0; i < g_line_groups; ++i) {
        medium ? draw_mid_group() : draw_low_group();
        g_render_read += 8;
    }

    // The right border, or, opened, the first 8 (12 with the left one open
    // too) pixels of the next group, which the read pointer does not pass.
    if (g_border_width != 0) {
        border_run(g_border_width);
    } else {
        g_render_due -= 8;
        const std::uint32_t* pixels = decode_low_group(g_render_read);
        put_low_quarter(pixels, 0);
        put_low_quarter(pixels, 4);
        if (left_open) {
            put_low_quarter(pixels, 8);
            g_render_due -= 4;
        }
    }

    g_render_read += g_line_adjust + 2 * g_shifter.ste_line_offset;
    g_render_due -= undrawn_cycles;
    g_line_hook();
}

// The line outputs, called after each line.
void video_line_out_skip()
{
    g_render_line = reinterpret_cast<std::uint16_t*>(reinterpret_cast<std::uint8_t*>(g_render_line) +
                                                     2 * static_cast<std::ptrdiff_t>(g_render_pitch));
}

void video_line_out_double()
{
    std::memcpy(g_render_out, g_line_buffer, line_pairs * sizeof(Pair));
    std::memcpy(g_render_out + g_render_pitch, g_line_buffer, line_pairs * sizeof(Pair));
    g_render_out += 2 * static_cast<std::ptrdiff_t>(g_render_pitch);
}

void video_line_out_half_bright()
{
    std::memcpy(g_render_out, g_line_buffer, line_pairs * sizeof(Pair));
    std::uint16_t dim[2 * line_pairs];
    for (int i = 0; i < 2 * line_pairs; ++i)
        dim[i] = static_cast<std::uint16_t>((g_line_buffer[i] >> 1) & 0x7BEF);
    std::memcpy(g_render_out + g_render_pitch, dim, sizeof dim);
    g_render_out += 2 * static_cast<std::ptrdiff_t>(g_render_pitch);
}

} // namespace

// Each STE component n (R bits 8-11, G 4-7, B 0-3 of the ST word) has its
// fourth bit as the least significant: intensity ((n AND 7) << 1) OR (n >> 3),
// in the top four bits of its RGB565 field.
void video_build_colour_table()
{
    for (std::uint32_t i = 0; i < 65536; ++i) {
        const std::uint32_t w = (i & 0xFF) << 8 | i >> 8;
        const std::uint32_t r = ((w >> 7) & 0xE) | ((w >> 11) & 1);
        const std::uint32_t g = ((w >> 3) & 0xE) | ((w >> 7) & 1);
        const std::uint32_t b = ((w << 1) & 0xE) | ((w >> 3) & 1);
        g_colour_table[i] = static_cast<std::uint16_t>(r << 12 | g << 7 | b << 1);
    }
}

void video_build_plane_tables()
{
    for (std::uint32_t b = 0; b < 256; ++b) {
        std::uint32_t low = 0;
        std::uint32_t mid = 0;
        for (int k = 0; k < 8; ++k) {
            if (b & (0x80u >> k)) {
                low |= 1u << (4 * k);
                mid |= 1u << (2 * k);
            }
        }
        g_low_plane_table[b] = low;
        g_mid_plane_table0[b] = static_cast<std::uint16_t>(mid);
        g_mid_plane_table1[b] = static_cast<std::uint16_t>(mid << 1);
    }
}

void video_init()
{
    video_build_colour_table();
    video_build_plane_tables();
    video_reset_line_windows();
    g_raster_events[0].delta = raster_event_end;
}

void video_render_frame(std::uint16_t* surface, const std::uint8_t* screen, std::int32_t pitch)
{
    g_render_screen = screen;
    g_render_read = 0;
    g_render_live = false;
    g_render_out = reinterpret_cast<std::uint8_t*>(surface);
    g_render_pitch = pitch;
    g_render_event = g_raster_events;
    g_drawn_group_valid = false;

    const std::int32_t mode = g_machine_config.render_mode;
    if (g_machine_config.texture || mode == 1 || mode == 2) {
        g_line_hook = video_line_out_skip;
        g_render_line = surface;
    } else {
        g_line_hook = mode == 3 ? video_line_out_half_bright : video_line_out_double;
        g_render_line = g_line_buffer;
    }

    int top = 42, display = 200, bottom = 58;
    if (g_shifter.top_border_open) {
        top = 13;
        display = 229;
    }
    if (g_shifter.bottom_border_open) {
        display += 43;
        bottom = 15;
    }

    // Everything before the first drawn line takes effect before it.
    g_render_due = static_cast<std::int64_t>(g_render_event->delta) - first_line * line_cycles;
    while (g_render_due < 0)
        replay_step();

    for (int i = 0; i < top; ++i)
        border_line();
    for (int i = 0; i < display; ++i)
        display_line();
    for (int i = 0; i < bottom; ++i)
        border_line();

    // A frame that switched its 50 Hz bit and kept the switch keeps the
    // flag of the frame before. Nothing writes the sync mode between the end
    // of one frame and the start of the next, so the bit a frame started
    // with is the one the previous frame ended with.
    const std::uint8_t sync_at_end = g_shifter.regs[0x0A] & 2;
    if (sync_at_end == g_shifter.sync_at_frame_start)
        g_shifter.frame_is_50hz = sync_at_end;
    g_shifter.sync_at_frame_start = sync_at_end;
}

void video_reset_line_offset() { g_shifter.ste_line_offset = 0; }
