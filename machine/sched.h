// The scheduler of the emulated machine, which runs between CPU
// slices, carries out the chips' events that are due, raises their
// interrupts and tells how long the CPU may run.
//
// How the machine hangs together, for a first change:
//
// Slots. sched.cpp keeps one table of slots, one per timed source: the
// frame end, the Timer B line event, Timers A-D, the floppy controller,
// the keyboard tick, the VBL and the HBL, in the order in which events
// that fall due together are taken. A slot names the chip's service, the
// chip's time of its next event, the MFP channel it raises, and how that
// time moves at the frame end. A new timed source is one more row.
//
// Chips serve their own events. The scheduler knows times only: a pass
// calls each slot's service (mfp_serve_timer_a, fdc_serve,
// acia_serve_keyboard_tick ...), which does what is due at the odometer and
// offers its next time (sched_offer in clock.h). The MFP's interrupt
// delivery and its timers' run rule live in mfp.h, the floppy controller's
// action in floppy/fdc.cpp, the keyboard ACIA's receive in acia.cpp.
//
// One frame end. sched_next_event returns -1 when the frame is due and
// does nothing else; machine_step (machine.h), the one step of the frame
// loop, the debug run and the debugger, then calls the shell's frame end.
// That runs machine_end_frame (render, mix, move every slot's time back a
// frame with sched_rebase, begin the next frame) with the host's display
// handed in through MachineFrameHost, and writes the sound, polls the
// joystick and paces the run around it.
//
// One struct per chip. Each chip keeps its state in one global struct
// (g_mfp, g_shifter, g_blitter, g_acia, g_ikbd, g_ym, g_dmasound, g_fdc,
// and g_sched for the scheduler itself), so that a test fixture copies and
// puts back a whole chip, and a constant table (prescalers, colours, plane
// decoding) stays outside it.
//
// One field list per snapshot chunk. A chunk's fields are listed once, as
// a template over the transfer (mfp_fields, shifter_fields, sched_fields
// ...; media/snapshot_fields.h): the save runs it with a writer, the load
// with a reader into a copy of the chip, which it checks before it takes
// it over, and tests/media/test_chunk_fields.cpp counts it against the
// struct's members, so a member left out of the list is caught.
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
