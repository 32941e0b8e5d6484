// Text helpers that the pages share: paths built into bounded buffers,
// file names and extensions compared as the host's file system compares
// them (without regard to case).
#pragma once

#include <cstddef>

// Writes first then second into out when both fit with the terminator;
// otherwise out is left as it was and the result is false.
bool gui_join(char* out, std::size_t capacity, const char* first, const char* second);
// The part of a path after its last backslash, the whole path without one.
const char* gui_file_part(const char* path);
// The text ends with the ending, letters compared without regard to case.
bool gui_ends_with(const char* text, const char* ending);
// The first length characters of the text are those of the prefix, letters
// compared without regard to case (a shorter text never matches).
bool gui_starts_with(const char* text, const char* prefix, std::size_t length);
