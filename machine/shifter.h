// The video shifter.
#pragma once

#include <cstdint>

#include "cpu/cpu.h"

// The handlers of the 64 KB screen window, the first record of the byte-
// and word-write lists: the value is stored into RAM at (address AND
// $3FFFFF) in the memory block's word order (and, once the renderer exists,
// recorded for it).
void shifter_screen_write_byte(std::uint32_t address, std::uint32_t value, const MemoryRegion* region,
                               std::int32_t cycle_time);
void shifter_screen_write_word(std::uint32_t address, std::uint32_t value, const MemoryRegion* region,
                               std::int32_t cycle_time);
