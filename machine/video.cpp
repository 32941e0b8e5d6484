#include "machine/video.h"

std::uint8_t g_screen_shadow[screen_shadow_size] = {};
std::int32_t g_frame_is_50hz = 1;

// Until the renderer exists the surface keeps what it holds.
void video_render_frame(std::uint16_t*, const std::uint8_t*, std::int32_t) {}

void video_reset_line_offset() {}

// Until the renderer exists there are no tables to build.
void video_init() {}
