// The raster-event renderer: draws each frame at the frame end from the
// copy of screen memory taken at its start and the frame's raster events,
// replayed at the cycles where the 68000 caused them. One cycle of a line's
// visible part is one low-resolution pixel, drawn as a pixel pair (two
// equal RGB565 host pixels); a frame is 300 lines of 400 pairs, each line
// two host lines.
#pragma once

#include <cstdint>

#include "machine/shifter.h"

// The 64 KB of screen memory copied at the frame start, from the video
// address of the frame, in the memory block's word order; and that address,
// which the screen-window writes of the frame are replayed against.
inline constexpr int screen_shadow_size = 0x10000;
extern std::uint8_t g_screen_shadow[screen_shadow_size];
extern std::uint32_t g_screen_shadow_base;

// The RGB565 pixel of every host-order colour word (the ST colour word with
// its two bytes exchanged, as it lies in the register shadow read as a host
// word); STE colours with their fourth bit as the least significant.
extern std::uint16_t g_colour_table[65536];

// Plane decoding: bit 7 - k of a byte to bit 4k (low resolution: pixel k in
// nibble k) or to bit 2k (medium resolution, plane 0; plane 1 one bit up).
extern std::uint32_t g_low_plane_table[256];
extern std::uint16_t g_mid_plane_table0[256];
extern std::uint16_t g_mid_plane_table1[256];

// The display set-up's part that every host shares (korvo.exe's and the
// headless one): the colour table, the plane tables, the line windows, and
// the raster-event list marked empty.
void video_init();
void video_build_colour_table();
void video_build_plane_tables();

// Draws the frame into the locked surface; pitch in bytes per host line.
// The line output follows the configuration's render mode and texture:
// drawn into the surface every other host line (texture, half, interlace),
// or through a line buffer copied to both host lines (normal) or to the
// second at half brightness (blend).
void video_render_frame(std::uint16_t* surface, const std::uint8_t* screen, std::int32_t pitch);

// The STE's line offset back to 0 (machine reset and start-up).
void video_reset_line_offset();
