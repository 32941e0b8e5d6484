#include "app/settings.h"

#include "cpu/memory.h"

std::uint32_t g_ram_size = 0x100000;
const std::uint32_t g_ram_sizes[4] = {0x80000, 0x100000, 0x200000, 0x400000};
std::int32_t Machine = 0;

bool settings_apply_ram_size(std::int32_t code)
{
    if (code < 0 || code > 3)
        return false;
    g_ram_size = g_ram_sizes[code == 3 ? 2 : code];
    const std::uint32_t last = g_ram_size - 1;
    MachineMemoryMap& m = g_machine_memory_map;
    m.fetch_regions[memory_map_ram].high = last;
    m.read_byte_regions[memory_map_ram].high = last;
    m.read_word_regions[memory_map_ram].high = last;
    m.user_read_word_regions[memory_map_user_ram].high = last;
    return true;
}
