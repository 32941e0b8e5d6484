// The frame's profiling timers and the status lines drawn over the picture.
#pragma once

#include <cstdint>

// A time-stamp-counter stopwatch: the average of its last 50 spans.
struct ProfileTimer {
    std::uint32_t start;
    float average_ms;
    float accumulated;
    std::int32_t count;
};

// The frame (T), the rendering (G) and the sound mixing (S).
extern ProfileTimer g_profile_timer_total;
extern ProfileTimer g_profile_timer_graphics;
extern ProfileTimer g_profile_timer_sound;

void prof_calibrate();
void prof_start(ProfileTimer& timer);
void prof_stop(ProfileTimer& timer);

// Status lines: take a slot for a new line (duration -1 keeps it), change
// its text, draw the active lines into the locked surface (pitch in pixels
// per host line).
std::int32_t osd_add(const char* text, std::int32_t duration_ms, std::int32_t blink);
void osd_set_text(std::int32_t slot, const char* text);
void osd_remove(std::int32_t slot);
void osd_draw_all(std::uint16_t* frame, std::int32_t pitch);
