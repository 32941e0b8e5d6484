#include "sound/dmasound.h"

#include <algorithm>
#include <memory>

#include "machine/clock.h"
#include "machine/memory.h"
#include "media/snapshot_fields.h"

constinit DmaSound g_dmasound;

const std::uint32_t g_dma_periods[4] = {1227, 640, 320, 160};

namespace {

// The registers by their offset in the page.
enum DmaSoundRegister : unsigned {
    dma_control = 0x01,
    dma_start_high = 0x03,
    dma_counter_high = 0x09,
    dma_counter_middle = 0x0B,
    dma_counter_low = 0x0D,
    dma_end_high = 0x0F,
    dma_mode = 0x21,
};

constexpr std::uint8_t control_play = 0x01;
constexpr std::uint8_t control_loop = 0x02;
constexpr std::uint8_t mode_mono = 0x80;

// The DMA reaches the 4 MB RAM area of the memory block and wraps within it.
constexpr std::uint32_t dma_address_mask = 0x3FFFFF;
constexpr std::uint32_t dma_frame_mask = 0x3FFFFE;

// The Microwire's volumes run from 0 to 128 in twenty steps of the LMC1992's
// 0-20 range.
constexpr std::int32_t microwire_full_volume = 128;
constexpr std::int32_t microwire_steps = 20;
constexpr std::int32_t start_volume = 256;

bool playing() { return g_dmasound.control & control_play; }

std::int32_t sample_byte(std::uint32_t address)
{
    return static_cast<std::int8_t>(g_ram_base[(address & dma_address_mask) ^ 1]);
}

void set_volume(std::uint32_t command)
{
    const std::int32_t level =
        std::min<std::int32_t>(command & 0x1F, microwire_steps) * microwire_full_volume / microwire_steps;
    if ((command & 0x540) == 0x540)
        g_dmasound.volume_left = level;
    else if ((command & 0x540) == 0x500)
        g_dmasound.volume_right = level;
}

void start_changed()
{
    g_dmasound.start = dmasound_frame_address(dma_start_high);
    if (!playing()) {
        g_dmasound.current = g_dmasound.start;
        dmasound_update_counter();
    }
}

// A frame address byte keeps 6 bits at the top of the address and drops
// bit 0 at its foot.
std::uint32_t frame_byte_mask(std::uint32_t offset)
{
    static constexpr std::uint8_t masks[3] = {0x3F, 0xFF, 0xFE};
    const std::uint32_t even = offset & ~1u;
    return masks[(even - (even < 0x0E ? 0x02 : 0x0E)) / 2];
}

// A logged write takes effect on the play state.
void apply(std::uint32_t offset, std::uint32_t v)
{
    IoShadowPage& r = g_dmasound.regs;
    const auto byte = [](std::uint32_t x) { return static_cast<std::uint8_t>(x); };
    switch (offset & ~1u) {
    case 0x00: // writing play while playing starts the frame again
        r[dma_control] = g_dmasound.control = byte(v & (control_play | control_loop));
        if (v & control_play) {
            g_dmasound.current = g_dmasound.start;
            dmasound_update_counter();
        }
        break;
    case 0x02: // the frame start's high, middle and low bytes
    case 0x04:
    case 0x06:
        r[offset | 1] = byte(v & frame_byte_mask(offset));
        start_changed();
        break;
    case 0x0E: // the frame end's
    case 0x10:
    case 0x12:
        r[offset | 1] = byte(v & frame_byte_mask(offset));
        g_dmasound.end = dmasound_frame_address(dma_end_high);
        break;
    case 0x20: // a slower rate brings the next sample at once
        r[dma_mode] = g_dmasound.mode = byte(v & 0x83);
        g_dmasound.period = g_dma_periods[v & 3];
        g_dmasound.phase = std::min(g_dmasound.phase, g_dmasound.period);
        break;
    case 0x22:
        r[0x22] = byte(v >> 8);
        r[0x23] = byte(v);
        set_volume(v);
        break;
    case 0x24:
        r[0x24] = byte(v >> 8);
        r[0x25] = byte(v);
        break;
    default:
        break;
    }
}

// One sample at the DMA rate: silence unless playing; a mono byte, or a
// stereo pair each at its Microwire volume. A frame keeps its first 1,001;
// the play address stands still for any after them.
void produce_sample()
{
    if (g_dmasound.sample_count >= dma_sound_sample_capacity)
        return;
    std::int32_t sample = 0;
    if (playing()) {
        if (g_dmasound.mode & mode_mono) {
            sample = sample_byte(g_dmasound.current) * 128;
            g_dmasound.current = (g_dmasound.current + 1) & dma_address_mask;
        } else {
            sample = sample_byte(g_dmasound.current) * g_dmasound.volume_left +
                     sample_byte(g_dmasound.current + 1) * g_dmasound.volume_right;
            g_dmasound.current = (g_dmasound.current + 2) & dma_address_mask;
        }
        if (g_dmasound.current == g_dmasound.end) {
            g_dmasound.current = g_dmasound.start;
            if (!(g_dmasound.control & control_loop)) {
                g_dmasound.control &= static_cast<std::uint8_t>(~control_play);
                g_dmasound.regs[dma_control] &= static_cast<std::uint8_t>(~control_play);
            }
        }
    }
    dmasound_update_counter();
    g_dmasound.samples[g_dmasound.sample_count++] = sample;
}

// `samples` samples while stopped, as produce_sample makes each of them.
void produce_silence(std::uint32_t samples)
{
    const std::int32_t room = dma_sound_sample_capacity - g_dmasound.sample_count;
    if (room <= 0)
        return;
    const std::int32_t n = static_cast<std::int32_t>(std::min<std::uint32_t>(samples, static_cast<std::uint32_t>(room)));
    dmasound_update_counter();
    std::fill_n(g_dmasound.samples + g_dmasound.sample_count, n, 0);
    g_dmasound.sample_count += n;
}

// A write goes into the log at its time. The record that the replay already
// stands on has had part of its wait used up by a catch-up, so its wait is
// counted from where the replay is. A full log takes no more records: the
// sound catches up with the write, which then takes effect at once.
void log_write(std::uint32_t offset, std::uint32_t value, std::int32_t cycle_time)
{
    const std::int32_t now = std::max(cycle_time, g_dmasound.event_time);
    DmaSound& d = g_dmasound;
    const std::int32_t e = d.event_cursor;
    if (e == dma_sound_event_capacity) {
        dmasound_run_until(static_cast<std::uint32_t>(std::max(now, 0)));
        apply(offset, value);
        g_dmasound.event_time = now;
        return;
    }
    std::int32_t delta = now - g_dmasound.event_time;
    if (e == d.replay)
        delta = std::max<std::int32_t>(0, now - static_cast<std::int32_t>(g_dmasound.time));
    g_dmasound.event_time = now;
    d.events[e] = {delta, offset, value};
    d.events[e + 1].delta = dma_sound_end_mark;
    d.event_cursor = e + 1;
}

} // namespace

