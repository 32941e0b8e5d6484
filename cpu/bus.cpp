#include "cpu/bus.h"

#include <algorithm>
#include <utility>

#include "cpu/core.h"
#include "cpu/internal.h"

namespace {

using bus_detail::holds;

// The first region of a list that holds the 24-bit address; null at the end
// record, which no 24-bit address matches.
inline const MemoryRegion* find_region(const MemoryRegion* region, std::uint32_t address)
{
    for (; region->low != 0xFFFFFFFF; ++region)
        if (holds(region, address))
            return region;
    return nullptr;
}

// The plain region that alone takes a write of Bytes at 24-bit a, or null
// when the write needs the walk: a handler, a long crossing a region's end,
// a second region holding the address, or none holding it.
template <int Bytes>
inline const MemoryRegion* sole_plain_writer(const MemoryRegion* list, std::uint32_t a)
{
    const MemoryRegion* region = list;
    if (!holds(region, a)) {
        if (region->low == 0xFFFFFFFF)
            return nullptr;
        ++region; // no 24-bit address lies in an end record
        if (!holds(region, a))
            return nullptr;
    }
    if (region->handler.write || (Bytes == 4 && a + 2 > region->high))
        return nullptr;
    for (const MemoryRegion* later = region + 1; later->low != 0xFFFFFFFF; ++later)
        if (holds(later, a))
            return nullptr;
    return region;
}

inline std::uint16_t* plain_word(const MemoryRegion* region, std::uint32_t address)
{
    return reinterpret_cast<std::uint16_t*>(bus_detail::plain<2>(region, address));
}

inline std::uint8_t* plain_byte(const MemoryRegion* region, std::uint32_t address)
{
    return bus_detail::plain<1>(region, address);
}

// A region callback: the handler runs with the budget parked; io_touched
// then marks that a device served this instruction.
struct DeviceCall {
    std::int32_t time = cpu_device_call_begin();

    static void finish()
    {
        cpu_device_call_end();
        g_cpu_core.io_touched = 1;
    }
};

// Every access records its address for a fault's frame; a word or long at
// an odd address is an address error and reads or writes nothing.
template <CpuSize S>
inline void begin_access(std::uint32_t address)
{
    g_cpu_core.access_address = address;
    if (S != size_byte && (address & 1))
        bus_raise_address_error(0);
}

// A byte or word read through a list: the first region holding the address.
template <CpuSize S>
std::uint32_t read_from(const MemoryRegion* list, std::uint32_t address)
{
    begin_access<S>(address);
    const std::uint32_t a = address & 0xFFFFFF;
    const MemoryRegion* region = find_region(list, a);
    if (!region)
        return cpu_size_mask<S>;
    if (!region->handler.read)
        return S == size_byte ? *plain_byte(region, a) : *plain_word(region, a);
    const DeviceCall call;
    const std::uint32_t value = region->handler.read(a, region, call.time);
    DeviceCall::finish();
    return value & cpu_size_mask<S>;
}

// A byte or word written to every region of the list from `region` on that
// holds the address, in list order; the bus error when none takes it and no
// region took an earlier part of the same access (region_cursor set).
template <CpuSize S>
void write_walk(const MemoryRegion* region, std::uint32_t a, std::uint32_t value)
{
    CpuCoreState& core = g_cpu_core;
    for (; region->low != 0xFFFFFFFF; ++region) {
        if (!holds(region, a))
            continue;
        if (!region->handler.write) {
            if constexpr (S == size_byte)
                *plain_byte(region, a) = static_cast<std::uint8_t>(value);
            else
                *plain_word(region, a) = static_cast<std::uint16_t>(value);
        } else {
            const DeviceCall call;
            region->handler.write(a, value & cpu_size_mask<S>, region, call.time);
            DeviceCall::finish();
        }
        core.region_cursor = region;
    }
    if (!core.region_cursor)
        cpu_raise_bus_fault(2);
}

// A long written from `region` on through the word-write list.
void write_long_walk(const MemoryRegion* region, std::uint32_t address, std::uint32_t value)
{
    CpuCoreState& core = g_cpu_core;
    const MemoryRegion* const list = g_cpu_context.current_map.write_word;
    const std::uint32_t a = address & 0xFFFFFF;
    const std::uint32_t high = value >> 16;
    const std::uint32_t low = value & 0xFFFF;
    for (; region->low != 0xFFFFFFFF; ++region) {
        if (!holds(region, a))
            continue;
        if (a + 2 <= region->high) {
            if (!region->handler.write) {
                std::uint16_t* word = plain_word(region, a);
                word[0] = static_cast<std::uint16_t>(high);
                word[1] = static_cast<std::uint16_t>(low);
            } else {
                const DeviceCall call;
                region->handler.write(a, high, region, call.time);
                core.io_touched = 1;
                region->handler.write(a + 2, low, region, call.time + 4);
                DeviceCall::finish();
            }
            core.region_cursor = region;
            continue;
        }
        // Crossing this region's end: the higher-order word goes here, the
        // lower-order word to the next address through the whole list (no
        // bus error there, the cursor being set); later records get nothing.
        if (!region->handler.write) {
            *plain_word(region, a) = static_cast<std::uint16_t>(high);
        } else {
            const DeviceCall call;
            region->handler.write(a, high, region, call.time);
            DeviceCall::finish();
        }
        core.region_cursor = region;
        core.access_address = address + 2;
        write_walk<size_word>(list, (address + 2) & 0xFFFFFF, low);
        return;
    }
    if (!core.region_cursor) {
        // No region holds the address: the higher-order word is dropped and
        // the lower-order one written wherever a region holds address + 2.
        core.access_address = address + 2;
        write_walk<size_word>(list, (address + 2) & 0xFFFFFF, low);
    }
}

} // namespace

