// The published single-step tests of the MC68000: one gzipped JSON array of
// tests per file, each the processor and memory state before and after one
// instruction, the real processor's time and its bus cycles.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct SuiteState {
    std::uint32_t d[8];
    std::uint32_t a[7];
    std::uint32_t usp;
    std::uint32_t ssp;
    std::uint32_t pc;
    std::uint16_t sr;
    std::uint16_t prefetch[2]; // the words at pc and pc + 2
    std::vector<std::pair<std::uint32_t, std::uint8_t>> ram; // 24-bit address, byte
};

struct SuiteTest {
    std::string name;
    SuiteState initial;
    SuiteState final_state;
    std::int32_t length; // the real processor's exact cycles
    // Bit n set: the bus cycles show exception n taken, that is the long at
    // n * 4 read and the next program fetch made at the address it holds.
    std::uint64_t vectors_taken;
};

// The byte a state lists at a 24-bit address (0 when it lists none).
std::uint8_t suite_byte(const SuiteState& state, std::uint32_t address);

// Reads a file of tests. On failure returns false and says why in `error`.
bool suite_load_file(const std::string& path, std::vector<SuiteTest>& tests, std::string& error);

// Parses the JSON text of a file of tests (the loader's second half).
bool suite_parse(const std::string& text, std::vector<SuiteTest>& tests, std::string& error);
