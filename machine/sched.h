// The scheduler of the emulated machine, which runs between CPU
// slices, carries out the chips' events that are due, raises their
// interrupts and tells how long the CPU may run. Its slots, in sched.cpp,
// name each timed source and the chip's service that runs it.
#pragma once

#include <cstdint>

#include "machine/acia.h"
#include "machine/clock.h"

// 0 or 4 cycles added to the line events, by frame and line.
inline constexpr int line_jitter_size = 33;
extern const std::int32_t g_line_jitter[line_jitter_size];

// Carries out the events due at the odometer. -1 when the frame is due
// (nothing else is done then: the caller ends the frame); 0 when an
// interrupt was queued (g_sched.last_event names its event); otherwise the cycles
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

// The "IT! " snapshot chunk: the scheduler's event times and counters, and
// the keyboard tick's time among them.
template <class Io> void sched_fields(Io& io, Sched& sched, Acia& acia)
{
    io.version(1);
    io.i32(sched.last_event);
    io.i32(acia.next);
    io.i32(sched.vbl_next);
    io.i32(sched.line_counter);
    io.i32(sched.reserved);
    io.i32(sched.hbl_next);
    io.i32(sched.line_event_next);
    io.i32(sched.frame_counter);
    io.skip(acia.regs); // the ACIAs' registers are not kept in the file
}

struct SnapshotFile;
bool sched_save_chunk(SnapshotFile& file);
bool sched_load_chunk(SnapshotFile& file);