void bus_raise_address_error(BusPending pending)
{
    cpu_charge(pending);
    cpu_raise_bus_fault(3);
}

BusWriteStretch g_bus_write_stretch[2];

void bus_find_write_stretch(BusWriteStretch& stretch, const MemoryRegion* list, bool longs)
{
    stretch = {list, 0xFFFFFFFF, 0, 0, 0}; // holds no 24-bit address
    std::uint32_t best_span = 0;
    bool found = false;
    // A plain region among the first two serves a write inline where no
    // other record of the list holds the address: an earlier one would be
    // the first to hold it, a later one would need the walk. Where another
    // record cuts the region in two, the part below it is kept: programs
    // live low in RAM, the screen lies at its top.
    for (int k = 0; k < 2 && list[k].low != 0xFFFFFFFF; ++k) {
        const MemoryRegion& region = list[k];
        if (region.handler.write || region.low > region.high)
            continue;
        std::uint32_t low = region.low, high = region.high;
        bool empty = false;
        for (const MemoryRegion* other = list; other->low != 0xFFFFFFFF && !empty; ++other) {
            if (other == &region || other->low > other->high || other->high < low || other->low > high)
                continue;
            const bool left = other->low > low, right = other->high < high;
            if (!left && !right)
                empty = true;
            else if (left)
                high = other->low - 1;
            else
                low = other->high + 1;
        }
        if (!longs && ((low - region.low) & 1)) // a byte's host address flips bit 0 from the region's start
            ++low;
        // A long served inline lies wholly inside the region.
        const std::uint32_t long_high = std::min(high, region.high - 2);
        if (empty || low > high || (longs && (region.high < 2 || long_high < low)) ||
            (found && high - low <= best_span))
            continue;
        found = true;
        best_span = high - low;
        stretch.low = low;
        stretch.span = high - low;
        stretch.long_span = longs ? long_high - low : 0;
        stretch.host = reinterpret_cast<std::uintptr_t>(region.host_base) + (low - region.low);
    }
}

std::uint32_t bus_read_long_from(const MemoryRegion* list, std::uint32_t address)
{
    begin_access<size_long>(address);
    const std::uint32_t a = address & 0xFFFFFF;
    const MemoryRegion* region = find_region(list, a);
    if (!region)
        return 0xFFFFFFFF; // no handler is called, even when address + 2 lies in a region
    if (a + 2 <= region->high) {
        if (!region->handler.read) {
            const std::uint16_t* word = plain_word(region, a);
            return static_cast<std::uint32_t>(word[0]) << 16 | word[1];
        }
        // Two word calls through one callback: the lower-order word 4 cycles later.
        const DeviceCall call;
        const std::uint32_t high = region->handler.read(a, region, call.time) & 0xFFFF;
        g_cpu_core.io_touched = 1;
        const std::uint32_t low = region->handler.read(a + 2, region, call.time + 4) & 0xFFFF;
        DeviceCall::finish();
        return high << 16 | low;
    }
    // The long crosses the region's end: its lower-order word is a word
    // access of its own at the next address, through the whole list.
    std::uint32_t high;
    if (!region->handler.read) {
        high = *plain_word(region, a);
    } else {
        const DeviceCall call;
        high = region->handler.read(a, region, call.time) & 0xFFFF;
        DeviceCall::finish();
    }
    return high << 16 | read_from<size_word>(list, g_cpu_core.access_address + 2);
}

