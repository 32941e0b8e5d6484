// The raster-event renderer: draws each frame at the frame end from the
// copy of screen memory taken at its start and the frame's raster events.
#pragma once

#include <cstdint>

// The 64 KB of screen memory copied at the frame start, from the video
// address of the frame, in the memory block's word order.
inline constexpr int screen_shadow_size = 0x10000;
extern std::uint8_t g_screen_shadow[screen_shadow_size];

// 2 for a 50 Hz frame, 0 for 60 Hz (1 at program start): what the frame
// end takes as the frame's sample count (882 or 735).
extern std::int32_t g_frame_is_50hz;

// The display set-up's part that every host shares: the colour table, the
// plane tables, the line windows, and the raster-event list marked empty.
void video_init();

// Draws the frame into the locked surface; pitch in bytes per host line.
void video_render_frame(std::uint16_t* surface, const std::uint8_t* screen, std::int32_t pitch);

// The STE's line offset back to 0 (machine reset and start-up).
void video_reset_line_offset();
