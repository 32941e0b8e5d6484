#include "machine/shifter.h"

#include <algorithm>
#include <array>

#include "machine/config.h"
#include "machine/memory.h"
#include "machine/video.h"
#include "media/snapshot_fields.h"

RasterEvent g_raster_events[raster_event_capacity + 1] = {};
constinit Shifter g_shifter{};

namespace {

bool ste() { return machine_is_ste(); }

// The byte register's offset: a word at the even address serves the odd
// one above it.
constexpr unsigned byte_register(std::uint32_t address) { return (address & 0xFF) | 1; }

// One byte of an address: bits 16-23, 8-15 or 0-7.
void replace_byte(std::uint32_t& target, unsigned shift, std::uint32_t value)
{
    target = (target & ~(0xFFu << shift)) | (value & 0xFF) << shift;
}

// The palette entry at a shadow offset as the renderer takes it: the ST word
// with its two bytes exchanged.
std::uint32_t host_order_entry(unsigned offset)
{
    const unsigned even = offset & 0xFE;
    return static_cast<std::uint32_t>(g_shifter.regs[even + 1]) << 8 | g_shifter.regs[even];
}

// Appends a record at the cycle time. The screen window's writes never
// share a time: a write at or before the list's last time is put 4 cycles
// after it, and the list's time runs ahead of the CPU's by that much.
void log_event(std::int32_t cycle_time, std::uint32_t kind, std::uint32_t value, bool screen_write = false)
{
    if (g_shifter.raster_event_cursor >= g_raster_events + raster_event_capacity)
        return; // the last record stays free for the end mark
    std::int32_t delta = cycle_time - g_shifter.raster_event_time;
    if (screen_write && delta <= 0)
        delta = 4;
    *g_shifter.raster_event_cursor++ = {delta, kind, value};
    g_shifter.raster_event_time += delta;
}

// The line a border trick edits, or nullptr when the write falls outside
// the frame's lines (the last instruction of a frame can end past it).
LineWindow* trick_line(std::int32_t cycle_time)
{
    if (cycle_time < 0 || cycle_time >= frame_cycles)
        return nullptr;
    return &g_shifter.line_windows[cycle_time / line_cycles];
}

// Line positions of the tricks, in cycles from the start of the line.
bool one_of(std::int32_t position, std::initializer_list<std::int32_t> positions)
{
    return std::find(positions.begin(), positions.end(), position) != positions.end();
}

void write_base(std::uint32_t address, std::uint32_t value, unsigned shift)
{
    g_shifter.regs[byte_register(address)] = static_cast<std::uint8_t>(value);
    replace_byte(g_shifter.video_base, shift, value);
}

// The STE's counter writes move the current frame's start, and the renderer
// reads the rest of the frame from there; the shadow keeps nothing of them.
void write_counter(std::uint32_t value, unsigned shift, std::int32_t cycle_time)
{
    if (!ste())
        return;
    replace_byte(g_shifter.video_frame_base, shift, value);
    log_event(cycle_time, raster_video_counter, g_shifter.video_frame_base & 0x3FFFFF);
}

} // namespace

std::uint32_t shifter_read_byte(std::uint32_t address, const MemoryRegion*, std::int32_t)
{
    return g_shifter.regs[address & 0xFF];
}

std::uint32_t shifter_read_ste_byte(std::uint32_t address, const MemoryRegion*, std::int32_t)
{
    return ste() ? g_shifter.regs[address & 0xFF] : 0xFF;
}

std::uint32_t shifter_read_word(std::uint32_t address, const MemoryRegion*, std::int32_t)
{
    return io_shadow_word(g_shifter.regs, address);
}

std::uint32_t shifter_read_ste_word(std::uint32_t address, const MemoryRegion*, std::int32_t)
{
    return ste() ? io_shadow_word(g_shifter.regs, address) : 0xFFFF;
}

// Each byte is the counter's at the access's time, so the bytes that one
// instruction reads at once (a MOVEP, the two halves of a word) come from
// one counter value.
std::uint32_t shifter_read_counter(std::uint32_t address, const MemoryRegion*, std::int32_t cycle_time)
{
    const std::uint32_t counter = video_update_counter(cycle_time);
    std::uint32_t byte = 0;
    switch (byte_register(address)) {
    case 0x05: byte = counter >> 16; break;
    case 0x07: byte = counter >> 8; break;
    default: byte = counter; break;
    }
    byte &= 0xFF;
    return (address & 1) ? byte : 0xFF00 | byte;
}

void shifter_write_base_high(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    write_base(address, value, 16);
}

void shifter_write_base_mid(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    write_base(address, value, 8);
}

void shifter_write_base_low(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    if (ste())
        write_base(address, value, 0);
}

void shifter_write_counter_high(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t cycle_time)
{
    write_counter(value, 16, cycle_time);
}

void shifter_write_counter_mid(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t cycle_time)
{
    write_counter(value, 8, cycle_time);
}

void shifter_write_counter_low(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t cycle_time)
{
    write_counter(value, 0, cycle_time);
}

