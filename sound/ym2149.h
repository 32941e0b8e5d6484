// The YM2149 sound chip as the 68000 reaches it: the page $FF8800-$FF88FF,
// register select at $FF8800 and data at $FF8802, mirrored every four
// bytes (odd addresses read $FF and ignore writes). The dispatch adds the
// page's wait states.
#pragma once

#include <array>
#include <cstdint>

#include "machine/io_page.h"

struct SnapshotFile;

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

inline constexpr int psg_event_capacity = 20032;
inline constexpr std::int32_t psg_event_end = 0x7FFFFF;

// The output level of each 4-bit volume, a third of the chip's
// logarithmic curve so that three channels at full level stay within 16
// bits.
inline constexpr std::uint16_t g_ym_volume_table[16] = {
    62 / 3,   161 / 3,  265 / 3,  377 / 3,  580 / 3,  774 / 3,   1155 / 3,  1575 / 3,
    2260 / 3, 3088 / 3, 4570 / 3, 6233 / 3, 9330 / 3, 13187 / 3, 21220 / 3, 32767 / 3,
};

// The chip as the 68000 writes it, and its sound generator: three tone
// channels, the noise and the envelope, their state carried from frame to
// frame. Steps and phases are fixed point: a tone's phase makes one period
// in 2^32, the noise shifts when its accumulator passes 65,536, and the
// envelope's position makes one pass of its 32 steps in 2^32. The values
// are those of a chip just reset: the mixer's tones and noises off, the
// volumes 0, the noise register loaded.
struct Ym2149 {
    enum LevelSource : std::uint8_t { fixed, envelope };

    // The register number last written to $FF8800, the whole byte (16-255
    // select nothing).
    std::int32_t psg_selected = 0;
    // The values last written to registers 0-15, unmasked. Registers 14
    // and 15 are the chip's I/O ports, which make no sound: port A carries
    // the floppy's side select in bit 0 (0 selects side 1) and the drive
    // selects of drives A and B in bits 1 and 2 (active low).
    std::array<std::uint8_t, 16> psg_regs = {};

    // The frame's register writes, one record for every 8 cycles of a
    // frame and the end mark: the frame driver rewinds the cursor (the next
    // free record) and the time at every frame start and ends the list at
    // the frame end with a delta of psg_event_end. A write that finds the
    // list full is kept in the shadow, and the chip takes its value at the
    // frame end; unlisted_writes has bit r set for each register r that
    // did so, cleared by the frame's first write.
    PsgEvent psg_events[psg_event_capacity + 1] = {};
    std::int32_t psg_event_cursor = 0;
    std::int32_t psg_event_time = 0;
    std::uint32_t unlisted_writes = 0;

    // The chip runs from the 8 MHz CPU clock / 4 and renders 44,100 samples
    // a second.
    std::uint32_t sample_step = 0; // cycles per output sample in this frame, 12-bit fixed point
    std::int32_t min_sample = 0, max_sample = 0;
    bool reset_requested = false;
    std::int32_t rate = 44100, chip_clock = 8021248 / 4;
    std::int32_t regs[14] = {0, 0, 0, 0, 0, 0, 0, 0x7F};
    std::uint32_t sample_time = 0; // how much of the current sample the events have used up
    std::uint32_t tone_step[3] = {}, tone_phase[3] = {};
    std::uint32_t fixed_level[3] = {g_ym_volume_table[0], g_ym_volume_table[0], g_ym_volume_table[0]};
    std::uint32_t envelope_level = 0;
    std::uint32_t tone_off[3] = {0xFFFF, 0xFFFF, 0xFFFF}; // 0xFFFF where the mixer turns it off
    std::uint32_t noise_off[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    LevelSource level_source[3] = {fixed, fixed, fixed};
    std::uint32_t noise_step = 0, noise_acc = 0, noise_lfsr = 1, noise_out = 0xFFFF;
    std::uint8_t r13_written = 0;
    std::uint32_t envelope_step = 0, envelope_pos = 0, envelope_repeat = 0, envelope_shape = 0;
    double cycles_per_sample = 4096.0 / 44100 * 8021248; // CPU cycles per sample x 4096
};

// The ST's chip.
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

// The state's fields.
template <class Io> void ym_fields(Io& io, Ym2149& ym)
{
    io.version(2);
    io.low_bytes(ym.regs);
    if (io.since(2)) {
        io.bytes(ym.psg_regs);
        io.i32(ym.psg_selected, ym.reset_requested);
    } else {
        io.skip(ym.psg_regs, ym.psg_selected, ym.reset_requested);
    }
    // The frame's log of writes, which the frame driver rewinds.
    io.skip(ym.psg_events, ym.psg_event_cursor, ym.psg_event_time, ym.unlisted_writes);
    // Made again from the registers as the load writes them; the write of
    // R13 restarts the envelope and sets the R13 flag.
    io.skip(ym.tone_step, ym.fixed_level, ym.level_source, ym.tone_off, ym.noise_off, ym.noise_step,
            ym.envelope_step, ym.envelope_shape, ym.envelope_pos, ym.envelope_repeat, ym.r13_written);
    // The generators and the render's timing run on from where they stand.
    io.skip(ym.tone_phase, ym.noise_acc, ym.noise_lfsr, ym.noise_out, ym.envelope_level, ym.sample_step,
            ym.min_sample, ym.max_sample, ym.sample_time);
    // The chip's clock and rate are its own.
    io.skip(ym.rate, ym.chip_clock, ym.cycles_per_sample);
}

// The I/O reset of the register shadow: the mixer's tones and noises off,
// the three levels 0. The chip itself is reset separately.
void ym_io_reset();
