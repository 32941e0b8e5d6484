// The six bus routines: every data access of the emulated 68000.
//
// The address is the full 32-bit effective address; its low 24 bits choose
// the region (first match for reads, every match for writes, in list order)
// and reach a handler, all 32 bits are recorded as the fault address. A word
// or long at an odd address raises the address error, a write that no region
// takes or a handler's cpu_signal_bus_error the bus error; the fault unwinds
// to the execute loop. Unmapped reads give all ones. Only inside cpu_execute.
//
// Most accesses land in RAM, which heads the read lists: a read held by the
// plain region at the head of its list is served here, inline, and every
// other read walks the list in bus.cpp from the start. Writes walk inline
// over plain regions (the screen window that heads the write lists only
// costs a comparison when the address lies outside it) and hand the rest of
// the walk to bus.cpp at the first region with a handler.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "cpu/cpu.h"

// The walks of bus.cpp: the whole list for a read, and a write's walk from
// the region it has reached (every region before it held no part of the
// access or was plain memory and took it).
std::uint32_t bus_read_byte_listed(std::uint32_t address);
std::uint32_t bus_read_word_listed(std::uint32_t address);
std::uint32_t bus_read_long_listed(std::uint32_t address);
void bus_write_byte_from(const MemoryRegion* region, std::uint32_t address, std::uint32_t value);
void bus_write_word_from(const MemoryRegion* region, std::uint32_t address, std::uint32_t value);
void bus_write_long_from(const MemoryRegion* region, std::uint32_t address, std::uint32_t value);

// The word or long at an odd address: the address error.
[[noreturn]] void bus_raise_address_error();

namespace bus_detail {

inline bool holds(const MemoryRegion* region, std::uint32_t a) { return a >= region->low && a <= region->high; }

inline std::uint8_t* plain_byte(const MemoryRegion* region, std::uint32_t a)
{
    return region->host_base + ((a - region->low) ^ 1);
}

inline std::uint8_t* plain_word(const MemoryRegion* region, std::uint32_t a)
{
    return region->host_base + (a - region->low);
}

// A long of plain memory: two words in host order, the higher-order first.
inline std::uint32_t load_long(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::little)
        return std::rotl(v, 16);
    else
        return v;
}

inline void store_long(std::uint8_t* p, std::uint32_t value)
{
    if constexpr (std::endian::native == std::endian::little)
        value = std::rotl(value, 16);
    std::memcpy(p, &value, 4);
}

inline void store_word(std::uint8_t* p, std::uint32_t value)
{
    const auto w = static_cast<std::uint16_t>(value);
    std::memcpy(p, &w, 2);
}

} // namespace bus_detail

inline std::uint32_t bus_read_byte(std::uint32_t address)
{
    g_cpu_core.access_address = address;
    const MemoryRegion* const head = g_cpu_context.current_map.read_byte;
    const std::uint32_t a = address & 0xFFFFFF;
    if (bus_detail::holds(head, a) && !head->handler.read) [[likely]]
        return *bus_detail::plain_byte(head, a);
    return bus_read_byte_listed(address);
}

inline std::uint32_t bus_read_word(std::uint32_t address)
{
    g_cpu_core.access_address = address;
    if (address & 1) [[unlikely]]
        bus_raise_address_error();
    const MemoryRegion* const head = g_cpu_context.current_map.read_word;
    const std::uint32_t a = address & 0xFFFFFF;
    if (bus_detail::holds(head, a) && !head->handler.read) [[likely]] {
        std::uint16_t w;
        std::memcpy(&w, bus_detail::plain_word(head, a), 2);
        return w;
    }
    return bus_read_word_listed(address);
}

inline std::uint32_t bus_read_long(std::uint32_t address)
{
    g_cpu_core.access_address = address;
    if (address & 1) [[unlikely]]
        bus_raise_address_error();
    const MemoryRegion* const head = g_cpu_context.current_map.read_word;
    const std::uint32_t a = address & 0xFFFFFF;
    if (bus_detail::holds(head, a) && a + 2 <= head->high && !head->handler.read) [[likely]]
        return bus_detail::load_long(bus_detail::plain_word(head, a));
    return bus_read_long_listed(address);
}

inline void bus_write_byte(std::uint32_t address, std::uint32_t value)
{
    CpuCoreState& core = g_cpu_core;
    core.access_address = address;
    core.region_cursor = nullptr;
    const std::uint32_t a = address & 0xFFFFFF;
    const MemoryRegion* region = g_cpu_context.current_map.write_byte;
    for (; region->low != 0xFFFFFFFF; ++region) {
        if (!bus_detail::holds(region, a))
            continue;
        if (region->handler.write)
            return bus_write_byte_from(region, a, value);
        *bus_detail::plain_byte(region, a) = static_cast<std::uint8_t>(value);
        core.region_cursor = region;
    }
    if (!core.region_cursor) [[unlikely]]
        bus_write_byte_from(region, a, value); // the end record: the bus error
}

inline void bus_write_word(std::uint32_t address, std::uint32_t value)
{
    CpuCoreState& core = g_cpu_core;
    core.access_address = address;
    if (address & 1) [[unlikely]]
        bus_raise_address_error();
    core.region_cursor = nullptr;
    const std::uint32_t a = address & 0xFFFFFF;
    const MemoryRegion* region = g_cpu_context.current_map.write_word;
    for (; region->low != 0xFFFFFFFF; ++region) {
        if (!bus_detail::holds(region, a))
            continue;
        if (region->handler.write)
            return bus_write_word_from(region, a, value);
        bus_detail::store_word(bus_detail::plain_word(region, a), value);
        core.region_cursor = region;
    }
    if (!core.region_cursor) [[unlikely]]
        bus_write_word_from(region, a, value);
}

inline void bus_write_long(std::uint32_t address, std::uint32_t value)
{
    CpuCoreState& core = g_cpu_core;
    core.access_address = address;
    if (address & 1) [[unlikely]]
        bus_raise_address_error();
    core.region_cursor = nullptr;
    const std::uint32_t a = address & 0xFFFFFF;
    const MemoryRegion* region = g_cpu_context.current_map.write_word;
    for (; region->low != 0xFFFFFFFF; ++region) {
        if (!bus_detail::holds(region, a))
            continue;
        if (region->handler.write || a + 2 > region->high)
            return bus_write_long_from(region, address, value);
        bus_detail::store_long(bus_detail::plain_word(region, a), value);
        core.region_cursor = region;
    }
    if (!core.region_cursor) [[unlikely]]
        bus_write_long_from(region, address, value);
}