std::uint32_t dmasound_read_byte(std::uint32_t address, const MemoryRegion*, std::int32_t cycle_time)
{
    dmasound_catch_up(cycle_time);
    return g_dmasound.regs[address & 0xFF];
}

std::uint32_t dmasound_read_word(std::uint32_t address, const MemoryRegion*, std::int32_t cycle_time)
{
    dmasound_catch_up(cycle_time);
    return io_shadow_word(g_dmasound.regs, address);
}

std::uint32_t dmasound_read_counter(std::uint32_t address, const MemoryRegion*, std::int32_t cycle_time)
{
    dmasound_catch_up(cycle_time);
    const std::uint32_t byte = g_dmasound.regs[(address & 0xFF) | 1];
    return (address & 1) ? byte : 0xFF00 | byte;
}

std::uint32_t dmasound_read_microwire(std::uint32_t, const MemoryRegion*, std::int32_t) { return 0; }

void dmasound_write_byte(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t cycle_time)
{
    g_dmasound.regs[address & 0xFF] = static_cast<std::uint8_t>(value);
    log_write(address & 0xFF, value & 0xFF, cycle_time);
}

void dmasound_write_word(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t cycle_time)
{
    io_store_shadow_word(g_dmasound.regs, address, value);
    log_write(address & 0xFE, value & 0xFFFF, cycle_time);
}

