// The six bus routines: every data access of the emulated 68000.
//
// The address is the full 32-bit effective address; its low 24 bits choose
// the region (first match for reads, every match for writes, in list order)
// and reach a handler, all 32 bits are recorded as the fault address. A word
// or long at an odd address raises the address error, a write that no region
// takes or a handler's cpu_signal_bus_error the bus error; the fault unwinds
// to the execute loop. Unmapped reads give all ones. Only inside cpu_execute.
//
// Most accesses land in RAM. A read inside the read stretch of its list
// (the part of a plain region among the list's first two records that is
// the first to hold each address: RAM) costs one range test, served here,
// inline; every other read walks the list in bus.cpp from the start. A
// routine that charges part of its time before an access hands those
// cycles to it as pending (BusPending). A write is served
// inline when a single plain region takes it: the first record that holds
// the address among the first two (RAM lies second, behind the screen
// window), when the whole access fits in it and no record after it holds
// the address. Where that holds for a whole stretch of the region (RAM
// below the screen window), kept per list, the write costs one range test;
// elsewhere bus.cpp tests the records, and every other write walks the
// list there from the start.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "cpu/cpu.h"

// Cycles that the calling routine charges before this access but takes
// from the budget only later, with the rest of its time: the plain-memory
// paths below never look at them, and every path that may reach a device or
// fault charges them first, so that a handler sees the access at the cycle
// the 68000 makes it and a fault keeps what was charged before it. A path
// that returns takes them back again for the routine's own charge.
using BusPending = std::int32_t;

// The walks of bus.cpp through the whole list, by access size in bytes;
// the _pending forms charge the pending cycles around the walk.
template <int Bytes>
[[gnu::cold]] std::uint32_t bus_read_listed(std::uint32_t address);
template <int Bytes>
[[gnu::cold]] std::uint32_t bus_read_listed_pending(std::uint32_t address, BusPending pending);
template <int Bytes>
void bus_write_listed(std::uint32_t address, std::uint32_t value);

// The word or long at an odd address: the address error.
[[noreturn, gnu::cold]] void bus_raise_address_error(BusPending pending);

// A stretch of one plain region in which every write of a size is one that
// write() below serves inline (the region the first that holds the address
// among the first two records, no later record holding it), kept per write
// list so that most writes cost one range test. An address a is in the
// stretch when a - low <= span; the long span also keeps the whole long
// inside the region. `list` null: not yet worked out for the lists as they
// now are. Whatever changes a list's records in place after writes have
// run calls bus_forget_write_stretches (the screen window's move does, and
// so does cpu_set_context); the next write outside works it out again.
struct BusWriteStretch {
    const MemoryRegion* list;
    std::uint32_t low;
    std::uint32_t span;
    std::uint32_t long_span;
    std::uintptr_t host; // host address of 68000 address `low`
};

// [0] the byte-write list, [1] the word-write list (words and longs).
extern BusWriteStretch g_bus_write_stretch[2];

inline void bus_forget_write_stretches()
{
    g_bus_write_stretch[0].list = nullptr;
    g_bus_write_stretch[1].list = nullptr;
}

// Works the stretch out for `list` (bus.cpp).
void bus_find_write_stretch(BusWriteStretch& stretch, const MemoryRegion* list, bool longs);

// A write outside the stretch, after its address checks (bus.cpp): the
// stretch worked out again if it is not known, the write served inline if
// one plain region alone takes it, walked through the list if not.
template <int Bytes>
[[gnu::cold]] void bus_write_outside_stretch(std::uint32_t address, std::uint32_t value);
template <int Bytes>
[[gnu::cold]] void bus_write_outside_stretch_pending(std::uint32_t address, std::uint32_t value, BusPending pending);

// The reads' counterpart: a stretch of one plain region, among the first
// two records of a read list, in which that region is the first to hold
// every address, so that a read there costs one range test. [0] the
// byte-read list, [1] the word-read list (words and longs), [2] the other
// word-read list seen last (a change of mode swaps it in). Each slice's
// start and each change of mode make sure that [0] and [1] belong to the
// current map's lists and that the records they were worked out from are
// as they were then (the RAM size and a ROM's placement change records in
// place between slices), and work them out again where not; so while a
// slice runs they always hold for the current map. One that holds nothing
// has `low` 0xFFFFFFFF and spans 0, which no 24-bit address meets.
struct BusReadStretch {
    const MemoryRegion* list;   // null: not worked out
    std::uint32_t low;
    std::uint32_t span;
    std::uint32_t long_span;
    std::uintptr_t host;        // host address of 68000 address `low`
    const MemoryRegion* region; // the region it lies in (null: none), as it was then
    MemoryRegion seen;
    std::uint32_t earlier_low;  // the bounds of the record before it, if any
    std::uint32_t earlier_high;
};

extern BusReadStretch g_bus_read_stretch[3];

// Whether the records a stretch was worked out from are no longer as they were.
inline bool bus_read_stretch_stale(const BusReadStretch& stretch)
{
    const MemoryRegion* const r = stretch.region;
    return !r || r->low != stretch.seen.low || r->high != stretch.seen.high ||
           r->handler.read != stretch.seen.handler.read || r->host_base != stretch.seen.host_base ||
           (r != stretch.list && (stretch.list->low != stretch.earlier_low || stretch.list->high != stretch.earlier_high));
}

// Works out the stretches of the current map's read lists again (bus.cpp).
void bus_renew_read_stretches();

// At each slice's start and each change of mode.
inline void bus_check_read_stretches()
{
    const MemoryMap& map = g_cpu_context.current_map;
    if (g_bus_read_stretch[0].list != map.read_byte || g_bus_read_stretch[1].list != map.read_word ||
        bus_read_stretch_stale(g_bus_read_stretch[0]) || bus_read_stretch_stale(g_bus_read_stretch[1])) [[unlikely]]
        bus_renew_read_stretches();
}

