// One instruction at a time on the test machine, described by tables: the
// registers, the condition codes and a long of memory before and after it,
// its charged and exact times and what it did with the pairing credit; or
// the accesses that it presents to a device register.
//
//     const InstructionCase k_forms[] = {...};
//     class Forms : public StepTest {};
//     TEST_P(Forms, GiveTheirResults) { run_step(); }
//     KORVO_CASES(Forms, instruction_runs(k_forms));
//
//     const DeviceCase k_accesses[] = {...};
//     class Accesses : public DeviceTest {};
//     TEST_P(Accesses, ComeAsTheInstructionBegins) { run_device_case(); }
//     KORVO_CASES(Accesses, k_accesses);
#pragma once

#include <span>
#include <vector>

#include "tests/cpu/recording_device.h"
#include "tests/cpu/step_cases.h"

// The supervisor system byte of a test's SR.
inline constexpr std::uint16_t S = 0x2700;

inline constexpr std::uint32_t k_data = 0x2000; // where the tables' memory long lies by default

struct State {
    std::uint32_t d0 = 0, d1 = 0;
    std::uint32_t a0 = k_data;
    std::uint32_t a7 = ssp; // the running mode's stack pointer
    std::uint32_t asp = usp;
    std::uint32_t mem = 0;               // the long at mem_at
    std::uint32_t mem_at = k_data;
    std::uint16_t sr = S;
};

struct InstructionCase : Behaviour {
    std::vector<std::uint16_t> words; // the instruction, at `code`
    State in, out;
    std::int32_t cycles;      // charged
    std::int32_t last_cycles; // -1: left as it was
    bool keeps_credit;        // a pending credit is still there after it
    std::uint32_t pc = 0;     // 0: right after the instruction's words
};

struct DeviceCase : Behaviour {
    std::vector<std::uint16_t> words;
    std::uint32_t d0;
    std::vector<DeviceAccess> accesses; // times from the instruction's start
};

inline constexpr std::uint32_t k_device = 0xFF8842; // in the I/O area; A0 points here

// The runs of a table of instruction cases, for a StepTest.
inline std::vector<StepRun> instruction_runs(std::span<const InstructionCase> cases)
{
    const auto registers = [](const State& s) -> Regs {
        return {{0, s.d0}, {1, s.d1}, {8, s.a0}, {15, s.a7}, {16, s.asp}};
    };
    std::vector<StepCase> steps;
    for (const InstructionCase& c : cases) {
        const auto end = code + 2 * static_cast<std::uint32_t>(c.words.size());
        steps.push_back({.behaviour = c.behaviour, .program = c.words, .regs = registers(c.in),
                         .memory = long_word(c.in.mem_at, c.in.mem), .sr = c.in.sr, .last_before = -1,
                         .pc = c.pc ? c.pc : end, .cycles = c.cycles, .last_cycles = c.last_cycles,
                         .credit = c.keeps_credit ? Credit::left : Credit::cleared,
                         .expect_regs = registers(c.out), .expect_memory = long_word(c.out.mem_at, c.out.mem),
                         .expect_sr = c.out.sr});
    }
    return step_runs(steps);
}

// A table of device cases: each instruction runs with A0 at the device.
class DeviceTest : public MachineCases<DeviceCase> {
protected:
    void run_device_case()
    {
        const DeviceCase& c = GetParam();
        attach_device();
        load(code, std::span<const std::uint16_t>(c.words));
        g_cpu_context.d[0] = c.d0;
        g_cpu_context.a[0] = k_device;
        g_device.start = g_cpu_context.odometer;
        step();
        EXPECT_EQ(g_device.accesses, c.accesses);
    }
};
