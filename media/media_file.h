// Files that the media writers make in the program's folders ("shot",
// "sound"): names are written the Windows way, "shot\Korvo_000.tga", and
// opened as the program's own paths (app/paths.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Opens a file named with backslashes as folder separators.
std::FILE* media_open(const std::string& name, const char* mode);

// The pattern (one %03d for the number, then one %s) with the first number
// 0, 1, 2 ... whose file cannot be opened for reading.
std::string media_first_free_name(const char* pattern, const char* extension);

// Creates the file and writes the bytes; false when it cannot be created or
// a write or the close fails, and then no file of that name is left.
bool media_write_file(const std::string& name, const std::vector<std::uint8_t>& bytes);
// Removes a file that could not be finished.
void media_remove(const std::string& name);

// Numbers appended to a byte buffer.
void media_put_le16(std::vector<std::uint8_t>& out, std::uint32_t value);
void media_put_le32(std::vector<std::uint8_t>& out, std::uint32_t value);
void media_put_be16(std::vector<std::uint8_t>& out, std::uint32_t value);
void media_put_be32(std::vector<std::uint8_t>& out, std::uint32_t value);
