// The machine's clock as the chips see it: the frame's timing, the codes
// of the scheduler's events, the frame and line counters, and the pass of
// the scheduler (machine/sched.h) in which each chip's service carries out
// its due events and offers its next one.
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

// The scheduler's own state: the event the last pass returned for (frame
// end after a frame end), the times of its own slots (the VBL, the HBL and
// the Timer B line event, the last without the line's jitter), the line
// events passed in this frame, the frames since start (which index the
// jitter), and a word of its snapshot chunk that nothing uses, carried from
// load to save. The chips keep the times of their own slots.
struct Sched {
    std::int32_t last_event = 0;
    std::int32_t vbl_next = 80;
    std::int32_t hbl_next = 16;
    std::int32_t line_event_next = 432;
    std::int32_t line_counter = 0;
    std::int32_t frame_counter = 330;
    std::int32_t reserved = 0;
};

extern Sched g_sched;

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
// the pass's, with its event code in g_sched.last_event. On equal times the
// slot served first keeps its code.
inline void sched_offer(SchedPass& pass, std::int32_t time, EventCode code)
{
    if (time < pass.nearest) {
        pass.nearest = time;
        g_sched.last_event = code;
    }
}
