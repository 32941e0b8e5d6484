// One instruction (or a few) run from a table row: registers, flags and
// memory before, what they must be after, the cycles it costs from an
// aligned budget, the time it keeps in last_cycles and what it does to the
// pairing credit.
#pragma once

#include <vector>

#include "../cpu/machine_fixture.h"

namespace logic_test {

using Regs = std::vector<std::pair<int, std::uint32_t>>;        // 0-7 D0-D7, 8-15 A0-A7
using Words = std::vector<std::pair<std::uint32_t, std::uint16_t>>; // address, word

enum class Credit { set, clear, leave };

inline constexpr std::int32_t unwritten = -1; // last_cycles left as the previous instruction set it

struct Case {
    const char* behaviour;
    std::vector<std::uint16_t> program;
    Regs regs;
    std::uint8_t ccr; // X N Z V C before
    Words memory;
    Regs expect_regs;
    std::uint8_t expect_ccr;
    Words expect_memory;
    std::int32_t cycles;
    std::int32_t last_cycles;
    Credit credit;
    int vector = 0;              // an exception entered: its handler is the new PC
    std::uint32_t stacked_pc = 0; // and the PC its frame holds
    int steps = 1;               // instructions run
};

inline std::uint32_t& reg(int n) { return n < 8 ? g_cpu_context.d[n] : g_cpu_context.a[n - 8]; }

class LogicTest : public MachineTest {
protected:
    // Runs the case twice, once with no credit standing and once with 4, so
    // that setting, clearing and leaving it each show.
    void run(const Case& c)
    {
        for (const std::uint32_t credit_before : {0u, 4u}) {
            SCOPED_TRACE(testing::Message() << c.behaviour << " (credit before: " << credit_before << ")");
            load(code, std::span<const std::uint16_t>(c.program));
            for (int n = 0; n < 16; ++n)
                reg(n) = n == 15 ? ssp : 0;
            for (const auto& [n, value] : c.regs)
                reg(n) = value;
            for (const auto& [address, word] : c.memory)
                put_word(address, word);
            g_cpu_context.pc = code;
            g_cpu_context.sr = 0x2700 | c.ccr;
            g_cpu_core.last_cycles = unwritten;
            g_cpu_core.pair_credit = credit_before;

            EXPECT_EQ(step(c.steps), c.cycles) << "cycles";
            for (const auto& [n, value] : c.expect_regs)
                EXPECT_EQ(reg(n), value) << (n < 8 ? "D" : "A") << n % 8;
            for (const auto& [address, word] : c.expect_memory)
                EXPECT_EQ(word_at(address), word) << "word at " << address;
            EXPECT_EQ(g_cpu_context.sr & 0x1F, c.expect_ccr) << "condition codes";
            EXPECT_EQ(g_cpu_core.last_cycles, c.last_cycles) << "last_cycles";
            const std::uint32_t credit_after = c.credit == Credit::set     ? 4
                                               : c.credit == Credit::clear ? 0
                                                                           : credit_before;
            EXPECT_EQ(g_cpu_core.pair_credit, credit_after) << "credit";
            if (c.vector) {
                EXPECT_EQ(g_cpu_context.pc, handler(c.vector)) << "the exception's handler";
                const std::uint32_t frame = g_cpu_context.a[7];
                const bool group0 = c.vector == 2 || c.vector == 3;
                EXPECT_EQ(long_at(frame + (group0 ? 10 : 2)), c.stacked_pc) << "stacked PC";
                EXPECT_EQ(word_at(frame + (group0 ? 8 : 0)) & 0x1F, c.expect_ccr) << "stacked condition codes";
            } else {
                EXPECT_EQ(g_cpu_context.pc, code + 2 * c.program.size()) << "no exception";
            }
        }
    }
};

} // namespace logic_test
