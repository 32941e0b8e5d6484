// A machine as start-up builds it (RAM of 1 MB, ROM, cartridge, I/O area)
// running the emulator's own instruction routines, with a program at
// `code`, a supervisor stack and a handler of its own for every exception
// vector (MachineTest makes it for each test); and what the CPU tests share
// to set registers and memory up and to check them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/settings.h"
#include "app/shell_memory.h"
#include "cpu/core.h"
#include "cpu/dispatch.h"
#include "machine/memory.h"
#include "tests/cases.h"

// Condition-code bits as SR holds them.
inline constexpr std::uint16_t X = 0x10, N = 0x08, Z = 0x04, V = 0x02, C = 0x01;

// Registers by number: 0-7 D0-D7, 8-15 A0-A7 (A7 the running mode's stack
// pointer), 16 the other mode's stack pointer.
using Regs = std::vector<std::pair<int, std::uint32_t>>;
using Words = std::vector<std::pair<std::uint32_t, std::uint16_t>>; // address, word

// What an instruction does with a pairing credit pending before it.
enum class Credit { left, cleared, set, taken_back };

namespace fixture {

// The test's own routines take words of line 7 with bit 8 set, which no
// 68000 instruction uses, so that none of the emulator's routines is
// displaced.
inline constexpr std::uint16_t k_filler = 0x7F00;
inline constexpr std::uint16_t k_body = 0x7FFF; // run_body's

// Fills the exception handlers: 4 cycles and nothing else. No 68000
// instruction leaves the condition codes, last_cycles and the pairing
// credit all alone, and a handler's first instruction runs within the
// slice of an interrupt; so what the exception entry itself did stays
// visible.
inline void filler(std::uint32_t) { cpu_charge(4); }

// Instructions the tests name.
inline constexpr std::uint16_t k_nop = 0x4E71;
inline constexpr std::uint16_t k_exg = 0xCD47; // EXG D6,D7: 6 cycles charged as 8; sets the pairing credit

// Kit code as the routine of a word: the body runs as one instruction.
inline std::map<std::uint16_t, std::function<void(std::uint32_t)>> g_bodies;
inline void body_routine(std::uint32_t opcode) { g_bodies.at(static_cast<std::uint16_t>(opcode))(opcode); }

} // namespace fixture

// Where the program starts, the two stacks, and each vector's handler.
inline constexpr std::uint32_t code = 0x1000;
inline constexpr std::uint32_t ssp = 0x8000;
inline constexpr std::uint32_t usp = 0x6000;
constexpr std::uint32_t handler(int vector) { return 0x40000 + static_cast<std::uint32_t>(vector) * 16; }

// Emulated memory, in the block's word order.
inline void put_word(std::uint32_t a, std::uint16_t w) { g_memory_block->ram[(a & 0x3FFFFF) >> 1] = w; }
inline void put_long(std::uint32_t a, std::uint32_t v)
{
    put_word(a, static_cast<std::uint16_t>(v >> 16));
    put_word(a + 2, static_cast<std::uint16_t>(v));
}
inline void put_byte(std::uint32_t a, std::uint8_t b) { g_ram_base[(a & 0x3FFFFF) ^ 1] = b; }
inline std::uint16_t word_at(std::uint32_t a) { return g_memory_block->ram[(a & 0x3FFFFF) >> 1]; }
inline std::uint32_t long_at(std::uint32_t a) { return static_cast<std::uint32_t>(word_at(a)) << 16 | word_at(a + 2); }
inline std::uint8_t byte_at(std::uint32_t a) { return g_ram_base[(a & 0x3FFFFF) ^ 1]; }

inline void load(std::uint32_t address, std::span<const std::uint16_t> words)
{
    for (const std::uint16_t w : words) {
        put_word(address, w);
        address += 2;
    }
}
inline void load(std::uint32_t address, std::initializer_list<std::uint16_t> words)
{
    load(address, std::span<const std::uint16_t>(words.begin(), words.size()));
}

// An assembled program (the bytes of <m68k/name.h>), stored at its origin.
inline void load_program(const std::uint8_t* bytes, std::size_t size, std::uint32_t org)
{
    for (std::size_t i = 0; i < size; ++i)
        put_byte(org + static_cast<std::uint32_t>(i), bytes[i]);
}

inline std::uint32_t& reg(int n)
{
    return n < 8 ? g_cpu_context.d[n] : n < 16 ? g_cpu_context.a[n - 8] : g_cpu_context.asp;
}
inline void set_registers(const Regs& regs)
{
    for (const auto& [n, v] : regs)
        reg(n) = v;
}
inline void put_words(const Words& words)
{
    for (const auto& [address, w] : words)
        put_word(address, w);
}
inline void expect_registers(const Regs& regs, const std::string& what = {})
{
    for (const auto& [n, v] : regs)
        EXPECT_EQ(reg(n), v) << what << ": register " << n;
}
inline void expect_words(const Words& words, const std::string& what = {})
{
    for (const auto& [address, w] : words)
        EXPECT_EQ(word_at(address), w) << what << ": word at " << std::hex << address;
}
// A case's program at `code`, its registers and its memory.
inline void load_case(std::span<const std::uint16_t> program, const Regs& regs, const Words& memory)
{
    load(code, program);
    set_registers(regs);
    put_words(memory);
}
inline Words long_word(std::uint32_t address, std::uint32_t value)
{
    return {{address, static_cast<std::uint16_t>(value >> 16)}, {address + 2, static_cast<std::uint16_t>(value)}};
}

