// The I/O area $FF8000-$FFFFFF as the region lists see it: four region
// handlers, the user-mode guard of the vector area, and the reset hook.
//
// For now they give the least the bus needs: every read gives all ones,
// writes to the pages that hold an ST chip are ignored and writes to every
// other page raise the bus error. The page and register dispatch replaces
// their bodies.
#pragma once

#include <cstdint>

#include "cpu/cpu.h"

std::uint32_t io_read_byte(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
std::uint32_t io_read_word(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
void io_write_byte(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);
void io_write_word(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);

// $000000-$00000F in the user word-read list: a user-mode word or long read
// of the vector area raises the bus error.
std::uint32_t io_user_bus_error(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);

// The reset of the I/O chips' registers; also the CPU's reset hook.
void io_reset();