namespace {
// A stretch that holds no 24-bit address, not worked out for any list.
constexpr BusReadStretch k_no_read_stretch = {nullptr, 0xFFFFFFFF, 0, 0, 0, nullptr, {}, 0, 0};
} // namespace

BusReadStretch g_bus_read_stretch[3] = {k_no_read_stretch, k_no_read_stretch, k_no_read_stretch};

namespace {

// The stretch of a read list: the largest part of a plain region among its
// first two records that no earlier record holds.
void find_read_stretch(BusReadStretch& stretch, const MemoryRegion* list, bool bytes)
{
    stretch = k_no_read_stretch;
    stretch.list = list;
    for (int k = 0; k < 2 && list[k].low != 0xFFFFFFFF; ++k) {
        const MemoryRegion& region = list[k];
        if (region.handler.read || region.low > region.high)
            continue;
        std::uint32_t low = region.low, high = region.high;
        if (k == 1) {
            const MemoryRegion& earlier = list[0];
            if (earlier.low <= earlier.high && earlier.high >= low && earlier.low <= high) {
                if (earlier.low <= low && earlier.high >= high)
                    continue;
                if (earlier.low <= low)
                    low = earlier.high + 1;
                else
                    high = earlier.low - 1; // the part below it: programs live low in RAM
            }
        }
        if (bytes && ((low - region.low) & 1)) // a byte's host address flips bit 0 from the region's start
            ++low;
        if (low > high || region.high < 2 || std::min(high, region.high - 2) < low ||
            (stretch.region && high - low <= stretch.span))
            continue;
        stretch.low = low;
        stretch.span = high - low;
        stretch.long_span = std::min(high, region.high - 2) - low; // the whole long inside the region
        stretch.host = reinterpret_cast<std::uintptr_t>(region.host_base) + (low - region.low);
        stretch.region = &region;
        stretch.seen = region;
        stretch.earlier_low = list[0].low;
        stretch.earlier_high = list[0].high;
    }
}

} // namespace

void bus_renew_read_stretches()
{
    const MemoryMap& map = g_cpu_context.current_map;
    BusReadStretch& bytes = g_bus_read_stretch[0];
    if (!map.read_byte || !map.read_word) { // no map yet: no read runs
        for (BusReadStretch& stretch : g_bus_read_stretch)
            stretch = k_no_read_stretch;
        return;
    }
    if (bytes.list != map.read_byte || bus_read_stretch_stale(bytes))
        find_read_stretch(bytes, map.read_byte, true);
    // The word list's: the other mode's, kept from before, if that is the one.
    BusReadStretch& words = g_bus_read_stretch[1];
    if (words.list != map.read_word) {
        std::swap(words, g_bus_read_stretch[2]);
        if (words.list != map.read_word)
            words.list = nullptr;
    }
    if (!words.list || bus_read_stretch_stale(words))
        find_read_stretch(words, map.read_word, false);
}

template <int Bytes>
void bus_write_listed(std::uint32_t address, std::uint32_t value)
{
    const MemoryMap& map = g_cpu_context.current_map;
    g_cpu_core.region_cursor = nullptr;
    if constexpr (Bytes == 4)
        write_long_walk(map.write_word, address, value);
    else
        write_walk<Bytes == 1 ? size_byte : size_word>(Bytes == 1 ? map.write_byte : map.write_word,
                                                       address & 0xFFFFFF, value);
}

namespace {

// The slow paths proper, kept apart from the cold entries below (so that
// the routines keep them out of their way) and compiled for speed: they
// serve every device access.
template <int Bytes>
[[gnu::noinline, gnu::hot]] std::uint32_t read_listed(std::uint32_t address)
{
    const MemoryMap& map = g_cpu_context.current_map;
    if constexpr (Bytes == 1)
        return read_from<size_byte>(map.read_byte, address);
    else if constexpr (Bytes == 2)
        return read_from<size_word>(map.read_word, address);
    else
        return bus_read_long_from(map.read_word, address);
}

template <int Bytes>
[[gnu::noinline, gnu::hot]] void write_outside_stretch(std::uint32_t address, std::uint32_t value)
{
    const MemoryMap& map = g_cpu_context.current_map;
    const std::uint32_t a = address & 0xFFFFFF;
    const MemoryRegion* const list = Bytes == 1 ? map.write_byte : map.write_word;
    BusWriteStretch& stretch = g_bus_write_stretch[Bytes == 1 ? 0 : 1];
    if (stretch.list != list)
        bus_find_write_stretch(stretch, list, Bytes != 1);
    if (const MemoryRegion* region = sole_plain_writer<Bytes>(list, a)) {
        bus_detail::store<Bytes>(bus_detail::plain<Bytes>(region, a), value);
        return;
    }
    bus_write_listed<Bytes>(address, value);
}

} // namespace

