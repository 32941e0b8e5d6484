// The settings and what applies them to the machine.
#pragma once

#include <cstdint>

// The RAM size in bytes, and the sizes of the "RAMSize" codes 0-3.
extern std::uint32_t g_ram_size;
extern const std::uint32_t g_ram_sizes[4];

// "Machine": the machine flags; bit 0 set selects the STE (blitter, DMA
// sound, the STE's video registers), clear a plain ST. Read at every access
// that depends on it.
extern std::int32_t Machine;

// Applies a "RAMSize" code: the RAM record of the fetch list, the byte-read
// list and both word-read lists ends at the size - 1 (the write lists keep
// $3FFFFF). Code 3 gives 2 MB, as the options page never offers 4 MB. A
// code outside 0-3 is refused (false) and changes nothing.
bool settings_apply_ram_size(std::int32_t code);
