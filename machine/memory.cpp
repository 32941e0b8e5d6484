/*
 * Defines the pointers and region lists that emulated memory is reached through, and moves the
 * screen window in the two write lists.
 */
#include "machine/memory.h"

#include "cpu/bus.h"

#include <algorithm>

MemoryBlock* g_memory_block = nullptr;
std::uint8_t* g_ram_base = nullptr;
std::uint8_t* g_rom_base = nullptr;
std::uint8_t* g_cartridge_base = nullptr;

MachineMemoryMap g_machine_memory_map;

// 1 MB until changed, the size of code 1 below.
std::uint32_t g_ram_size = 0x100000;
const std::uint32_t g_ram_sizes[4] = {0x80000, 0x100000, 0x200000, 0x400000};

void bus_move_screen_window(std::uint32_t video_address)
{
    const std::uint32_t v = video_address & 0x3FFFFF;
    // Video address 0 gives $8-$FFFF; $3F8000 gives $3F8000-$3FFFFF, cut short at the top without
    // wrapping to 0.
    const std::uint32_t low = std::max<std::uint32_t>(v, 8);
    const std::uint32_t high = std::min<std::uint32_t>(v + 0xFFFF, 0x3FFFFF);
    for (MemoryRegion* window : {&g_machine_memory_map.write_byte_regions[memory_map_screen],
                                 &g_machine_memory_map.write_word_regions[memory_map_screen]}) {
        window->low = low;
        window->high = high;
    }
    bus_forget_write_stretches();
}
