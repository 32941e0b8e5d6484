// Emulated memory for the disassembler tests: the machine's block with 1 MB of RAM,
// nothing mapped between its end and the ROM, read through cpu_peek_word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

inline constexpr std::uint32_t k_test_ram_size = 0x100000;
inline constexpr std::uint32_t k_test_unmapped = 0x200000; // an address no region holds

// Sets the machine's memory up once and empties the RAM (all zero words).
void test_memory_reset();

// Stores 68000 words from an even address on.
void test_memory_put(std::uint32_t address, std::initializer_list<std::uint16_t> words);
void test_memory_put(std::uint32_t address, const std::uint16_t* words, std::size_t count);

// Stores 68000 bytes (a program image) from an even address on.
void test_memory_put_bytes(std::uint32_t address, const std::uint8_t* bytes, std::size_t count);
