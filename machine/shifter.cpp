#include "machine/shifter.h"

#include "cpu/memory.h"

void shifter_screen_write_byte(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    g_ram_base[(address & 0x3FFFFF) ^ 1] = static_cast<std::uint8_t>(value);
}

void shifter_screen_write_word(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    g_memory_block->ram[(address & 0x3FFFFE) >> 1] = static_cast<std::uint16_t>(value);
}