void shifter_write_line_offset(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t cycle_time)
{
    const std::uint8_t byte = static_cast<std::uint8_t>(value);
    g_shifter.regs[0x0F] = byte;
    log_event(cycle_time, raster_line_offset | static_cast<std::uint32_t>(byte) << 16, 0);
}

// A switch to 60 Hz opens the top border in the last cycles of line 33 and
// the first of line 34, the bottom one around the end of line 262; on line
// 63 it starts the display. On a displayed line a switch to 0 at the end of
// the fetch shortens the line by one word, one at position 388 lets the
// fetch run on into the right border.
void shifter_write_sync(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t t)
{
    const std::uint32_t v = value & 3;
    g_shifter.regs[0x0A] = static_cast<std::uint8_t>(v);
    if (v & 2)
        return; // 50 Hz
    if (t >= 0x20B24 && t <= 0x20E60) {
        g_shifter.display_active = 1;
        g_shifter.bottom_border_open = 1;
    }
    if (t >= 0x4320 && t <= 0x4410) {
        g_shifter.display_active = 1;
        g_shifter.top_border_open = 1;
    }
    if (t / line_cycles == 63)
        g_shifter.display_active = 1;
    LineWindow* line = trick_line(t);
    if (g_shifter.display_active != 1 || v != 0 || !line)
        return;
    const std::int32_t position = t % line_cycles;
    if (one_of(position, {0x164, 0x174, 0x178, 0x17C, 0x180})) {
        line->end -= 4;
        log_event(t, raster_line_short, 0);
    } else if (position == 0x184) {
        line->end += 0x58;
        log_event(t, raster_right_border, 0);
    }
}

// A switch to monochrome near the start of a line opens its left border;
// one in the middle of the fetch stops the line there. Either is over before
// the shifter changes its resolution: the register keeps its old value.
void shifter_write_resolution(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t t)
{
    const std::uint32_t v = value & 3;
    const std::int32_t position = t % line_cycles;
    const bool left = one_of(position, {0x08, 0x0C, 0x10});
    const bool stop = one_of(position, {0xA4, 0xA8, 0xAC, 0xB0});
    if ((v & 2) && (left || stop)) {
        if (LineWindow* line = trick_line(t)) {
            if (left) {
                line->start -= 0x34;
                log_event(t, raster_left_border, 0);
            } else {
                line->end -= 0xD4;
                log_event(t, raster_line_stop, 0);
            }
        }
        return;
    }
    g_shifter.regs[0x60] = static_cast<std::uint8_t>(v);
    log_event(t, raster_shift_mode, v);
}

void shifter_write_palette_byte(std::uint32_t address, std::uint32_t value, const MemoryRegion*,
                                std::int32_t cycle_time)
{
    const unsigned offset = address & 0xFF;
    g_shifter.regs[offset] = static_cast<std::uint8_t>(value);
    log_event(cycle_time, raster_palette + (offset - 0x40) / 2 * 2, host_order_entry(offset));
}

void shifter_write_palette_word(std::uint32_t address, std::uint32_t value, const MemoryRegion*,
                                std::int32_t cycle_time)
{
    const unsigned offset = address & 0xFE;
    io_store_shadow_word(g_shifter.regs, offset, value);
    log_event(cycle_time, raster_palette + (offset - 0x40), host_order_entry(offset));
}

void shifter_screen_write_byte(std::uint32_t address, std::uint32_t value, const MemoryRegion*,
                               std::int32_t cycle_time)
{
    const std::uint32_t a = address & 0x3FFFFF;
    const std::uint8_t byte = static_cast<std::uint8_t>(value);
    g_ram_base[a ^ 1] = byte;
    log_event(cycle_time, raster_screen_byte | static_cast<std::uint32_t>(byte) << 16, a, true);
}

void shifter_screen_write_word(std::uint32_t address, std::uint32_t value, const MemoryRegion*,
                               std::int32_t cycle_time)
{
    const std::uint32_t a = address & 0x3FFFFF;
    const std::uint16_t word = static_cast<std::uint16_t>(value);
    g_memory_block->ram[a >> 1] = word;
    log_event(cycle_time, raster_screen_word | static_cast<std::uint32_t>(word) << 16, a, true);
}

