// The test machine for LEA, PEA, CHK, the status-register moves, MOVEM,
// ADDQ and SUBQ: the recording device behind the I/O area, and one
// assembled program of 32-byte slots (slot n at the origin + n * 32), each
// a case that runs alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "instruction_table.h"

// The instruction in one slot: it runs alone (a budget of 4).
struct SlotCase {
    const char* behaviour;
    unsigned slot;
    std::function<void()> setup; // registers and memory before
    std::int32_t cycles;         // charged
    std::int32_t last_cycles;    // stored; SlotMachine::unchanged when the instruction stores none
    Credit credit;               // left or cleared
    std::function<void()> verify; // registers and memory after
};

class SlotMachine : public MachineTest {
protected:
    static constexpr std::int32_t unchanged = 999;

    SlotMachine(std::span<const std::uint8_t> program, std::uint32_t org) : program_(program), org_(org) {}

    void SetUp() override
    {
        MachineTest::SetUp();
        attach_device();
        load_program(program_.data(), program_.size(), org_);
    }

    std::uint32_t slot(unsigned n) const { return org_ + n * 32; }

    // Runs from `pc` for `budget` cycles; returns the cycles used. The
    // device counts its times from here.
    static std::int32_t run_from(std::uint32_t pc, std::int32_t budget)
    {
        g_cpu_context.pc = pc;
        g_device.start = g_cpu_context.odometer;
        EXPECT_EQ(cpu_execute(budget), cpu_exit_budget_used);
        return g_cpu_context.odometer - g_device.start;
    }

    // Each case on a fresh machine: a pairing credit of 4 pending and
    // `unchanged` in last_cycles before it, then its slot alone.
    void run_cases(std::span<const SlotCase> cases)
    {
        for (const SlotCase& c : cases) {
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

private:
    std::span<const std::uint8_t> program_;
    std::uint32_t org_;
};
