// The screen capture and the screenshots: the picture taken when the user
// leaves the running machine for the GUI (F12), kept at half size for the
// screenshot files, the snapshot preview and the snapshots page, with a
// 12-bit version of it and a palette of its distinct colours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Pictures are 400 x 300 pixels.
inline constexpr int capture_width = 400;
inline constexpr int capture_height = 300;
inline constexpr int capture_pixels = capture_width * capture_height;

// The last capture: 16-bit RGB555 (red bits 10-14, green 5-9, blue 0-4),
// rows bottom-up.
extern std::uint16_t g_capture_image[capture_pixels];
// The capture as 12-bit colours 0x0RGB, rows top-down.
extern std::uint16_t g_capture_rgb444[capture_pixels];

// For each 12-bit colour its palette index, once the colour is used.
struct CaptureColour {
    std::uint8_t index;
    std::uint8_t used;
};
extern CaptureColour g_capture_colour_index[4096];
// Blue, green, red per entry; entry 0 is black.
extern std::uint8_t g_capture_palette[256][3];
// Palette entries in use, black included; above 256 the palette is partial
// and the picture is saved in true colour.
extern std::uint32_t g_capture_colour_count;
// The file name the last shot_save chose.
extern std::string g_shot_path;
// The format the snapshots page offers for screenshots: 1 GIF, 0 TGA.
extern std::int32_t g_screenshot_gif;

// Captures the display (every second pixel of every second line) into
// g_capture_image, then rebuilds the 12-bit picture and its palette. When
// the display cannot be read, the old picture stays and is rebuilt.
void shot_capture();
// Rebuilds the 12-bit picture, the palette and the colour count from
// g_capture_image (at start-up, and whenever the picture is replaced).
void shot_build_colours();
// The selected slot's picture (g_slot_preview, media/snapshot.h) becomes
// the captured picture (the default snapshot at start-up).
void shot_use_preview();

// Writes the capture as "shot\Korvo_%03d.%s" with the first free number: a
// GIF when gif is set and the picture has at most 256 colours, else a
// colour-mapped RLE TGA (at most 256 colours) or a 16-bit true-colour TGA.
// The name is handed out before the file is created; false when the file
// cannot be created or written (no file is left then).
bool shot_save(std::string& name, bool gif);

std::uint32_t shot_colour_count();
std::uint16_t* shot_capture_buffer();
std::uint16_t* shot_preview_buffer();

// The palette of a 12-bit picture; the count of its entries.
std::uint32_t shot_build_palette(const std::uint16_t* image);
// The palette index of each pixel of a 12-bit picture, rows in the
// picture's order or, with bottom_up, last row first.
std::vector<std::uint8_t> shot_make_index_image(const std::uint16_t* image, bool bottom_up);
// A 16-bit true-colour TGA of a 12-bit picture (header and pixels).
void tga_write_truecolour(std::vector<std::uint8_t>& file, const std::uint16_t* image);
// The RLE packets of the 120,000 palette indices of a colour-mapped TGA.
void tga_write_rle(std::vector<std::uint8_t>& file, const std::vector<std::uint8_t>& indices);
// A GIF of a 12-bit picture with count palette entries.
void shot_write_gif(std::vector<std::uint8_t>& file, const std::uint16_t* image, std::uint32_t count);