template <int Bytes>
std::uint32_t bus_read_listed(std::uint32_t address)
{
    return read_listed<Bytes>(address);
}

template <int Bytes>
std::uint32_t bus_read_listed_pending(std::uint32_t address, BusPending pending)
{
    cpu_charge(pending);
    const std::uint32_t value = read_listed<Bytes>(address);
    cpu_charge(-pending);
    return value;
}

template <int Bytes>
void bus_write_outside_stretch(std::uint32_t address, std::uint32_t value)
{
    write_outside_stretch<Bytes>(address, value);
}

template <int Bytes>
void bus_write_outside_stretch_pending(std::uint32_t address, std::uint32_t value, BusPending pending)
{
    cpu_charge(pending);
    write_outside_stretch<Bytes>(address, value);
    cpu_charge(-pending);
}

template std::uint32_t bus_read_listed<1>(std::uint32_t);
template std::uint32_t bus_read_listed<2>(std::uint32_t);
template std::uint32_t bus_read_listed<4>(std::uint32_t);
template std::uint32_t bus_read_listed_pending<1>(std::uint32_t, BusPending);
template std::uint32_t bus_read_listed_pending<2>(std::uint32_t, BusPending);
template std::uint32_t bus_read_listed_pending<4>(std::uint32_t, BusPending);
template void bus_write_outside_stretch<1>(std::uint32_t, std::uint32_t);
template void bus_write_outside_stretch<2>(std::uint32_t, std::uint32_t);
template void bus_write_outside_stretch<4>(std::uint32_t, std::uint32_t);
template void bus_write_outside_stretch_pending<1>(std::uint32_t, std::uint32_t, BusPending);
template void bus_write_outside_stretch_pending<2>(std::uint32_t, std::uint32_t, BusPending);
template void bus_write_outside_stretch_pending<4>(std::uint32_t, std::uint32_t, BusPending);
template void bus_write_listed<1>(std::uint32_t, std::uint32_t);
template void bus_write_listed<2>(std::uint32_t, std::uint32_t);
template void bus_write_listed<4>(std::uint32_t, std::uint32_t);

namespace {
// The debugger's calls run between slices: a handler they reach leaves
// neither a pending bus error nor wait cycles behind.
struct QuietCall {
    std::uint8_t bus_error_pending = g_cpu_core.bus_error_pending;
    std::int32_t callback_remaining = g_cpu_core.callback_remaining;
    ~QuietCall()
    {
        g_cpu_core.bus_error_pending = bus_error_pending;
        g_cpu_core.callback_remaining = callback_remaining;
    }
};
} // namespace

std::int32_t cpu_peek_word(std::uint32_t address)
{
    const MemoryRegion* list = g_cpu_context.supervisor_map.read_word;
    if (!list)
        return -1;
    const std::uint32_t a = address & 0xFFFFFE; // an odd address reads the word below
    const MemoryRegion* region = find_region(list, a);
    if (!region)
        return -1;
    if (!region->handler.read)
        return *plain_word(region, a);
    const QuietCall quiet;
    return static_cast<std::int32_t>(region->handler.read(a, region, cpu_read_odometer()) & 0xFFFF);
}

std::int32_t cpu_poke_byte(std::uint32_t address, std::uint8_t value)
{
    const MemoryRegion* list = g_cpu_context.supervisor_map.write_byte;
    if (!list)
        return -1;
    const std::uint32_t a = address & 0xFFFFFF;
    const MemoryRegion* region = find_region(list, a); // the first region only
    if (!region)
        return -1;
    if (!region->handler.write) {
        *plain_byte(region, a) = value;
    } else {
        const QuietCall quiet;
        region->handler.write(a, value, region, cpu_read_odometer());
    }
    return 0;
}
