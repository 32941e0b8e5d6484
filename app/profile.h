// The frame's profiling timers: how long the host spends on parts of each
// emulated frame, measured with the processor's time-stamp counter.
#pragma once

#include <cstdint>

// A time-stamp-counter stopwatch: the average of its last 50 spans in
// milliseconds (0 until 50 were measured). A start of 0 is a stopwatch that
// does not run: its stop measures nothing.
struct ProfileTimer {
    std::uint64_t start;
    float average_ms;
    float accumulated; // ticks since the last average
    std::int32_t count;
};

// The frame (T), the rendering (G) and the sound mixing (S).
extern ProfileTimer g_profile_timer_total;
extern ProfileTimer g_profile_timer_graphics;
extern ProfileTimer g_profile_timer_sound;

// Counter ticks per millisecond: 1 until measured; then the ticks counted
// against the host's monotonic clock since the calibration began, taken
// afresh at each average until a second of that clock has passed, and kept
// from then on.
extern std::int32_t g_tsc_ticks_per_ms;

// Begins measuring the counter's rate against the host's monotonic clock,
// without waiting: the frames that follow finish the measurement. Begun at
// the first start-up of the process; a machine started again in the same
// process keeps the figure.
void prof_calibrate();
void prof_start(ProfileTimer& timer);
void prof_stop(ProfileTimer& timer);