inline std::uint32_t ccr() { return g_cpu_context.sr & 0x1F; }
inline void set_ccr(std::uint32_t ccr)
{
    g_cpu_context.sr = static_cast<std::uint16_t>((g_cpu_context.sr & 0xFF00) | ccr);
}

// SR as a case gives it; S clear puts the user stack pointer in A7 and
// the user map in place first.
inline void enter(std::uint16_t sr)
{
    if (!(sr & 0x2000))
        cpu_switch_mode(false);
    g_cpu_context.sr = sr;
}
inline void user_mode() { cpu_switch_mode(false); }

// `body` becomes the routine of `opcode`, a word of line 7 with bit 8
// set (the tests take theirs from $7F01 up).
inline void define(std::uint16_t opcode, std::function<void(std::uint32_t)> body)
{
    ASSERT_EQ(opcode & 0xF100, 0x7100) << std::hex << opcode << " is a 68000 instruction";
    ASSERT_NE(opcode, fixture::k_filler);
    fixture::g_bodies[opcode] = std::move(body);
    g_cpu_dispatch_table[opcode] = &fixture::body_routine;
}

// Runs slices of 4 cycles, one instruction each; returns the cycles used.
inline std::int32_t step(int instructions = 1)
{
    const std::int32_t before = g_cpu_context.odometer;
    for (int i = 0; i < instructions; ++i)
        EXPECT_EQ(cpu_execute(4), cpu_exit_budget_used);
    return g_cpu_context.odometer - before;
}

// What run_body() saw.
struct BodyRun {
    std::int32_t cycles;          // the body's 4, its accesses' waits and a fault's exception
    int vector;                   // 0, or the fault's: 2 bus error, 3 address error
    std::uint32_t fault_address;
};

// Runs `body` (bus accesses, say) as one instruction at `code` that
// charges 4 cycles after it. A bus or address error it raises is
// entered as usual and reported; the stack pointer and SR are then put
// back, so that the next body runs on the machine as it was.
inline BodyRun run_body(std::function<void()> body)
{
    define(fixture::k_body, [body = std::move(body)](std::uint32_t) {
        body();
        cpu_charge(4);
    });
    put_word(code, fixture::k_body);
    const std::uint32_t sp = g_cpu_context.a[7];
    g_cpu_context.pc = code;
    const std::int32_t cycles = step();
    if (g_cpu_context.a[7] == sp)
        return {cycles, 0, 0};
    const BodyRun fault = {cycles, g_cpu_context.pc == handler(2) ? 2 : 3, long_at(g_cpu_context.a[7] + 2)};
    g_cpu_context.a[7] = sp;
    g_cpu_context.sr = 0x2700;
    return fault;
}

// The machine, made afresh for every test: the helpers above work on it.
class MachineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell_free_memory(); // a test may set the machine up afresh
        ASSERT_TRUE(shell_allocate_memory());
        std::memset(g_memory_block->ram, 0, sizeof g_memory_block->ram);
        std::memset(g_memory_block->rom, 0xFF, sizeof g_memory_block->rom);
        std::memset(g_memory_block->cartridge, 0xFF, sizeof g_memory_block->cartridge);
        shell_build_memory_map();
        // The machine's bus-error record above the RAM area goes: these tests
        // keep $400000-$F9FFFF for what the core does where no region answers.
        for (MemoryRegion* list : {g_machine_memory_map.read_byte_regions, g_machine_memory_map.read_word_regions})
            list[4] = list[5];
        g_machine_memory_map.user_read_word_regions[5] = g_machine_memory_map.user_read_word_regions[6];
        ASSERT_TRUE(settings_apply_ram_size(1));
        ASSERT_EQ(cpu_build_dispatch_table(), 0);
        g_cpu_dispatch_table[fixture::k_filler] = &fixture::filler;
        fixture::g_bodies.clear();

        put_long(0, ssp);
        put_long(4, code);
        for (int vector = 2; vector < 256; ++vector) {
            put_long(static_cast<std::uint32_t>(vector) * 4, handler(vector));
            for (std::uint32_t a = handler(vector); a < handler(vector) + 16; a += 2)
                put_word(a, fixture::k_filler);
        }
        g_cpu_core = CpuCoreState{};
        for (std::uint8_t& request : g_cpu_context.irq_request)
            request = 0;
        ASSERT_EQ(cpu_reset(), 0);
        g_cpu_context.asp = usp;
    }

    void TearDown() override
    {
        fixture::g_bodies.clear();
        g_cpu_core = CpuCoreState{};
        g_cpu_context = CpuContext{};
        shell_free_memory();
        cpu_build_dispatch_table();
    }
};

// A table of cases as a parameterised test on the machine: one test per
// case, each on a machine of its own (tests/cases.h).
template <class Case, class Fixture = MachineTest>
class MachineCases : public Fixture, public ::testing::WithParamInterface<Case> {};
