// The YM2149 sound chip as the 68000 reaches it: the page $FF8800-$FF88FF,
// register select at $FF8800 and data at $FF8802, mirrored every four
// bytes (odd addresses read $FF and ignore writes). The dispatch adds the
// page's wait states.
#pragma once

#include <array>
#include <cstdint>

#include "cpu/io.h"

// The register number last written to $FF8800, the whole byte (16-255
// select nothing).
extern std::int32_t g_psg_selected;

// The values last written to registers 0-15, unmasked.
extern std::array<std::uint8_t, 16> g_psg_regs;

extern const IoPageHandlers g_psg_io;

// $FF8800 + 4k: a write selects the register (a word write through
// io_word_high_byte takes its high byte); a read gives the selected
// register's value, $FF when the selection is above 15 (the word read: the
// value over $FF).
void ym_port_select(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);
std::uint32_t ym_port_read_data(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
std::uint32_t ym_port_read_data_word(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);

// $FF8802 + 4k: a write stores the value of a selected register 0-15 (a
// word write takes its high byte); a read gives the selected register's
// number (the word read: the number over $FF).
void ym_port_write(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);
std::uint32_t ym_port_read_select(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
std::uint32_t ym_port_read_select_word(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);

// One timed register write of the frame: delta is the cycles since the
// previous record (the first counts from cycle 0 of the frame).
struct PsgEvent {
    std::int32_t delta;
    std::int32_t reg;
    std::int32_t value;
};

// The frame's register writes, one record for every 8 cycles of a frame
// and the end mark: the frame driver rewinds the cursor and the time at
// every frame start and ends the list at the frame end with a delta of
// 0x7FFFFF.
inline constexpr int psg_event_capacity = 20032;
extern PsgEvent g_psg_events[psg_event_capacity + 1];
extern PsgEvent* g_psg_event_cursor;
extern std::int32_t g_psg_event_time;

// Writes n samples of the sound chip into the mix buffer (not added),
// replaying the frame's register writes from the start of the list.
void ym_render(const PsgEvent* events, std::int32_t* output, std::int32_t n);
// The chip is reset before it renders its next samples (machine reset).
void ym_request_reset();

// Until the generator exists, the chip object is only a name and its
// registers are the shadow's.
struct Ym2149 {};
extern Ym2149 g_ym;
// The low bytes of R0-R13; whether R13 was written since the last call
// (the flag is cleared in any case).
void ym_read_registers(std::uint8_t* destination, bool* r13_written = nullptr);

// The I/O reset of the register shadow: the mixer's tones and noises off,
// the three levels 0. The chip itself is reset separately.
void ym_io_reset();
