// The STE's DMA sound and Microwire registers, $FF8900-$FF89FF. The
// dispatch lets only an STE reach them; a plain ST takes a bus error.
//
// The 68000's writes are kept in a shadow page and logged with their cycle
// times; the sound itself is made lazily, by walking the log and the sample
// clock up to a cycle time: when the 68000 reads a register (so that the
// frame counter it reads is current) and at the frame end. The frame's
// samples, at the DMA rate, are then stretched over the frame's output.
#pragma once

#include <cstdint>

#include "machine/io_page.h"

extern const IoPageHandlers g_dma_sound_io;

// One logged register write: the cycles since the write before it, the
// register's offset in the page (odd for a byte write, even for a word
// write) and the byte or word written.
struct DmaSoundEvent {
    std::int32_t delta;
    std::uint32_t offset;
    std::uint32_t value;
};

// The frame's log; the record after the last write is always an end mark
// (a delta no frame reaches).
inline constexpr int dma_sound_event_capacity = 20033;
inline constexpr std::int32_t dma_sound_end_mark = 0x7FFFFFFF;

// The frame's samples at the DMA rate; a frame at the fastest rate makes
// 1,001 of them.
inline constexpr int dma_sound_sample_capacity = 1001;

// Cycles per sample for the rates 6.25, 12.5, 25 and 50 kHz.
extern const std::uint32_t g_dma_periods[4];

// The shadow page at program start: the frame registers' unused bytes read
// $FF.
constexpr IoShadowPage dma_sound_power_on_page()
{
    IoShadowPage page{};
    for (unsigned i = 0; i <= 0x13; i += 2)
        page[i] = 0xFF;
    return page;
}

struct DmaSound {
    // The page in ST byte order: $FF8901 control (bit 0 play, bit 1 loop),
    // $FF8903/05/07 frame start, $FF8909/0B/0D frame address counter,
    // $FF890F/11/13 frame end, $FF8921 mode (bits 0-1 rate, bit 7 mono),
    // $FF8922/23 Microwire data, $FF8924/25 Microwire mask.
    IoShadowPage regs = dma_sound_power_on_page();

    // The frame's log of writes, the next free record and the time of the
    // last write.
    DmaSoundEvent events[dma_sound_event_capacity + 1] = {};
    std::int32_t event_cursor = 0;
    std::int32_t event_time = 0;

    // The play state: the frame's start and end and the address reached
    // (68000 addresses), the cycles per sample and since the last sample,
    // the frame time up to which sound has been made, the next write to
    // apply (-1 before the first frame begins).
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t current = 0;
    std::uint32_t period = 160;
    std::uint32_t phase = 0;
    std::uint32_t time = 0;
    std::int32_t replay = -1;
    std::uint8_t frame_fresh = 0;

    // The control and mode bytes as the replay has reached them. The shadow
    // page takes a write at once, as the 68000 reads it back; the sound
    // made up to the write's time must not hear it before then (a frame set
    // up and started within one frame would play from the old address
    // until the start arrived).
    std::uint8_t control = 0;
    std::uint8_t mode = 0;

    // The Microwire's left and right volumes, 0-128; 256 each at program
    // start, until the first volume command.
    std::int32_t volume_left = 256;
    std::int32_t volume_right = 256;

    // The frame's samples so far.
    std::int32_t samples[dma_sound_sample_capacity] = {};
    std::int32_t sample_count = 0;
};
extern DmaSound g_dmasound;

// Read handlers: the shadow byte or word after the sound has caught up with
// the read; the frame address counter (as a word at the even address below
// it, with $FF in the high byte); the Microwire data word reads 0, as the
// interface is never busy.
std::uint32_t dmasound_read_byte(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
std::uint32_t dmasound_read_word(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
std::uint32_t dmasound_read_counter(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
std::uint32_t dmasound_read_microwire(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
// Write handlers: the shadow, and the write logged at its cycle time.
void dmasound_write_byte(std::uint32_t address, std::uint32_t value, const MemoryRegion* region,
                         std::int32_t cycle_time);
void dmasound_write_word(std::uint32_t address, std::uint32_t value, const MemoryRegion* region,
                         std::int32_t cycle_time);

// Makes the sound up to frame time t, applying the logged writes in time
// order; the catch-up of a register read.
void dmasound_run_until(std::uint32_t t);
void dmasound_catch_up(std::int32_t cycle_time);

// The frame: begun at every frame start (the log and the samples empty),
// run to the frame's end before the mix, added into n samples of the mix
// buffer, and reset with the machine (play stops, the fastest rate).
void dmasound_begin_frame();
void dmasound_end_frame();
void dmasound_mix(std::int32_t* mix, std::int32_t n);
void dmasound_reset();

// The 22-bit even address of the start ($03) or end ($0F) register triple.
std::uint32_t dmasound_frame_address(unsigned offset);
// The frame address counter's shadow from the address reached.
void dmasound_update_counter();

// The "DAC!" snapshot chunk: the page, the play state and the volumes.
struct SnapshotFile;
bool dmasound_save_chunk(SnapshotFile& file);
bool dmasound_load_chunk(SnapshotFile& file);

// The chunk's fields; every version holds the same ones.
template <class Io> void dmasound_fields(Io& io, DmaSound& d)
{
    io.version(1);
    io.bytes(d.regs);
    io.i32(d.start, d.end, d.current, d.volume_left, d.volume_right, d.time, d.phase, d.period);
    // The log and the samples are the frame's, which the load begins
    // afresh; the control and mode bytes come from the page.
    io.skip(d.events, d.event_cursor, d.event_time, d.replay, d.frame_fresh, d.samples, d.sample_count);
    io.skip(d.control, d.mode);
}
