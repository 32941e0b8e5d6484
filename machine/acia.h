// The two 6850 ACIAs at $FFFC00-$FFFCFF (keyboard at $FFFC00/$FFFC02, MIDI
// at $FFFC04/$FFFC06) and the keyboard processor behind the first. Nothing
// is connected to the MIDI ports. Byte registers only: every word access of
// the page reads $FFFF and is ignored.
#pragma once

#include <cstdint>

#include "cpu/cpu.h"
#include "machine/clock.h"
#include "machine/io_page.h"

// The keyboard tick, every 10,016 cycles.
inline constexpr std::int32_t acia_keyboard_tick_cycles = 10016;

// The two chips' state: the page (byte 0 keyboard control/status, 2
// keyboard data, 4 MIDI control, 6 MIDI data; a keyboard control write
// reads back as the status) and the time of the next keyboard tick.
struct Acia {
    IoShadowPage regs = {};
    std::int32_t next = acia_keyboard_tick_cycles;
};

extern Acia g_acia;

extern const IoPageHandlers g_acia_io;

// The scheduler's slot that runs the keyboard tick. At each tick the
// keyboard processor's clock runs on and it scans the host's input; a byte
// it has for the 68000 then arrives in the keyboard ACIA: the receive
// register full with an interrupt request, the keyboard interrupt line (the
// MFP's GPIP bit 4) asserted. True when the MFP's interrupt was queued.
bool acia_keyboard_tick(const SchedPass& pass);
// Served in every pass: the test of whether the tick is due is inlined
// into it.
[[gnu::always_inline]] inline bool acia_serve_keyboard_tick(SchedPass& pass)
{
    if (g_cpu_context.odometer >= g_acia.next && acia_keyboard_tick(pass))
        return true;
    sched_offer(pass, g_acia.next, event_acia);
    return false;
}

// $FFFC00: the status byte, with the transmit register always empty (bit 1).
std::uint32_t acia_read_keyboard_status(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
// $FFFC02: the received byte; the status is cleared, the MFP's GPIP bit 4
// (the keyboard interrupt line) released, and the access costs 8 wait
// cycles.
std::uint32_t acia_read_keyboard_data(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
// $FFFC04: the MIDI status with nothing on the line: the transmit register
// empty, nothing received, no interrupt.
std::uint32_t acia_read_midi_status(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
// $FFFC06: the MIDI receive register, which never gets a byte.
std::uint32_t acia_read_midi_data(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
// $FFFC00, $FFFC04: stored.
void acia_write_control(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);
// $FFFC06: the byte goes out on the MIDI line, to nothing.
void acia_write_midi_data(std::uint32_t address, std::uint32_t value, const MemoryRegion* region,
                          std::int32_t cycle_time);
// $FFFC02: a command byte or a parameter byte for the keyboard processor.
void acia_write_keyboard_data(std::uint32_t address, std::uint32_t value, const MemoryRegion* region,
                              std::int32_t cycle_time);