constexpr IoPageHandlers g_shifter_io = [] {
    IoPageHandlers page = io_unmapped_page();
    // The byte registers at odd addresses: one handler for the byte and for
    // the word at the even address below.
    struct OddRegister {
        unsigned offset;
        IoReadHandler read_byte, read_word;
        IoWriteHandler write;
    };
    constexpr OddRegister odd[] = {
        {0x01, shifter_read_byte, shifter_read_word, shifter_write_base_high},
        {0x03, shifter_read_byte, shifter_read_word, shifter_write_base_mid},
        {0x05, shifter_read_counter, shifter_read_counter, shifter_write_counter_high},
        {0x07, shifter_read_counter, shifter_read_counter, shifter_write_counter_mid},
        {0x09, shifter_read_counter, shifter_read_counter, shifter_write_counter_low},
        {0x0D, shifter_read_ste_byte, shifter_read_ste_word, shifter_write_base_low},
        {0x0F, shifter_read_ste_byte, shifter_read_ste_word, shifter_write_line_offset},
    };
    for (const OddRegister& r : odd) {
        page.read_byte[r.offset] = r.read_byte;
        page.read_word[r.offset >> 1] = r.read_word;
        page.write_byte[r.offset] = r.write;
        page.write_word[r.offset >> 1] = r.write;
    }
    // The sync mode and the resolution sit at even addresses.
    for (const auto& [offset, write] : {std::pair<unsigned, IoWriteHandler>{0x0A, shifter_write_sync},
                                        std::pair<unsigned, IoWriteHandler>{0x60, shifter_write_resolution}}) {
        page.read_byte[offset] = shifter_read_byte;
        page.read_word[offset >> 1] = shifter_read_word;
        page.write_byte[offset] = write;
    }
    page.write_word[0x0A >> 1] = io_word_high_byte<shifter_write_sync>;
    page.write_word[0x60 >> 1] = io_word_high_byte<shifter_write_resolution>;
    io_fill_range(page, 0x40, 0x60, shifter_read_byte, shifter_write_palette_byte, shifter_read_word,
                  shifter_write_palette_word);
    // $FF8264-$FF8265 on an STE: read only.
    page.read_byte[0x64] = shifter_read_ste_byte;
    page.read_byte[0x65] = shifter_read_ste_byte;
    page.read_word[0x64 >> 1] = shifter_read_ste_word;
    return page;
}();

// The counter is taken 20 cycles after the access. Two cycles of a line's
// fetch window make one byte, and only whole words count. From line 310 on
// it has reloaded from the base register for the next frame.
std::uint32_t video_update_counter(std::int32_t cycle_time)
{
    constexpr std::int64_t reload_time = 310 * line_cycles;
    VideoCounterWalk& walk = g_shifter.counter_walk;
    std::int64_t prev = static_cast<std::int64_t>(walk.time) + 20;
    const std::int64_t now = static_cast<std::int64_t>(cycle_time) + 20;
    if (now <= prev || walk.line_windows_fresh) {
        prev = 0;
        walk.offset = 0;
        walk.line = 0;
        walk.first_line = 63;
        walk.end_line = 263;
        walk.line_windows_fresh = 0;
    }
    std::uint32_t base = g_shifter.video_frame_base;
    if (now > prev) {
        if (g_shifter.top_border_open)
            walk.first_line = 34;
        if (g_shifter.bottom_border_open)
            walk.end_line = 310;
        for (std::int64_t s = prev; s < now;) {
            const std::int64_t e = std::min(now, (s / line_cycles + 1) * line_cycles);
            const std::int32_t line = walk.line;
            if (line >= walk.first_line && line < walk.end_line) {
                const std::int32_t p0 = static_cast<std::int32_t>(s % line_cycles);
                std::int32_t p1 = static_cast<std::int32_t>(e % line_cycles);
                if (p1 == 0)
                    p1 = line_cycles;
                const LineWindow& w = g_shifter.line_windows[line];
                if (p1 > w.start && p0 < w.end)
                    walk.offset += ((std::min(p1, w.end) - std::max(p0, w.start)) / 2) & ~1;
            }
            if (s >= reload_time) {
                base = g_shifter.video_base;
                walk.offset = 0;
            }
            s = e;
            walk.line = static_cast<std::int32_t>(e / line_cycles);
        }
    }
    walk.time = cycle_time;
    g_shifter.video_counter = base + static_cast<std::uint32_t>(walk.offset);
    return g_shifter.video_counter;
}

void video_reset_line_windows()
{
    g_shifter.line_windows.fill(normal_line_window);
    g_shifter.counter_walk.line_windows_fresh = 1;
}

void shifter_io_reset()
{
    g_shifter.video_base = 0;
    g_shifter.video_frame_base = 0;
    g_shifter.regs[0x60] = 0;
    g_shifter.regs[0x0F] = 0;
    g_shifter.shift_mode = 0;
}

bool shifter_save_chunk(SnapshotFile& file)
{
    return snapshot_save_fields(file, shifter_fields<SnapshotWriter>, g_shifter);
}

// The renderer's first-pixel palette comes back level with the palette,
// the STE's line offset from its register.
bool shifter_load_chunk(SnapshotFile& file)
{
    const auto settle = [](Shifter& shifter) {
        std::copy(std::begin(shifter.host_palette), std::end(shifter.host_palette), shifter.host_palette_first);
        shifter.palette_changed = 0;
        shifter.shift_mode &= 3;
        shifter.ste_line_offset = machine_is_ste() ? static_cast<std::int8_t>(shifter.regs[0x0F]) : 0;
        return true;
    };
    return snapshot_load_fields(file, shifter_fields<SnapshotReader>, settle, g_shifter);
}
