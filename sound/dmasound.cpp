#include "sound/dmasound.h"

constinit IoShadowPage g_dma_sound_regs = [] {
    IoShadowPage page{};
    for (unsigned i = 0; i <= 0x13; i += 2)
        page[i] = 0xFF;
    return page;
}();

std::uint32_t dmasound_read_byte(std::uint32_t address, const MemoryRegion*, std::int32_t)
{
    return g_dma_sound_regs[address & 0xFF];
}

std::uint32_t dmasound_read_word(std::uint32_t address, const MemoryRegion*, std::int32_t) { return io_shadow_word(g_dma_sound_regs, address); }

std::uint32_t dmasound_read_counter(std::uint32_t address, const MemoryRegion*, std::int32_t)
{
    const std::uint32_t byte = g_dma_sound_regs[(address & 0xFF) | 1];
    return (address & 1) ? byte : 0xFF00 | byte;
}

std::uint32_t dmasound_read_microwire(std::uint32_t, const MemoryRegion*, std::int32_t) { return 0; }

void dmasound_write_byte(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    g_dma_sound_regs[address & 0xFF] = static_cast<std::uint8_t>(value);
}

void dmasound_write_word(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    io_store_shadow_word(g_dma_sound_regs, address, value);
}

constexpr IoPageHandlers g_dma_sound_io = [] {
    IoPageHandlers page = io_unmapped_page();
    for (const unsigned offset : {0x01, 0x03, 0x05, 0x07, 0x0F, 0x11, 0x13, 0x21, 0x23, 0x25})
        page.write_byte[offset] = dmasound_write_byte;
    for (const unsigned offset : {0x00, 0x02, 0x04, 0x06, 0x0E, 0x10, 0x12, 0x20, 0x22, 0x24})
        page.write_word[offset >> 1] = dmasound_write_word;
    for (const unsigned offset : {0x01, 0x03, 0x05, 0x07, 0x0F, 0x11, 0x13, 0x22, 0x23, 0x24, 0x25, 0x26})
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

// Until the DMA sound plays, it adds nothing.
void dmasound_begin_frame() {}
void dmasound_end_frame() {}
void dmasound_mix(std::int32_t*, std::int32_t) {}
void dmasound_reset() {}
