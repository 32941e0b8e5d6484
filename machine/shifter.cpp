#include "machine/shifter.h"

#include "app/settings.h"
#include "cpu/memory.h"

constinit IoShadowPage g_shifter_regs = [] {
    IoShadowPage page{};
    page.fill(0xFF);
    for (unsigned i = 0x01; i <= 0x09; i += 2)
        page[i] = 0x00; // the base and counter bytes
    for (const unsigned i : {0x0A, 0x0D, 0x0F, 0x60, 0x64, 0x65})
        page[i] = 0x00;
    for (unsigned i = 0x40; i < 0x60; ++i)
        page[i] = 0x00; // the palette
    return page;
}();

std::uint32_t g_video_base = 0;
std::uint32_t g_video_frame_base = 0;
std::int32_t g_shift_mode = 0;

namespace {

bool ste() { return Machine & 1; }

// The byte register's offset: a word at the even address serves the odd
// one above it.
constexpr unsigned byte_register(std::uint32_t address) { return (address & 0xFF) | 1; }

// One byte of an address: bits 16-23, 8-15 or 0-7.
void replace_byte(std::uint32_t& target, unsigned shift, std::uint32_t value)
{
    target = (target & ~(0xFFu << shift)) | (value & 0xFF) << shift;
}

void write_base(std::uint32_t address, std::uint32_t value, unsigned shift)
{
    g_shifter_regs[byte_register(address)] = static_cast<std::uint8_t>(value);
    replace_byte(g_video_base, shift, value);
}

// The STE's counter writes move the current frame's start; the shadow
// keeps nothing of them.
void write_counter(std::uint32_t value, unsigned shift)
{
    if (ste())
        replace_byte(g_video_frame_base, shift, value);
}

} // namespace

std::uint32_t shifter_read_byte(std::uint32_t address, const MemoryRegion*, std::int32_t)
{
    return g_shifter_regs[address & 0xFF];
}

std::uint32_t shifter_read_ste_byte(std::uint32_t address, const MemoryRegion*, std::int32_t)
{
    return ste() ? g_shifter_regs[address & 0xFF] : 0xFF;
}

std::uint32_t shifter_read_word(std::uint32_t address, const MemoryRegion*, std::int32_t) { return io_shadow_word(g_shifter_regs, address); }

std::uint32_t shifter_read_ste_word(std::uint32_t address, const MemoryRegion*, std::int32_t)
{
    return ste() ? io_shadow_word(g_shifter_regs, address) : 0xFFFF;
}

std::uint32_t shifter_read_counter(std::uint32_t address, const MemoryRegion*, std::int32_t)
{
    const unsigned shift = (0x09 - byte_register(address)) * 4;
    const std::uint32_t byte = (g_video_frame_base >> shift) & 0xFF;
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

void shifter_write_counter_high(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    write_counter(value, 16);
}

void shifter_write_counter_mid(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    write_counter(value, 8);
}

void shifter_write_counter_low(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    write_counter(value, 0);
}

// Stored on a plain ST too, which draws no line offset.
void shifter_write_line_offset(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    g_shifter_regs[0x0F] = static_cast<std::uint8_t>(value);
}

void shifter_write_sync(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    g_shifter_regs[0x0A] = static_cast<std::uint8_t>(value & 3);
}

void shifter_write_resolution(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    g_shifter_regs[0x60] = static_cast<std::uint8_t>(value & 3);
}

void shifter_write_palette_byte(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    g_shifter_regs[address & 0xFF] = static_cast<std::uint8_t>(value);
}

void shifter_write_palette_word(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    io_store_shadow_word(g_shifter_regs, address, value);
}

void shifter_screen_write_byte(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    g_ram_base[(address & 0x3FFFFF) ^ 1] = static_cast<std::uint8_t>(value);
}

void shifter_screen_write_word(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    g_memory_block->ram[(address & 0x3FFFFE) >> 1] = static_cast<std::uint16_t>(value);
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
    for (unsigned offset = 0x40; offset < 0x60; ++offset) {
        page.read_byte[offset] = shifter_read_byte;
        page.write_byte[offset] = shifter_write_palette_byte;
    }
    for (unsigned offset = 0x40; offset < 0x60; offset += 2) {
        page.read_word[offset >> 1] = shifter_read_word;
        page.write_word[offset >> 1] = shifter_write_palette_word;
    }
    // $FF8264-$FF8265 on an STE: read only.
    page.read_byte[0x64] = shifter_read_ste_byte;
    page.read_byte[0x65] = shifter_read_ste_byte;
    page.read_word[0x64 >> 1] = shifter_read_ste_word;
    return page;
}();

RasterEvent g_raster_events[raster_event_capacity + 1] = {};
RasterEvent* g_raster_event_cursor = g_raster_events;
std::int32_t g_raster_event_time = 0;
std::int32_t g_display_active = 0;
std::int32_t g_top_border_open = 0;
std::int32_t g_bottom_border_open = 0;

void video_reset_line_windows() {}

void shifter_io_reset()
{
    g_video_base = 0;
    g_video_frame_base = 0;
    g_shifter_regs[0x60] = 0;
    g_shifter_regs[0x0F] = 0;
    g_shift_mode = 0;
}
