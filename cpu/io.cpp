#include "cpu/io.h"

namespace {
// The pages with a chip on a plain ST: memory configuration, shifter, DMA
// and floppy, sound chip, MFP, ACIAs.
bool st_chip_page(std::uint32_t address)
{
    switch ((address >> 8) & 0x7F) {
    case 0x00: case 0x02: case 0x06: case 0x08: case 0x7A: case 0x7C:
        return true;
    default:
        return false;
    }
}

void write(std::uint32_t address)
{
    if (!st_chip_page(address))
        cpu_signal_bus_error();
}
} // namespace

std::uint32_t io_read_byte(std::uint32_t, const MemoryRegion*, std::int32_t) { return 0xFF; }

std::uint32_t io_read_word(std::uint32_t, const MemoryRegion*, std::int32_t) { return 0xFFFF; }

void io_write_byte(std::uint32_t address, std::uint32_t, const MemoryRegion*, std::int32_t) { write(address); }

void io_write_word(std::uint32_t address, std::uint32_t, const MemoryRegion*, std::int32_t) { write(address); }

std::uint32_t io_user_bus_error(std::uint32_t, const MemoryRegion*, std::int32_t)
{
    cpu_signal_bus_error();
    return 0xFFFF;
}

void io_reset() {}