constexpr IoPageHandlers g_dma_sound_io = [] {
    IoPageHandlers page = io_unmapped_page();
    for (const unsigned offset : {0x01, 0x03, 0x05, 0x07, 0x0F, 0x11, 0x13, 0x21, 0x23, 0x25})
        page.write_byte[offset] = dmasound_write_byte;
    for (const unsigned offset : {0x00, 0x02, 0x04, 0x06, 0x0E, 0x10, 0x12, 0x20, 0x22, 0x24})
        page.write_word[offset >> 1] = dmasound_write_word;
    for (const unsigned offset : {0x01, 0x03, 0x05, 0x07, 0x0F, 0x11, 0x13, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26})
        page.read_byte[offset] = dmasound_read_byte;
    for (const unsigned offset : {0x00, 0x02, 0x04, 0x06, 0x0E, 0x10, 0x12, 0x20, 0x24})
        page.read_word[offset >> 1] = dmasound_read_word;
    for (const unsigned offset : {0x09, 0x0B, 0x0D}) {
        page.read_byte[offset] = dmasound_read_counter;
        page.read_word[offset >> 1] = dmasound_read_counter;
    }
    page.read_word[0x22 >> 1] = dmasound_read_microwire;
    return page;
}();

void dmasound_run_until(std::uint32_t t)
{
    DmaSound& ds = g_dmasound;
    if (ds.replay < 0 || ds.time > t)
        return;
    if (ds.phase > ds.period)
        ds.phase = 0;
    std::uint32_t remain = t - ds.time;
    for (;;) {
        const std::uint32_t a = ds.period - ds.phase; // cycles to the next sample
        // The record after the last write waits for the next one: it is
        // never due.
        const bool logged = ds.replay != ds.event_cursor;
        DmaSoundEvent& next = ds.events[ds.replay];
        const std::uint32_t d = logged ? static_cast<std::uint32_t>(next.delta) : 0xFFFFFFFFu;
        if (remain < a && remain < d) {
            ds.time += remain;
            ds.phase += remain;
            if (logged)
                next.delta -= static_cast<std::int32_t>(remain);
            return;
        }
        if (logged && d <= a) { // the write comes first, or with the sample
            ds.time += d;
            ds.phase += d;
            remain -= d;
            apply(next.offset, next.value);
            ++ds.replay;
        } else if (!playing() && ds.period != 0) {
            // Stopped: every sample up to the next write, or to t, is
            // silence with the counter standing still, made in one go.
            const std::uint32_t last = logged ? std::min(remain, d - 1) : remain;
            const std::uint32_t samples = 1 + (last - a) / ds.period;
            const std::uint32_t span = a + (samples - 1) * ds.period;
            ds.time += span;
            ds.phase = 0;
            if (logged)
                next.delta -= static_cast<std::int32_t>(span);
            remain -= span;
            produce_silence(samples);
        } else {
            ds.time += a;
            ds.phase = 0;
            if (logged)
                next.delta -= static_cast<std::int32_t>(a);
            remain -= a;
            produce_sample();
        }
        if (remain == 0)
            return;
    }
}

void dmasound_catch_up(std::int32_t cycle_time) { dmasound_run_until(static_cast<std::uint32_t>(std::max(cycle_time, 0))); }

