// One instruction (or a few) run from a table row: registers, flags and
// memory before, what they must be after, the cycles it costs from an
// aligned budget, the time it keeps in last_cycles and what it does to the
// pairing credit.
//
//     const Case k_forms[] = {...};
//     class Forms : public StepTest {};
//     TEST_P(Forms, GiveTheirResults) { run_step(); }
//     KORVO_CASES(Forms, logic_runs(k_forms));
#pragma once

#include <span>
#include <vector>

#include "tests/cpu/step_cases.h"

namespace logic_test {

inline constexpr std::int32_t unwritten = -1; // last_cycles left as the previous instruction set it

struct Case : Behaviour {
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
    int vector = 0;               // an exception entered: its handler is the new PC
    std::uint32_t stacked_pc = 0; // and the PC its frame holds
    int steps = 1;                // instructions run
};

// The runs of a table of cases, for a StepTest: each in supervisor mode,
// once with no credit standing and once with 4, so that setting, clearing
// and leaving it each show.
inline std::vector<StepRun> logic_runs(std::span<const Case> cases)
{
    std::vector<StepCase> steps;
    for (const Case& c : cases) {
        const std::uint16_t sr = 0x2700 | c.ccr, expect_sr = 0x2700 | c.expect_ccr;
        StepCase step{.behaviour = c.behaviour, .program = c.program, .regs = c.regs, .memory = c.memory, .sr = sr,
                      .last_before = unwritten, .steps = c.steps,
                      .pc = code + 2 * static_cast<std::uint32_t>(c.program.size()), .cycles = c.cycles,
                      .last_cycles = c.last_cycles, .credit = c.credit, .expect_regs = c.expect_regs,
                      .expect_memory = c.expect_memory, .expect_sr = expect_sr};
        if (c.vector) {
            // The frame: the stacked PC at the top of the supervisor stack,
            // the SR with the instruction's condition codes below it.
            step.pc = handler(c.vector);
            const Words pc = long_word(ssp - 4, c.stacked_pc);
            step.expect_memory.insert(step.expect_memory.end(), pc.begin(), pc.end());
            step.expect_memory.push_back({ssp - 6, expect_sr});
        }
        steps.push_back(step);
    }
    return step_runs(steps);
}

} // namespace logic_test
