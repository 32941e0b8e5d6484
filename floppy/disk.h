// The floppy disk image of a drive.
#pragma once

#include <cstdint>

enum DiskFormat : std::int32_t {
    disk_format_st = 0,
    disk_format_msa = 1,
    disk_format_dim = 2,
    disk_format_fdi = 3,
};

// A path of at most 261 characters and its terminating zero.
inline constexpr int disk_path_capacity = 262;

class DiskImage {
public:
    bool loaded = false;
    char path[disk_path_capacity] = {};
};

// What a probe finds out about an image file without loading it.
struct DiskImageInfo {
    std::int32_t sides;
    std::int32_t tracks;
    std::int32_t sectors_per_track;
    std::uint32_t file_size;
    float completeness;      // percent of the size the geometry needs, at most 100
    std::int32_t write_back; // a change could be written back
    DiskFormat format;
};

// The two drives; drive B is only kept.
extern DiskImage g_drive_a;
extern DiskImage g_drive_b;

// Ejects what the drive holds (writing a changed image back) and loads the
// image at path; false when it cannot be loaded (the drive is then empty).
bool disk_insert(DiskImage& drive, const char* path);
// Ejects the drive's image, writing it back when it was changed.
void disk_eject(DiskImage& drive);
// True when the file is an image this emulator reads; fills info.
bool disk_probe(const char* path, DiskImageInfo* info);
