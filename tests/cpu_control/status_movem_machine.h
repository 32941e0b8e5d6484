// The test machine for LEA, PEA, CHK, the status-register moves, MOVEM,
// ADDQ and SUBQ: the core's machine with the emulator's own MOVE to SR in
// place of the machine's stand-in, a recording device behind the I/O area,
// and a runner for tables of single instructions taken from an assembled
// program of 32-byte slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "../cpu/machine_fixture.h"
#include "cpu/memory.h"
#include "cpu/ops/control/status.h"

// One word access that reached the device, with the cycle time it saw.
struct DeviceAccess {
    bool write;
    std::uint32_t address;
    std::uint32_t value;
    std::int32_t time;
    bool operator==(const DeviceAccess&) const = default;
};

inline std::vector<DeviceAccess> g_device_accesses;
inline std::function<std::uint32_t(std::uint32_t)> g_device_value; // what a read gives
inline std::uint32_t g_device_bus_error_at = 0; // an access there signals a bus error

inline std::uint32_t device_read(std::uint32_t address, const MemoryRegion*, std::int32_t time)
{
    const std::uint32_t value = g_device_value ? g_device_value(address) & 0xFFFF : 0;
    g_device_accesses.push_back({false, address, value, time});
    if (address == g_device_bus_error_at)
        cpu_signal_bus_error();
    return value;
}

inline void device_write(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t time)
{
    g_device_accesses.push_back({true, address, value, time});
    if (address == g_device_bus_error_at)
        cpu_signal_bus_error();
}

// What an instruction does with a pairing credit that was pending before it.
enum class Credit { cleared, left };

// One instruction of a table: it runs alone (a budget of 4) from its slot.
struct InstructionCase {
    const char* behaviour;
    unsigned slot;
    std::function<void()> setup; // registers and memory before
    std::int32_t cycles;         // charged
    std::int32_t last_cycles;    // stored; InstructionMachine::unchanged when the instruction stores none
    Credit credit;
    std::function<void()> verify; // registers and memory after
};

// The machine with one assembled program of 32-byte slots, loaded afresh
// with every SetUp.
class InstructionMachine : public MachineTest {
protected:
    static constexpr std::uint32_t io = 0xFF8240; // an I/O register the test device serves
    static constexpr std::int32_t unchanged = 999;

    InstructionMachine(std::span<const std::uint8_t> program, std::uint32_t org) : program_(program), org_(org) {}

    void SetUp() override
    {
        MachineTest::SetUp();
        g_cpu_dispatch_table[fixture::k_move_to_sr] = &op_move_to_sr<CpuEa::imm>;
        g_device_accesses.clear();
        g_device_value = nullptr;
        g_device_bus_error_at = 0;
        g_machine_memory_map.read_word_regions[3].handler.read = device_read;
        g_machine_memory_map.write_word_regions[2].handler.write = device_write;
        for (std::size_t i = 0; i + 1 < program_.size(); i += 2)
            put_word(org_ + static_cast<std::uint32_t>(i),
                     static_cast<std::uint16_t>(program_[i] << 8 | program_[i + 1]));
    }

    std::uint32_t slot(unsigned n) const { return org_ + n * 32; }

    // Runs from `pc` for `budget` cycles; returns the cycles used.
    static std::int32_t run_from(std::uint32_t pc, std::int32_t budget)
    {
        g_cpu_context.pc = pc;
        const std::int32_t before = g_cpu_context.odometer;
        EXPECT_EQ(cpu_execute(budget), cpu_exit_budget_used);
        return g_cpu_context.odometer - before;
    }

    // Each case on a fresh machine: a pairing credit of 4 pending and
    // `unchanged` in last_cycles before it, then one instruction.
    void run_cases(std::span<const InstructionCase> cases)
    {
        for (const InstructionCase& c : cases) {
            SCOPED_TRACE(c.behaviour);
            SetUp();
            if (c.setup)
                c.setup();
            g_cpu_core.pair_credit = 4;
            g_cpu_core.last_cycles = unchanged;
            EXPECT_EQ(run_from(slot(c.slot), 4), c.cycles);
            EXPECT_EQ(g_cpu_core.last_cycles, c.last_cycles);
            EXPECT_EQ(g_cpu_core.pair_credit, c.credit == Credit::left ? 4u : 0u);
            if (c.verify)
                c.verify();
            TearDown();
        }
    }

    static void user_mode() { cpu_switch_mode(false); }

private:
    std::span<const std::uint8_t> program_;
    std::uint32_t org_;
};