void dmasound_begin_frame()
{
    g_dmasound.sample_count = 0;
    g_dmasound.time = 0;
    g_dmasound.phase = 0;
    g_dmasound.event_cursor = 0;
    g_dmasound.replay = 0;
    g_dmasound.event_time = 0;
    g_dmasound.events[0].delta = dma_sound_end_mark;
    g_dmasound.frame_fresh = 1;
}

void dmasound_end_frame()
{
    if (!g_dmasound.frame_fresh)
        dmasound_begin_frame();
    dmasound_run_until(frame_cycles);
    // A write made by the frame's last instruction, past the frame's end,
    // takes effect now rather than being dropped with the log.
    DmaSound& d = g_dmasound;
    while (d.replay != d.event_cursor) {
        apply(d.events[d.replay].offset, d.events[d.replay].value);
        ++d.replay;
    }
    g_dmasound.frame_fresh = 0;
}

void dmasound_mix(std::int32_t* mix, std::int32_t n)
{
    if (n <= 0 || g_dmasound.sample_count <= 0)
        return;
    const auto step =
        static_cast<std::uint32_t>(static_cast<std::int64_t>(g_dmasound.sample_count) * 65536 / n);
    std::uint32_t position = 0;
    for (std::int32_t i = 0; i < n; ++i, position += step)
        mix[i] += g_dmasound.samples[position >> 16];
}

// The frame starts afresh as well, so that what the 68000 writes between
// the reset and the next frame start is not lost, and a reset in the middle
// of a frame leaves no replay behind the new log.
void dmasound_reset()
{
    g_dmasound.start = 0;
    g_dmasound.end = 0;
    g_dmasound.current = 0;
    g_dmasound.regs[dma_control] = g_dmasound.control = 0;
    g_dmasound.regs[dma_mode] = g_dmasound.mode = 0;
    g_dmasound.period = g_dma_periods[3];
    dmasound_begin_frame();
}

std::uint32_t dmasound_frame_address(unsigned offset)
{
    const IoShadowPage& r = g_dmasound.regs;
    return static_cast<std::uint32_t>(r[offset] & 0x3F) << 16 | static_cast<std::uint32_t>(r[offset + 2]) << 8 |
           (r[offset + 4] & 0xFEu);
}

void dmasound_update_counter()
{
    g_dmasound.regs[dma_counter_high] = static_cast<std::uint8_t>((g_dmasound.current >> 16) & 0x3F);
    g_dmasound.regs[dma_counter_middle] = static_cast<std::uint8_t>(g_dmasound.current >> 8);
    g_dmasound.regs[dma_counter_low] = static_cast<std::uint8_t>(g_dmasound.current & 0xFE);
}

bool dmasound_save_chunk(SnapshotFile& file)
{
    SnapshotWriter writer{file};
    dmasound_fields(writer, g_dmasound);
    return true;
}

namespace {

// A volume from a file: the Microwire's range, or the start volume that no
// command has replaced yet.
std::int32_t restored_volume(std::int32_t v) { return v == start_volume ? v : std::clamp(v, 0, microwire_full_volume); }

} // namespace

// The addresses come back within the RAM area, the volumes within their
// range, and a missing rate from the mode register.
bool dmasound_load_chunk(SnapshotFile& file)
{
    const auto read = std::make_unique<DmaSound>(g_dmasound);
    SnapshotReader reader{file};
    dmasound_fields(reader, *read);
    if (file.failed)
        return false;
    dmasound_reset();
    DmaSound& d = g_dmasound;
    const IoShadowPage& page = read->regs;
    d.regs = page;
    d.control = page[dma_control] & (control_play | control_loop);
    d.mode = page[dma_mode] & 0x83;
    d.start = read->start & dma_frame_mask;
    d.end = read->end & dma_frame_mask;
    d.current = read->current & dma_address_mask;
    d.volume_left = restored_volume(read->volume_left);
    d.volume_right = restored_volume(read->volume_right);
    d.time = read->time;
    d.phase = read->phase;
    d.period = read->period ? read->period : g_dma_periods[page[dma_mode] & 3];
    return true;
}
