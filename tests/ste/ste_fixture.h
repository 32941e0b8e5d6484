// What the STE tests share: RAM written as the 68000 sees it, the longs of
// a test ROM's header, and the 68000 run one instruction at a time up to an
// address of the ROM.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>

#include "cpu/cpu.h"
#include "machine/memory.h"

inline void poke_byte(std::uint32_t address, std::uint8_t value) { g_ram_base[address ^ 1] = value; }
inline void poke_word(std::uint32_t address, std::uint16_t value)
{
    poke_byte(address, static_cast<std::uint8_t>(value >> 8));
    poke_byte(address + 1, static_cast<std::uint8_t>(value));
}
inline void poke_long(std::uint32_t address, std::uint32_t value)
{
    poke_word(address, static_cast<std::uint16_t>(value >> 16));
    poke_word(address + 2, static_cast<std::uint16_t>(value));
}

// Long i of a test ROM image (0 the stack pointer, 1 the PC, 2 the base,
// then what the ROM lists for its test).
inline std::uint32_t rom_long(std::span<const std::uint8_t> image, int i)
{
    const std::size_t at = static_cast<std::size_t>(i) * 4;
    return static_cast<std::uint32_t>(image[at]) << 24 | static_cast<std::uint32_t>(image[at + 1]) << 16 |
           static_cast<std::uint32_t>(image[at + 2]) << 8 | image[at + 3];
}

// The 68000 from `from`, one instruction a call, until its PC is `to`.
inline void step_to(std::uint32_t from, std::uint32_t to)
{
    g_cpu_context.pc = from;
    g_cpu_context.irq_request[0] &= ~1; // not stopped
    for (int guard = 0; g_cpu_context.pc != to; ++guard) {
        ASSERT_LT(guard, 100000) << "the 68000 never reached $" << std::hex << to;
        ASSERT_EQ(cpu_execute(4), cpu_exit_budget_used);
    }
}
