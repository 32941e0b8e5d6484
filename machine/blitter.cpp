#include "machine/blitter.h"

#include <algorithm>

#include "app/settings.h"
#include "cpu/memory.h"
#include "machine/sched.h"
#include "media/snapshot.h"

constinit IoShadowPage g_blitter_regs = [] {
    IoShadowPage page{};
    for (unsigned i = 0x40; i < page.size(); ++i)
        page[i] = 0xFF;
    return page;
}();

namespace {

bool ste() { return Machine & 1; }

// The registers the transfer uses, by their offset in the page.
enum BlitterRegister : unsigned {
    blit_source_x_increment = 0x20,
    blit_source_y_increment = 0x22,
    blit_source_address = 0x24,
    blit_destination_x_increment = 0x2E,
    blit_destination_y_increment = 0x30,
    blit_destination_address = 0x32,
    blit_x_count = 0x36,
    blit_y_count = 0x38,
    blit_op = 0x3B,
    blit_control = 0x3C,
};

constexpr std::uint8_t busy = 0x80;

std::uint32_t reg_word(unsigned offset) { return io_shadow_word(g_blitter_regs, offset); }

// An address register: the 24 bits of its bytes 1-3, always even.
std::uint32_t reg_address(unsigned offset)
{
    const IoShadowPage& r = g_blitter_regs;
    return static_cast<std::uint32_t>(r[offset + 1]) << 16 | static_cast<std::uint32_t>(r[offset + 2]) << 8 |
           (r[offset + 3] & 0xFEu);
}

void store_address(unsigned offset, std::uint32_t value)
{
    for (unsigned i = 0; i < 4; ++i)
        g_blitter_regs[offset + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// An increment: signed, always even.
std::int32_t reg_increment(unsigned offset) { return static_cast<std::int16_t>(reg_word(offset) & 0xFFFE); }

// A count of 0 means 65,536.
std::uint32_t reg_count(unsigned offset)
{
    const std::uint32_t n = reg_word(offset);
    return n ? n : 0x10000;
}

// The blitter sees the RAM of the memory block directly. What lies at or
// above the RAM size reads as all ones; writes land only in the RAM area
// above the reset vectors, never in the vectors, the ROM or past the block.
std::uint16_t ram_word(std::uint32_t address)
{
    const std::uint32_t a = address & 0xFFFFFE;
    return a < g_ram_size ? g_memory_block->ram[a >> 1] : 0xFFFF;
}

void store_ram_word(std::uint32_t address, std::uint16_t value)
{
    const std::uint32_t a = address & 0xFFFFFE;
    if (a >= 8 && a < memory_ram_size)
        g_memory_block->ram[a >> 1] = value;
}

// The sixteen logic operations on the source word S and the destination
// word D, with the cycles each destination word costs: 4 for the write and
// 4 for each operand the result depends on.
using LogicOp = std::uint16_t (*)(std::uint16_t s, std::uint16_t d);

struct LogicOperation {
    LogicOp result;
    std::int32_t cycles;
    bool reads_source;
};

constexpr std::uint16_t word(unsigned v) { return static_cast<std::uint16_t>(v); }

constexpr LogicOperation g_logic_ops[16] = {
    {[](std::uint16_t, std::uint16_t) { return word(0); }, 4, false},
    {[](std::uint16_t s, std::uint16_t d) { return word(s & d); }, 12, true},
    {[](std::uint16_t s, std::uint16_t d) { return word(s & ~d); }, 12, true},
    {[](std::uint16_t s, std::uint16_t) { return s; }, 8, true},
    {[](std::uint16_t s, std::uint16_t d) { return word(~s & d); }, 12, true},
    {[](std::uint16_t, std::uint16_t d) { return d; }, 4, false},
    {[](std::uint16_t s, std::uint16_t d) { return word(s ^ d); }, 12, true},
    {[](std::uint16_t s, std::uint16_t d) { return word(s | d); }, 12, true},
    {[](std::uint16_t s, std::uint16_t d) { return word(~s & ~d); }, 12, true},
    {[](std::uint16_t s, std::uint16_t d) { return word(~s ^ d); }, 12, true},
    {[](std::uint16_t, std::uint16_t d) { return word(~d); }, 8, false},
    {[](std::uint16_t s, std::uint16_t d) { return word(s | ~d); }, 12, true},
    {[](std::uint16_t s, std::uint16_t) { return word(~s); }, 8, true},
    {[](std::uint16_t s, std::uint16_t d) { return word(~s | d); }, 12, true},
    {[](std::uint16_t s, std::uint16_t d) { return word(~s | ~d); }, 12, true},
    {[](std::uint16_t, std::uint16_t) { return word(0xFFFF); }, 4, false},
};

// The set-up of a transfer, then every word it moves.
constexpr std::int64_t transfer_setup_cycles = 8;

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
    if (g_blitter_regs[blit_control] & busy)
        blitter_run();
}

template void blitter_write<1>(std::uint32_t, std::uint32_t, const MemoryRegion*, std::int32_t);
template void blitter_write<2>(std::uint32_t, std::uint32_t, const MemoryRegion*, std::int32_t);

void blitter_run()
{
    std::uint32_t s = reg_address(blit_source_address);
    std::uint32_t d = reg_address(blit_destination_address);
    const auto sx = static_cast<std::uint32_t>(reg_increment(blit_source_x_increment));
    const auto sy = static_cast<std::uint32_t>(reg_increment(blit_source_y_increment));
    const auto dx = static_cast<std::uint32_t>(reg_increment(blit_destination_x_increment));
    const auto dy = static_cast<std::uint32_t>(reg_increment(blit_destination_y_increment));
    const std::uint32_t w = reg_count(blit_x_count);
    const std::uint32_t h = reg_count(blit_y_count);
    const LogicOperation& op = g_logic_ops[g_blitter_regs[blit_op] & 0x0F];

    for (std::uint32_t line = 0; line < h; ++line) {
        for (std::uint32_t i = 1; i <= w; ++i) {
            const std::uint16_t source = op.reads_source ? ram_word(s) : 0;
            store_ram_word(d, op.result(source, ram_word(d)));
            // The Y increment takes the X increment's place after the
            // line's last word.
            s += i < w ? sx : sy;
            d += i < w ? dx : dy;
        }
    }
    store_address(blit_source_address, s);
    store_address(blit_destination_address, d);
    g_blitter_regs[blit_control] &= static_cast<std::uint8_t>(~busy);

    // The 68000 waits for the whole transfer; a transfer longer than a
    // frame holds it for one frame, so that no count of words can carry the
    // slice's budget or the odometer out of range.
    const std::int64_t cost =
        transfer_setup_cycles + static_cast<std::int64_t>(w) * h * op.cycles;
    g_cpu_core.callback_remaining -= static_cast<std::int32_t>(std::min<std::int64_t>(cost, frame_cycles));
}

bool blitter_save_chunk(SnapshotFile& file)
{
    snapshot_write_int(file, 1);
    snapshot_write_bytes(file, g_blitter_regs.data(), g_blitter_regs.size());
    return true;
}

bool blitter_load_chunk(SnapshotFile& file)
{
    snapshot_read_int(file); // the version: every one holds the same page
    IoShadowPage page;
    snapshot_read_bytes(file, page.data(), page.size());
    if (file.failed)
        return false;
    g_blitter_regs = page;
    return true;
}
