// Runs one single-step test on the real core: 16 MB of plain RAM behind all
// five region lists, the test's registers and memory, one instruction.
#pragma once

#include <cstdint>

#include "cpu/cpu.h"
#include "suite_file.h"

struct StepResult {
    CpuExitCode exit;
    std::int32_t cycles; // how far the budget dropped
    SuiteState state;    // registers only; memory is read with step_read_byte
};

// Builds the test memory and its maps and the dispatch table; once.
void step_init();

// Sets up the test's initial state and runs exactly one instruction.
StepResult step_run(const SuiteTest& test);

std::uint8_t step_read_byte(std::uint32_t address);

// Puts back to zero every byte that the test listed or placed.
void step_forget(const SuiteTest& test);

// Memory outside what the tests listed must stay zero; a byte that is not
// is a write the instruction should not have made. Returns false and the
// first such address when there is one.
bool step_memory_clean(std::uint32_t& first_dirty);
void step_memory_clear();
