// TOS ROM images: loading one into the machine.
#pragma once

#include <cstdint>

// A TOS ROM image is loaded; the path it came from.
extern std::uint8_t g_rom_loaded;
extern char g_rom_path[260];

// Loads a TOS ROM image: at most 256 KB of it, swapped word by word into the
// ROM area, placed at the base address that the big-endian long at offset 8
// of the image gives (fetch, byte reads and both word-read lists), with its
// first 8 bytes (reset stack pointer and PC) copied to RAM address 0.
// Everything is checked before anything changes: a file that cannot be
// read, shorter than 12 bytes, or whose base is odd, lies past $FFFFFF or
// overlaps RAM, the cartridge or the I/O area is refused, leaving the ROM
// area and the lists as they were. The result is g_rom_loaded; the machine
// is not reset.
bool romlist_load_tos(const char* path);
// What keeps an image from loading as romlist_load_tos would: a short
// reason, none when it would load.
const char* romlist_check_tos(const char* path);

// The first active entry of the ROM list: with which 0 a TOS ROM, else a
// cartridge; -1 when there is none.
std::int32_t romlist_find_active(std::int32_t which);
// The file of a list entry.
const char* romlist_path(std::int32_t id);
