/*
 * Allocates the emulated machine's memory as one block and describes it to the CPU core as ordered
 * region lists, in which the first matching entry wins. Each entry leads either straight to host
 * memory or to a handler for I/O, bus errors or the screen window. The lists copy the area
 * addresses, so the allocation must succeed before the map is built, and the map must be built
 * again after any new allocation.
 */
#include "app/shell_memory.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "machine/io.h"
#include "machine/memory.h"
#include "machine/shifter.h"

namespace {

// The third value is the host address less low, so adding a full 68000 address gives the host
// byte: with low $FC0000, address $FC0004 lands on rom + 4. The subtraction is done on integers
// because a pointer to before the area would be undefined.
FetchRegion fetch(std::uint32_t low, std::uint32_t high, std::uint8_t* area)
{
    return {low, high, static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(area) - low)};
}

// Unlike in a fetch region, base is the host address of low itself, which is why a region starting
// at $000008 is given ram + 8.
MemoryRegion plain(std::uint32_t low, std::uint32_t high, std::uint8_t* base)
{
    MemoryRegion region{};
    region.low = low;
    region.high = high;
    region.host_base = base;
    return region;
}

MemoryRegion reader(std::uint32_t low, std::uint32_t high, IoReadHandler handler)
{
    MemoryRegion region = plain(low, high, nullptr);
    region.handler.read = handler;
    return region;
}

MemoryRegion writer(std::uint32_t low, std::uint32_t high, IoWriteHandler handler)
{
    MemoryRegion region = plain(low, high, nullptr);
    region.handler.write = handler;
    return region;
}

constexpr FetchRegion fetch_end{memory_region_end, memory_region_end, 0};

MemoryRegion region_end() { return plain(memory_region_end, memory_region_end, nullptr); }

} // namespace

bool shell_allocate_memory()
{
    g_memory_block = new (std::nothrow) MemoryBlock;
    if (!g_memory_block)
        return false;
    std::fill(std::begin(g_memory_block->guard), std::end(g_memory_block->guard), std::uint16_t{0xFFFF});
    // The areas hold 16-bit words in host order, so on a little-endian host the byte at address a
    // lies at offset a ^ 1: $3F0 at $3F1.
    g_ram_base = reinterpret_cast<std::uint8_t*>(g_memory_block->ram);
    g_rom_base = reinterpret_cast<std::uint8_t*>(g_memory_block->rom);
    g_cartridge_base = reinterpret_cast<std::uint8_t*>(g_memory_block->cartridge);
    return true;
}

void shell_build_memory_map()
{
    MachineMemoryMap& m = g_machine_memory_map;
    std::uint8_t* const ram = g_ram_base;
    std::uint8_t* const rom = g_rom_base;
    std::uint8_t* const cart = g_cartridge_base;

    m.fetch_regions[0] = fetch(0x000000, 0x0FFFFF, ram);
    m.fetch_regions[1] = fetch(0xFC0000, 0xFEFFFF, rom);
    m.fetch_regions[2] = fetch(0xFA0000, 0xFBFFFF, cart);
    m.fetch_regions[3] = fetch_end;

    for (MemoryRegion* list : {m.read_byte_regions, m.read_word_regions}) {
        list[0] = plain(0x000000, 0x0FFFFF, ram);
        list[1] = plain(0xFC0000, 0xFEFFFF, rom);
        list[2] = plain(0xFA0000, 0xFBFFFF, cart);
        // Nothing answers between the 4 MB RAM area and the I/O area but
        // the ROM and the cartridge, which match first: a read there ends
        // in the bus error, as on the ST.
        list[4] = reader(0x400000, 0xFF7FFF, io_bus_error);
        list[5] = region_end();
    }
    m.read_byte_regions[3] = reader(0xFF8000, 0xFFFFFF, io_read_byte);
    m.read_word_regions[3] = reader(0xFF8000, 0xFFFFFF, io_read_word);

    m.user_read_word_regions[0] = reader(0x000000, 0x00000F, io_user_bus_error);
    m.user_read_word_regions[1] = plain(0x000010, 0x0FFFFF, ram + 0x10);
    m.user_read_word_regions[2] = plain(0xFC0000, 0xFEFFFF, rom);
    m.user_read_word_regions[3] = plain(0xFA0000, 0xFBFFFF, cart);
    m.user_read_word_regions[4] = reader(0xFF8000, 0xFFFFFF, io_read_word);
    m.user_read_word_regions[5] = reader(0x400000, 0xFF7FFF, io_bus_error);
    m.user_read_word_regions[6] = region_end();

    // The first 8 bytes of RAM (the reset vectors) are never written.
    m.write_byte_regions[0] = writer(0, 0, shifter_screen_write_byte);
    m.write_byte_regions[1] = plain(0x000008, 0x3FFFFF, ram + 8);
    m.write_byte_regions[2] = writer(0xFF8000, 0xFFFFFF, io_write_byte);
    m.write_byte_regions[3] = region_end();
    m.write_word_regions[0] = writer(0, 0, shifter_screen_write_word);
    m.write_word_regions[1] = plain(0x000008, 0x3FFFFF, ram + 8);
    m.write_word_regions[2] = writer(0xFF8000, 0xFFFFFF, io_write_word);
    m.write_word_regions[3] = region_end();
    // Comes after the write lists are filled, since filling them would overwrite a window placed
    // earlier.
    bus_move_screen_window(0);

    CpuContext& ctx = g_cpu_context;
    ctx.supervisor_map = {m.fetch_regions, m.read_byte_regions, m.read_word_regions, m.write_byte_regions,
                          m.write_word_regions};
    // Differs from the supervisor map in word reads alone; the other lists are shared, so a change
    // to them holds in both modes.
    ctx.user_map = {m.fetch_regions, m.read_byte_regions, m.user_read_word_regions, m.write_byte_regions,
                    m.write_word_regions};
    ctx.odometer = 0;
    ctx.reset_hook = io_reset;
}

void shell_free_memory()
{
    // Deleting null does nothing, so a repeated call is harmless, but the region lists keep the
    // freed addresses.
    delete g_memory_block;
    g_memory_block = nullptr;
    g_ram_base = g_rom_base = g_cartridge_base = nullptr;
}
