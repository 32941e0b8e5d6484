// One instruction at a time on the test machine, described by tables: the
// registers, the condition codes and a long of memory before and after it,
// its charged and exact times and what it did with the pairing credit; or
// the accesses that it presents to a device register.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "tests/cpu/machine_fixture.h"

// Condition-code bits and the supervisor system byte of a test's SR.
inline constexpr std::uint16_t X = 0x10, N = 0x08, Z = 0x04, V = 0x02, C = 0x01, S = 0x2700;

inline constexpr std::uint32_t k_data = 0x2000; // where the tables' memory long lies by default
inline constexpr std::uint32_t k_ssp = 0x8000, k_usp = 0x6000; // the test machine's stacks

struct State {
    std::uint32_t d0 = 0, d1 = 0;
    std::uint32_t a0 = k_data;
    std::uint32_t a7 = k_ssp; // the running mode's stack pointer
    std::uint32_t asp = k_usp;
    std::uint32_t mem = 0;               // the long at mem_at
    std::uint32_t mem_at = k_data;
    std::uint16_t sr = S;
};

struct InstructionCase {
    const char* behaviour;
    std::vector<std::uint16_t> words; // the instruction, at `code`
    State in, out;
    std::int32_t cycles;      // charged
    std::int32_t last_cycles; // -1: left as it was
    bool keeps_credit;        // a credit of 4 set before it is still there
    std::uint32_t pc = 0;     // 0: right after the instruction's words
};

// A device register's view of an instruction: each access in turn, with
// the cycles since the instruction began.
struct Access {
    char kind; // 'r' or 'w'
    std::uint32_t address, value;
    std::int32_t time;
    bool operator==(const Access&) const = default;
};

struct DeviceCase {
    const char* behaviour;
    std::vector<std::uint16_t> words;
    std::uint32_t d0;
    std::vector<Access> accesses;
};

inline constexpr std::uint32_t k_device = 0xFF8842; // in the I/O area; A0 points here

inline std::vector<Access> g_accesses;
inline std::int32_t g_started = 0;

// A read gives the low byte of the address, a word $A5 above it.
inline std::uint32_t device_read(std::uint32_t address, const MemoryRegion*, std::int32_t time)
{
    const std::uint32_t value = 0xA500 | (address & 0xFF);
    g_accesses.push_back({'r', address, 0, time - g_started});
    return value;
}

inline void device_write(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t time)
{
    g_accesses.push_back({'w', address, value, time - g_started});
}

class InstructionTable : public MachineTest {
protected:
    static_assert(k_ssp == ssp && k_usp == usp);

    void run_cases(std::span<const InstructionCase> cases)
    {
        for (const InstructionCase& c : cases) {
            SetUp();
            load(code, std::span<const std::uint16_t>(c.words));
            load(code + 2 * static_cast<std::uint32_t>(c.words.size()), {fixture::k_nop});
            put_state(c.in);
            g_cpu_core.pair_credit = 4;
            g_cpu_core.last_cycles = -1;
            EXPECT_EQ(step(), c.cycles) << c.behaviour << ": cycles charged";
            EXPECT_EQ(g_cpu_core.last_cycles, c.last_cycles) << c.behaviour << ": last_cycles";
            EXPECT_EQ(g_cpu_core.pair_credit, c.keeps_credit ? 4u : 0u) << c.behaviour << ": pairing credit";
            const std::uint32_t pc = c.pc ? c.pc : code + 2 * static_cast<std::uint32_t>(c.words.size());
            EXPECT_EQ(g_cpu_context.pc, pc) << c.behaviour << ": PC";
            expect_state(c.out, c.behaviour);
        }
    }

    void run_device_cases(std::span<const DeviceCase> cases)
    {
        for (const DeviceCase& c : cases) {
            SetUp();
            g_machine_memory_map.read_byte_regions[3].handler.read = device_read;
            g_machine_memory_map.read_word_regions[3].handler.read = device_read;
            g_machine_memory_map.write_byte_regions[2].handler.write = device_write;
            g_machine_memory_map.write_word_regions[2].handler.write = device_write;
            g_accesses.clear();
            load(code, std::span<const std::uint16_t>(c.words));
            g_cpu_context.d[0] = c.d0;
            g_cpu_context.a[0] = k_device;
            g_started = g_cpu_context.odometer;
            step();
            EXPECT_EQ(g_accesses, c.accesses) << c.behaviour;
        }
    }

private:
    static void put_state(const State& s)
    {
        if (!(s.sr & 0x2000))
            cpu_switch_mode(false);
        g_cpu_context.d[0] = s.d0;
        g_cpu_context.d[1] = s.d1;
        g_cpu_context.a[0] = s.a0;
        g_cpu_context.a[7] = s.a7;
        g_cpu_context.asp = s.asp;
        g_cpu_context.sr = s.sr;
        put_long(s.mem_at, s.mem);
    }

    static void expect_state(const State& s, const std::string& behaviour)
    {
        EXPECT_EQ(g_cpu_context.d[0], s.d0) << behaviour << ": D0";
        EXPECT_EQ(g_cpu_context.d[1], s.d1) << behaviour << ": D1";
        EXPECT_EQ(g_cpu_context.a[0], s.a0) << behaviour << ": A0";
        EXPECT_EQ(g_cpu_context.a[7], s.a7) << behaviour << ": A7";
        EXPECT_EQ(g_cpu_context.asp, s.asp) << behaviour << ": the other stack pointer";
        EXPECT_EQ(long_at(s.mem_at), s.mem) << behaviour << ": memory";
        EXPECT_EQ(g_cpu_context.sr, s.sr) << behaviour << ": SR";
        const MemoryMap& mode_map = (s.sr & 0x2000) ? g_cpu_context.supervisor_map : g_cpu_context.user_map;
        EXPECT_EQ(g_cpu_context.current_map.read_word, mode_map.read_word) << behaviour << ": the mode's map";
    }
};
