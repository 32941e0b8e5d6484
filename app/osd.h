// The status lines: up to eight short white texts (floppy notices, the
// profiling line, recorder and snapshot notices) drawn over the top left of
// the picture with an 8x8 font, while "bProfile" is set.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int osd_line_count = 8;
inline constexpr int osd_text_capacity = 138;

struct OsdLine {
    std::uint8_t active;
    char text[osd_text_capacity + 1];
    bool expires;           // else the line stays until removed
    std::uint32_t expiry_ms; // the millisecond clock at which it goes
    std::int32_t blink;      // 1: shown for 128 ms, hidden for 128 ms
};
extern OsdLine g_osd_lines[osd_line_count];

// The glyphs of the character codes 32 to 126, one byte per row from the
// top, bit 7 the leftmost dot. Codes 96 and 123 to 126 are pictures: a
// diamond, a spade, a bar over the full height, an arrow to the top left and
// a triangle pointing left.
inline constexpr int osd_first_glyph = 32;
inline constexpr int osd_glyph_count = 95;
extern const std::array<std::array<std::uint8_t, 8>, osd_glyph_count> g_osd_font;

// Takes the first free slot for a new line (slot 0 when all eight are in
// use): the text cut to 138 characters; a negative duration keeps it until
// removed; blink 1 makes it blink. The slot.
std::int32_t osd_add(const char* text, std::int32_t duration_ms, std::int32_t blink);
// Replaces the text of a line in use; nothing for a free or invalid slot.
void osd_set_text(std::int32_t slot, const char* text);
// Frees a slot; nothing for an invalid one.
void osd_remove(std::int32_t slot);
// Draws the lines in use into the locked surface (pitch in pixels from one
// host line to the next), line s from host line 16 s and pixel 16, every
// dot two pixels wide on every second host line, at most 49 characters;
// then frees the lines whose time is over.
void osd_draw_all(std::uint16_t* frame, std::int32_t pitch);
