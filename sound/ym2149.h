// The YM2149 sound chip as the 68000 reaches it: the page $FF8800-$FF88FF,
// register select at $FF8800 and data at $FF8802, mirrored every four
// bytes (odd addresses read $FF and ignore writes). The dispatch adds the
// page's wait states.
#pragma once

#include <array>
#include <cstdint>

#include "machine/io_page.h"

struct SnapshotFile;

// The register number last written to $FF8800, the whole byte (16-255
// select nothing).
extern std::int32_t g_psg_selected;

// The values last written to registers 0-15, unmasked. Registers 14 and
// 15 are the chip's I/O ports, which make no sound: port A carries the
// floppy's side select in bit 0 (0 selects side 1) and the drive selects
// of drives A and B in bits 1 and 2 (active low).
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
// psg_event_end. A write that finds the list full is kept in the shadow,
// and the chip takes its value at the frame end.
inline constexpr int psg_event_capacity = 20032;
inline constexpr std::int32_t psg_event_end = 0x7FFFFF;
extern PsgEvent g_psg_events[psg_event_capacity + 1];
extern PsgEvent* g_psg_event_cursor;
extern std::int32_t g_psg_event_time;

// The output level of each 4-bit volume, a third of the chip's
// logarithmic curve so that three channels at full level stay within 16
// bits.
extern const std::uint16_t g_ym_volume_table[16];

// The sound generator: three tone channels, the noise and the envelope,
// their state carried from frame to frame. Steps and phases are fixed
// point: a tone's phase makes one period in 2^32, the noise shifts when
// its accumulator passes 65,536, and the envelope's position makes one pass
// of its 32 steps in 2^32.
struct Ym2149 {
    enum LevelSource : std::uint8_t { fixed, envelope };

    // The chip runs from clock / divider and renders rate samples a second.
    Ym2149(std::int32_t clock, std::int32_t divider, std::int32_t rate);

    std::uint32_t sample_step; // cycles per output sample in this frame, 12-bit fixed point
    std::int32_t min_sample, max_sample;
    std::uint8_t reset_requested;
    std::int32_t rate, chip_clock;
    std::int32_t regs[14];
    std::uint32_t sample_time; // how much of the current sample the events have used up
    std::uint32_t tone_step[3], tone_phase[3];
    std::uint32_t fixed_level[3], envelope_level;
    std::uint32_t tone_off[3], noise_off[3]; // 0xFFFF where the mixer turns it off
    LevelSource level_source[3];
    std::uint32_t noise_step, noise_acc, noise_lfsr, noise_out;
    std::uint8_t r13_written;
    std::uint32_t envelope_step, envelope_pos, envelope_repeat, envelope_shape;
    std::uint8_t envelope_table[16][64]; // level of each step: the first pass, then the repeated half
    double cycles_per_sample;            // CPU cycles per sample x 4096
};

// The ST's chip: 2 MHz from the 8 MHz CPU clock, 44,100 samples a second.
extern Ym2149 g_ym;

// Writes n samples of the sound chip into the mix buffer (not added),
// replaying the frame's register writes from the start of the list against
// the sample clock; writes that come after the last sample take effect
// before the next frame's first one.
void ym_render(const PsgEvent* events, std::int32_t* output, std::int32_t n);
// The machine reset, which comes between frames: the chip is reset before
// it replays the next frame's writes.
void ym_request_reset();
// The mixer's tones and noises off, the three volumes 0 and the noise
// register reloaded; phases, steps and the envelope stay.
void ym_reset();
// The low bytes of R0-R13; whether R13 was written since the last call
// (the flag is cleared in any case).
void ym_read_registers(std::uint8_t* destination, bool* r13_written = nullptr);

// The chip's state in the "SND!" snapshot chunk: a version, the low bytes
// of R0-R13 (saving clears the R13 flag), then the registers as the 68000
// reads them back, the register selected and a reset waiting for the next
// frame. Loading applies R0-R13 in
// register order as the chip takes writes, so the envelope restarts; false
// when the file ends first, and then nothing is applied.
bool ym_save_state(SnapshotFile& file);
bool ym_load_state(SnapshotFile& file);

// The I/O reset of the register shadow: the mixer's tones and noises off,
// the three levels 0. The chip itself is reset separately.
void ym_io_reset();
