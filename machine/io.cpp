#include "machine/io.h"

#include "floppy/fdc.h"
#include "machine/acia.h"
#include "machine/blitter.h"
#include "machine/ikbd.h"
#include "machine/mfp.h"
#include "machine/shifter.h"
#include "sound/dmasound.h"
#include "sound/ym2149.h"

std::uint8_t g_mmu_config = 0;
std::int32_t g_psg_wait_counter = 0;

std::uint32_t io_user_bus_error(std::uint32_t, const MemoryRegion*, std::int32_t)
{
    cpu_signal_bus_error();
    return 0xFFFF;
}

std::uint32_t io_read_memory_config(std::uint32_t address, const MemoryRegion*, std::int32_t)
{
    return (address & 1) ? g_mmu_config : 0xFF00u | g_mmu_config;
}

void io_write_memory_config(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    g_mmu_config = static_cast<std::uint8_t>(value);
}

constexpr IoPageHandlers g_mmu_io = [] {
    IoPageHandlers page = io_unmapped_page();
    page.read_byte[0x01] = io_read_memory_config;
    page.write_byte[0x01] = io_write_memory_config;
    page.read_word[0x00] = io_read_memory_config;
    page.write_word[0x00] = io_write_memory_config;
    return page;
}();

// The STE's joypad, paddle and light-pen ports, $FF9200-$FF923F: nothing is
// plugged in, so every register reads all ones and writes go nowhere. The
// rest of the page answers nothing.
constexpr IoPageHandlers g_ste_ports_io = [] {
    IoPageHandlers page = io_uniform_page(io_bus_error, io_bus_error);
    io_fill_range(page, 0, 0x40, io_read_unmapped, io_write_ignored, io_read_unmapped, io_write_ignored);
    return page;
}();

namespace {

template <const IoPageHandlers& Page, IoPageRule Rule>
constexpr void map_page(IoPageTables& tables, unsigned page)
{
    tables.read_byte[page] = io_dispatch_page<Page, Rule, false>;
    tables.write_byte[page] = io_dispatch_page<Page, Rule, false>;
    tables.read_word[page] = io_dispatch_page<Page, Rule, true>;
    tables.write_word[page] = io_dispatch_page<Page, Rule, true>;
}

} // namespace

// Page n covers $FF8000 + 256n to $FF80FF + 256n. A page without a chip
// answers no access: reads and writes end in the bus error, as on the ST,
// where nothing acknowledges them. Operating systems find out which chips
// a machine has by reading their registers and catching that bus error.
constexpr IoPageTables g_io_page_tables = [] {
    IoPageTables tables{};
    tables.read_byte.fill(io_bus_error);
    tables.write_byte.fill(io_bus_error);
    tables.read_word.fill(io_bus_error);
    tables.write_word.fill(io_bus_error);
    map_page<g_mmu_io, IoPageRule::plain>(tables, 0x00);          // $FF80 memory configuration
    map_page<g_shifter_io, IoPageRule::plain>(tables, 0x02);      // $FF82 video shifter
    map_page<g_dma_io, IoPageRule::plain>(tables, 0x06);          // $FF86 DMA chip and WD1772
    map_page<g_psg_io, IoPageRule::sound_chip>(tables, 0x08);     // $FF88 YM2149
    map_page<g_dma_sound_io, IoPageRule::ste_gate>(tables, 0x09); // $FF89 STE DMA sound and Microwire
    map_page<g_ste_ports_io, IoPageRule::ste_gate>(tables, 0x12); // $FF92 STE joypad and paddle ports
    map_page<g_mfp_io, IoPageRule::mfp_wait>(tables, 0x7A);       // $FFFA MFP 68901
    map_page<g_acia_io, IoPageRule::plain>(tables, 0x7C);         // $FFFC ACIAs
    // $FF8A, the STE blitter: its own handlers, which gate themselves.
    tables.read_byte[0x0A] = blitter_read_byte;
    tables.write_byte[0x0A] = blitter_write<1>;
    tables.read_word[0x0A] = blitter_read_word;
    tables.write_word[0x0A] = blitter_write<2>;
    return tables;
}();

std::uint32_t io_read_byte(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time)
{
    return g_io_page_tables.read_byte[(address >> 8) & 0x7F](address, region, cycle_time);
}

std::uint32_t io_read_word(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time)
{
    return g_io_page_tables.read_word[(address >> 8) & 0x7F](address, region, cycle_time);
}

void io_write_byte(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time)
{
    g_io_page_tables.write_byte[(address >> 8) & 0x7F](address, value, region, cycle_time);
}

void io_write_word(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time)
{
    g_io_page_tables.write_word[(address >> 8) & 0x7F](address, value, region, cycle_time);
}

void io_reset()
{
    mfp_io_reset();
    shifter_io_reset();
    ikbd_io_reset();
    ym_io_reset();
}
