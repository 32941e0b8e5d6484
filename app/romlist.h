// The ROM list: the TOS ROM and cartridge images the user keeps, at most one
// of each kind active; and loading a TOS ROM image into the machine.
#pragma once

#include <cstdint>
#include <string>

// A TOS ROM image is loaded; the path it came from.
extern std::uint8_t g_rom_loaded;
extern char g_rom_path[260];

// Loads a TOS ROM image: at most 256 KB of it, swapped word by word into the
// ROM area, placed at the base address that the big-endian long at offset 8
// of the image gives (fetch, byte reads and both word-read lists), with its
// first 8 bytes (reset stack pointer and PC) copied to RAM address 0.
// Everything is checked before anything changes: a path longer than 259
// characters, a folder, a file that cannot be read, shorter than 12 bytes,
// whose base is odd, lies past $FFFFFF or overlaps RAM, the cartridge or
// the I/O area, or whose reset PC (offset 4) lies outside the image as
// loaded is refused, leaving the ROM area and the lists as they were. The
// result is g_rom_loaded; the machine is not reset.
bool romlist_load_tos(const char* path);
// What keeps an image from loading as romlist_load_tos would: a short
// reason, none when it would load.
const char* romlist_check_tos(const char* path);
// The same as the message the user is shown ("ERROR: PATH REASON."), under
// romlist_error_caption; empty when the image would load.
std::string romlist_tos_error(const char* path);
inline constexpr const char* romlist_error_caption = "TOS Error !";

// What an image file is, told by its first bytes; -1 in results for a file
// of another kind or an id that no entry has.
enum RomImageKind : std::int32_t {
    rom_tos = 0,                    // BRA.S: $60 $2E or $60 $1E
    rom_diagnostic_cartridge = 1,   // $FA $52 $23 $5F
    rom_application_cartridge = 2,  // $AB $CD $EF $42
};

// Adds an image file at the head of the list, inactive, with the next id
// (ids count up from 0 and are never given twice while the list lives).
// Refused with -1: a path already listed (letter case aside), longer than
// 255 characters, a file that cannot be read or of another kind. A file
// shorter than 64 bytes has the rest of its header read as zeros.
std::int32_t romlist_add(const char* path);
// Takes an entry out; the others keep their ids.
void romlist_remove(std::int32_t id);
// Empties the list; ids start again from 0.
void romlist_clear();
// An entry's first 64 file bytes as the file holds them; null for no entry.
const std::uint8_t* romlist_header(std::int32_t id);
std::int32_t romlist_kind(std::int32_t id);
std::int32_t romlist_count();
// The id of the i-th entry from the head (0 the newest); -1 past the end.
std::int32_t romlist_id_at(std::int32_t i);
// An entry's file; null for no entry.
const char* romlist_path(std::int32_t id);
std::int32_t romlist_is_active(std::int32_t id);
// A TOS ROM becomes the active one (so it can only be replaced, never
// switched off); a cartridge is switched on or off, any other cartridge off.
void romlist_toggle(std::int32_t id);
// The first active entry from the head: with which 0 a TOS ROM, else a
// cartridge; -1 when there is none.
std::int32_t romlist_find_active(std::int32_t which);
