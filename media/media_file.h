// Files that the media writers make in the program's folders ("shot",
// "sound"): names are written the Windows way, "shot\Korvo_000.tga", and
// opened as the program's own paths (app/paths.h). And the way every output
// file is made: under a temporary name beside its own, renamed to its name
// once complete.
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

// An output file on the host's path: written as "PATH.new" beside it (or
// "PATH.new1" ... when a file has that name) and renamed to PATH once
// complete, so that a write that fails (a full disk, a folder without the
// right to write) leaves no file of that name, and an older file of that
// name as it was, modes included. A device (/dev/null) is written straight.
struct MediaOutFile {
    std::string path;
    std::string target;    // the file replaced: the path, or the file its link points to
    std::string temporary; // where the bytes go; empty for a device
    std::FILE* file = nullptr;
    std::string failure;   // what went wrong, "cannot be written (No space left on device)"
};

// Creates the temporary file; false with the failure set.
bool media_out_open(MediaOutFile& out, const std::string& path);
// Appends the bytes; false once a write failed (later writes do nothing).
bool media_out_write(MediaOutFile& out, const void* bytes, std::size_t size);
// Appends 16-bit samples in the little-endian order of a WAV file.
bool media_out_write_samples(MediaOutFile& out, const std::int16_t* samples, std::int32_t count);
// Writes the bytes over the start of the file (a header whose sizes are
// known at the end), leaving the position at the end.
bool media_out_rewrite_start(MediaOutFile& out, const std::vector<std::uint8_t>& bytes);
// Closes the file and gives it its name; false with the failure set, and
// no file left, when anything failed on the way.
bool media_out_finish(MediaOutFile& out);
// Closes and removes the unfinished file.
void media_out_abandon(MediaOutFile& out);
// A whole file made in one go; false with the failure set.
bool media_out_write_file(MediaOutFile& out, const std::string& path, const std::vector<std::uint8_t>& bytes);

// The last output file that could not be made, and why ("Permission
// denied"); empty until one failed. The program's own messages name the
// file; the headless runner adds the reason.
struct MediaFailure {
    std::string path;
    std::string reason;
};
const MediaFailure& media_last_failure();

// Creates the file and writes the bytes; false when it cannot be created or
// a write or the close fails, and then no file of that name is left.
bool media_write_file(const std::string& name, const std::vector<std::uint8_t>& bytes);

// Numbers appended to a byte buffer.
void media_put_le16(std::vector<std::uint8_t>& out, std::uint32_t value);
void media_put_le32(std::vector<std::uint8_t>& out, std::uint32_t value);
void media_put_be16(std::vector<std::uint8_t>& out, std::uint32_t value);
void media_put_be32(std::vector<std::uint8_t>& out, std::uint32_t value);
