// The clock of the emulated machine: the scheduler that runs between CPU
// slices, carries out the chips' events that are due, raises their
// interrupts and tells how long the CPU may run. Its slots, in sched.cpp,
// name each timed source and the chip's service that runs it.
#pragma once

#include <cstdint>

// A frame: 313 lines of 512 cycles, at 50 Hz and at 60 Hz alike.
inline constexpr std::int32_t frame_cycles = 160256;
inline constexpr std::int32_t line_cycles = 512;
inline constexpr std::int32_t frame_lines = 313;

// The events the scheduler reports; also the index of the debugger's
// break-on-interrupt flags.
enum EventCode : std::int32_t {
    event_vbl = 0,
    event_hbl = 1,
    event_timer_a = 2,
    event_timer_b = 3, // and the Timer B line event
    event_timer_c = 4,
    event_timer_d = 5,
    event_acia = 6,    // and the keyboard tick
    event_fdc = 7,
    event_frame_end = 8,
};

// The event the last call returned for (frame end after a frame end).
extern std::int32_t g_last_event;
extern std::int32_t g_vbl_next;
extern std::int32_t g_hbl_next;
// The next Timer B line event, without the line's jitter.
extern std::int32_t g_line_event_next;
extern std::int32_t g_line_counter;  // line events passed in this frame
extern std::int32_t g_frame_counter; // frames since start; indexes the jitter
// 0 or 4 cycles added to the line events, by frame and line.
inline constexpr int line_jitter_size = 33;
extern const std::int32_t g_line_jitter[line_jitter_size];

// One pass of the scheduler over its slots: the in-service level of the
// MFP at the start of the pass, the nearest time the slots have offered so
// far, and what the slots tell the later ones (a line event passed, the
// frame is due).
struct SchedPass {
    std::int32_t in_service_level;
    std::int32_t nearest;
    bool line_event;
    bool frame_due;
};

// A slot offers the time of its next event: the nearest one so far becomes
// the pass's, with its event code in g_last_event. On equal times the slot
// served first keeps its code.
inline void sched_offer(SchedPass& pass, std::int32_t time, EventCode code)
{
    if (time < pass.nearest) {
        pass.nearest = time;
        g_last_event = code;
    }
}

// Carries out the events due at the odometer. -1 when the frame is due
// (nothing else is done then: the caller ends the frame); 0 when an
// interrupt was queued (g_last_event names its event); otherwise the cycles
// to the nearest event rounded up to a multiple of 4, which is 0 or negative
// when that event is already past.
std::int32_t sched_next_event();

// The frame's copy of screen memory, from the frame's video address, and the
// screen window that watches the 68000's writes there: taken at every frame
// start, and again when a snapshot has brought RAM back.
void sched_copy_screen();

// The frame end's move of every event time back by one frame (with the
// odometer), or to its restart time, as each slot says.
void sched_rebase();

// The "IT! " snapshot chunk: the scheduler's event times and counters.
struct SnapshotFile;
bool sched_save_chunk(SnapshotFile& file);
bool sched_load_chunk(SnapshotFile& file);
