// A chip's page of registers in the I/O area, as the address decoder
// (machine/io.h) hands it the accesses: the register handlers of one page,
// the shadow of its bytes, and the handlers of unmapped registers.
//
// Register handlers are IoReadHandlers and IoWriteHandlers like region
// handlers: they get the full 24-bit address (the offset in the page is
// address AND $FF), the value of a write (a byte, or a word whose high byte
// is the byte of the even address) and the cycle time. A byte-wide register
// at an odd address may have one handler in both tables: its word entry is
// called at the even address below it, which is how the handler tells a
// word access from a byte one. The tables are fixed data.
#pragma once

#include <array>
#include <cstdint>

#include "cpu/cpu.h"

// The register handlers of one mapped page.
struct IoPageHandlers {
    IoReadHandler read_byte[256];  // by address AND $FF
    IoWriteHandler write_byte[256];
    IoReadHandler read_word[128];  // by (address AND $FE) / 2
    IoWriteHandler write_word[128];
};

// Every unmapped register and every read of a page without a chip: all
// ones ($FF for a byte read).
std::uint32_t io_read_unmapped(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
// Every unmapped register of a mapped page: the write goes nowhere.
void io_write_ignored(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);
// Writes to a page without a chip, and the STE pages on a plain ST: the
// access ends in a bus error once the handler returns.
std::uint32_t io_bus_error(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
void io_bus_error(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);

// The word entry of a byte-wide register at an even address whose word
// write keeps the high byte (the byte of the register's own address).
template <IoWriteHandler Handler>
void io_word_high_byte(std::uint32_t address, std::uint32_t value, const MemoryRegion* region,
                       std::int32_t cycle_time)
{
    Handler(address, value >> 8, region, cycle_time);
}

// A chip's 256-byte register shadow in ST byte order.
using IoShadowPage = std::array<std::uint8_t, 256>;

// The word at the even address below or at `address`: the byte of the even
// offset high, the odd one low.
inline std::uint32_t io_shadow_word(const IoShadowPage& page, std::uint32_t address)
{
    const unsigned even = address & 0xFE;
    return static_cast<std::uint32_t>(page[even]) << 8 | page[even + 1];
}

inline void io_store_shadow_word(IoShadowPage& page, std::uint32_t address, std::uint32_t value)
{
    const unsigned even = address & 0xFE;
    page[even] = static_cast<std::uint8_t>(value >> 8);
    page[even + 1] = static_cast<std::uint8_t>(value);
}

// The registers from offset first up to end (both even) of a page: each
// byte given the byte handlers, each word the word handlers.
constexpr void io_fill_range(IoPageHandlers& page, unsigned first, unsigned end, IoReadHandler read_byte,
                             IoWriteHandler write_byte, IoReadHandler read_word, IoWriteHandler write_word)
{
    for (unsigned offset = first; offset < end; ++offset) {
        page.read_byte[offset] = read_byte;
        page.write_byte[offset] = write_byte;
    }
    for (unsigned offset = first; offset < end; offset += 2) {
        page.read_word[offset >> 1] = read_word;
        page.write_word[offset >> 1] = write_word;
    }
}

// A page whose every entry is one read and one write handler.
constexpr IoPageHandlers io_uniform_page(IoReadHandler read, IoWriteHandler write)
{
    IoPageHandlers page{};
    io_fill_range(page, 0, sizeof page.read_byte / sizeof page.read_byte[0], read, write, read, write);
    return page;
}

// A page whose every register is unmapped, for the chips to fill in.
constexpr IoPageHandlers io_unmapped_page() { return io_uniform_page(io_read_unmapped, io_write_ignored); }