namespace bus_detail {

inline bool holds(const MemoryRegion* region, std::uint32_t a) { return a >= region->low && a <= region->high; }

// Where the byte at a, or the word or long at even a, lies in a plain region.
template <int Bytes>
inline std::uint8_t* plain(const MemoryRegion* region, std::uint32_t a)
{
    return region->host_base + (Bytes == 1 ? (a - region->low) ^ 1 : a - region->low);
}

// Plain memory by size; a long is two words in host order, the higher-order
// first, which on a little-endian host is one load with its halves swapped.
template <int Bytes>
inline std::uint32_t load(const std::uint8_t* p)
{
    if constexpr (Bytes == 1) {
        return *p;
    } else if constexpr (Bytes == 2) {
        std::uint16_t w;
        std::memcpy(&w, p, 2);
        return w;
    } else {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return std::endian::native == std::endian::little ? std::rotl(v, 16) : v;
    }
}

template <int Bytes>
inline void store(std::uint8_t* p, std::uint32_t value)
{
    if constexpr (Bytes == 1) {
        *p = static_cast<std::uint8_t>(value);
    } else if constexpr (Bytes == 2) {
        const auto w = static_cast<std::uint16_t>(value);
        std::memcpy(p, &w, 2);
    } else {
        if constexpr (std::endian::native == std::endian::little)
            value = std::rotl(value, 16);
        std::memcpy(p, &value, 4);
    }
}

template <int Bytes>
[[gnu::always_inline]] inline std::uint32_t read(std::uint32_t address, BusPending pending = 0)
{
    g_cpu_core.access_address = address;
    if (Bytes != 1 && (address & 1)) [[unlikely]]
        bus_raise_address_error(pending);
    // The stretch is always the current list's while a slice runs.
    const BusReadStretch& stretch = g_bus_read_stretch[Bytes == 1 ? 0 : 1];
    const std::uint32_t offset = (address & 0xFFFFFF) - stretch.low;
    if (offset <= (Bytes == 4 ? stretch.long_span : stretch.span)) [[likely]]
        return load<Bytes>(reinterpret_cast<const std::uint8_t*>(stretch.host + (Bytes == 1 ? offset ^ 1 : offset)));
    if (__builtin_constant_p(pending) && pending == 0)
        return bus_read_listed<Bytes>(address);
    return bus_read_listed_pending<Bytes>(address, pending);
}

template <int Bytes>
[[gnu::always_inline]] inline void write(std::uint32_t address, std::uint32_t value, BusPending pending = 0)
{
    g_cpu_core.access_address = address;
    if (Bytes != 1 && (address & 1)) [[unlikely]]
        bus_raise_address_error(pending);
    const MemoryMap& map = g_cpu_context.current_map;
    const std::uint32_t a = address & 0xFFFFFF;
    const MemoryRegion* const list = Bytes == 1 ? map.write_byte : map.write_word;
    BusWriteStretch& stretch = g_bus_write_stretch[Bytes == 1 ? 0 : 1];
    if (stretch.list == list && a - stretch.low <= (Bytes == 4 ? stretch.long_span : stretch.span)) [[likely]] {
        const std::uint32_t offset = a - stretch.low;
        store<Bytes>(reinterpret_cast<std::uint8_t*>(stretch.host + (Bytes == 1 ? offset ^ 1 : offset)), value);
        return;
    }
    if (__builtin_constant_p(pending) && pending == 0)
        bus_write_outside_stretch<Bytes>(address, value);
    else
        bus_write_outside_stretch_pending<Bytes>(address, value, pending);
}

// MOVEM's run of Bytes bytes of words or longs (Unit bytes each) from even
// `address` on, as plain memory that the accesses one by one would reach
// without a device or a fault: the host address of its first byte, or null
// when they might not: the whole run inside the read or the write stretch.
template <bool Write, int Unit>
[[gnu::always_inline]] inline std::uint8_t* plain_run(std::uint32_t address, std::uint32_t bytes)
{
    const std::uint32_t a = address & 0xFFFFFF;
    const std::uint32_t last = a + bytes - Unit; // the last unit's address
    if (address & 1)
        return nullptr;
    const auto& stretch = []() -> const auto& {
        if constexpr (Write)
            return g_bus_write_stretch[1];
        else
            return g_bus_read_stretch[1];
    }();
    const std::uint32_t span = Unit == 4 ? stretch.long_span : stretch.span;
    if ((Write && stretch.list != g_cpu_context.current_map.write_word) || a - stretch.low > span ||
        last - stretch.low > span)
        return nullptr;
    return reinterpret_cast<std::uint8_t*>(stretch.host + (a - stretch.low));
}

} // namespace bus_detail

[[gnu::always_inline]] inline std::uint32_t bus_read_byte(std::uint32_t address) { return bus_detail::read<1>(address); }
[[gnu::always_inline]] inline std::uint32_t bus_read_word(std::uint32_t address) { return bus_detail::read<2>(address); }
[[gnu::always_inline]] inline std::uint32_t bus_read_long(std::uint32_t address) { return bus_detail::read<4>(address); }
[[gnu::always_inline]] inline void bus_write_byte(std::uint32_t address, std::uint32_t value) { bus_detail::write<1>(address, value); }
[[gnu::always_inline]] inline void bus_write_word(std::uint32_t address, std::uint32_t value) { bus_detail::write<2>(address, value); }
[[gnu::always_inline]] inline void bus_write_long(std::uint32_t address, std::uint32_t value) { bus_detail::write<4>(address, value); }
