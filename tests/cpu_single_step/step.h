// Runs one single-step test on the real core: 16 MB of plain RAM behind all
// five region lists, the test's registers and memory, one instruction.
#pragma once

#include <cstdint>
#include <vector>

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
// is a write the instruction should not have made. The memory is looked at
// in blocks of 64 KB: all of them, those holding such a byte, whether some
// are clean (else the first such address), and clearing blocks.
std::vector<std::uint32_t> step_all_blocks();
std::vector<std::uint32_t> step_dirty_blocks();
bool step_blocks_clean(const std::vector<std::uint32_t>& blocks, std::uint32_t& first_dirty);
void step_clear_blocks(const std::vector<std::uint32_t>& blocks);
