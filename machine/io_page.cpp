/*
 * Supplies stateless fallback handlers for I/O accesses: reads yield all ones, writes store
 * nothing, and the bus-error pair also signals the CPU.
 */
#include "machine/io_page.h"

std::uint32_t io_read_unmapped(std::uint32_t, const MemoryRegion*, std::int32_t) { return 0xFFFF; }

void io_write_ignored(std::uint32_t, std::uint32_t, const MemoryRegion*, std::int32_t) {}

std::uint32_t io_bus_error(std::uint32_t, const MemoryRegion*, std::int32_t)
{
    cpu_signal_bus_error();
    return 0xFFFF;
}

void io_bus_error(std::uint32_t, std::uint32_t, const MemoryRegion*, std::int32_t) { cpu_signal_bus_error(); }
