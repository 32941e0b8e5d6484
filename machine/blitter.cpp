#include "machine/blitter.h"

#include "app/settings.h"

constinit IoShadowPage g_blitter_regs = [] {
    IoShadowPage page{};
    for (unsigned i = 0x40; i < page.size(); ++i)
        page[i] = 0xFF;
    return page;
}();

namespace {
bool ste() { return Machine & 1; }
} // namespace

std::uint32_t blitter_read_byte(std::uint32_t address, const MemoryRegion*, std::int32_t)
{
    if (!ste()) {
        cpu_signal_bus_error();
        return 0xFF;
    }
    return g_blitter_regs[address & 0xFF];
}

std::uint32_t blitter_read_word(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time)
{
    if (!ste())
        return io_bus_error(address, region, cycle_time);
    return io_shadow_word(g_blitter_regs, address);
}

template <int Bytes>
void blitter_write(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time)
{
    if (!ste())
        return io_bus_error(address, value, region, cycle_time);
    if constexpr (Bytes == 1) {
        g_blitter_regs[address & 0xFF] = static_cast<std::uint8_t>(value);
    } else {
        io_store_shadow_word(g_blitter_regs, address, value);
    }
}

template void blitter_write<1>(std::uint32_t, std::uint32_t, const MemoryRegion*, std::int32_t);
template void blitter_write<2>(std::uint32_t, std::uint32_t, const MemoryRegion*, std::int32_t);
