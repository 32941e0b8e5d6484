// The screen capture: the picture taken when the user leaves the machine
// for the GUI, kept for screenshots and the snapshot preview.
#pragma once

#include <cstdint>

// 400 x 300 pixels of 16-bit RGB555, rows bottom-up.
inline constexpr int capture_width = 400;
inline constexpr int capture_height = 300;
extern std::uint16_t g_capture_image[capture_width * capture_height];

// Captures the display into g_capture_image.
void shot_capture();
