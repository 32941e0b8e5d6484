// The test machine for LEA, PEA, CHK, the status-register moves, MOVEM,
// ADDQ and SUBQ: the recording device behind the I/O area, and one
// assembled program of 32-byte slots (slot n at the origin + n * 32), each
// a case that runs alone. A table of SlotCases runs as a parameterised test
// on a fixture derived from the machine of its program:
//
//     class StatusForms : public StatusMoves, public ::testing::WithParamInterface<SlotCase> {};
//     TEST_P(StatusForms, ChargeTheirTimes) { run_slot_case(GetParam()); }
//     KORVO_CASES(StatusForms, k_status_forms);
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "instruction_table.h"

// The instruction in one slot: it runs alone (a budget of 4).
struct SlotCase : Behaviour {
    unsigned slot;
    std::function<void()> setup; // registers and memory before
    std::int32_t cycles;         // charged
    std::int32_t last_cycles;    // stored; k_unchanged when the instruction stores none
    Credit credit;               // left or cleared
    std::function<void()> verify; // registers and memory after
};

// last_cycles before a case runs.
inline constexpr std::int32_t k_unchanged = 999;

class SlotMachine : public MachineTest {
protected:
    SlotMachine(std::span<const std::uint8_t> program, std::uint32_t org) : program_(program), org_(org) {}

    void SetUp() override
    {
        MachineTest::SetUp();
        attach_device();
        load_program(program_.data(), program_.size(), org_);
    }

    // Runs from `pc` for `budget` cycles; returns the cycles used. The
    // device counts its times from here.
    static std::int32_t run_from(std::uint32_t pc, std::int32_t budget)
    {
        g_cpu_context.pc = pc;
        g_device.start = g_cpu_context.odometer;
        EXPECT_EQ(cpu_execute(budget), cpu_exit_budget_used);
        return g_cpu_context.odometer - g_device.start;
    }

    // A pairing credit of 4 pending and k_unchanged in last_cycles, then
    // the case's slot alone.
    void run_slot_case(const SlotCase& c)
    {
        if (c.setup)
            c.setup();
        g_cpu_core.pair_credit = 4;
        g_cpu_core.last_cycles = k_unchanged;
        EXPECT_EQ(run_from(org_ + c.slot * 32, 4), c.cycles);
        EXPECT_EQ(g_cpu_core.last_cycles, c.last_cycles);
        EXPECT_EQ(g_cpu_core.pair_credit, c.credit == Credit::left ? 4u : 0u);
        if (c.verify)
            c.verify();
    }

private:
    std::span<const std::uint8_t> program_;
    std::uint32_t org_;
};
