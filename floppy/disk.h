// The floppy disk in a drive: the whole image file held in memory, its
// geometry, the sector and track operations of the floppy controller, and
// the write-back of a changed image. Four formats are read: ST (raw
// sectors), MSA (run-length packed tracks), DIM (raw sectors behind a
// 32-byte header) and FDI (per-track descriptors); ST and MSA images that
// are plain files are written back in their own format. Every file is
// opened through the zip reader, so an image may also be a member of a zip
// archive, named by a path through the archive ("disks.zip\GAME.ST").
#pragma once

#include <cstdint>
#include <memory>

struct ZipFile;

enum DiskFormat : std::int32_t {
    disk_format_st = 0,
    disk_format_msa = 1,
    disk_format_dim = 2,
    disk_format_fdi = 3,
};

enum DiskLayout : std::int32_t {
    disk_layout_flat = 0,    // one sector array (ST, MSA, DIM)
    disk_layout_records = 1, // per-track lists of ID and data records (FDI)
};

// An image file, and a decoded MSA image, hold at most this much.
inline constexpr std::uint32_t disk_image_capacity = 1048576;
inline constexpr std::uint32_t disk_sector_buffer_size = 12288;
// As many track descriptors as an FDI header has room for.
inline constexpr int disk_track_table_size = 180;
// What the WD1772's Write Track takes from RAM: one track of MFM bytes.
inline constexpr std::uint32_t disk_written_track_size = 6250;
// A path of at most 261 characters and its terminating zero.
inline constexpr int disk_path_capacity = 262;

// The record layout: kind byte 0 is an ID record {0, track, side, sector,
// size code} (the sector holds 128 << size code bytes); kind byte 1 is a
// data record, the kind byte and the bytes of the sector that the ID record
// before it names.
inline constexpr std::uint8_t disk_record_id = 0;
inline constexpr std::uint8_t disk_record_data = 1;

struct TrackEntry {
    std::int32_t size;          // bytes of the track's record list
    const std::uint8_t* start;  // its first record
};

class DiskImage {
public:
    const char* last_error = nullptr; // why the last load or write-back failed
    bool loaded = false;
    DiskFormat format = disk_format_st;
    DiskLayout layout = disk_layout_flat;
    // The flat layout: sector s (from 1) of side h of track t at byte
    // ((t x sides + h) x sectors_per_track + s - 1) x 512, in the disk's own
    // byte order. The record layout: the decoded record lists.
    std::unique_ptr<std::uint8_t[]> data;
    std::uint32_t data_size = 0; // the bytes of data that make up the image
    std::int32_t sector_size = 0; // of the last sector found
    std::int32_t sides = 0;
    std::int32_t tracks = 0;      // per side
    std::int32_t sectors_per_track = 0;
    // A change may be written back to the file: a plain ST or MSA file that
    // may be written. Every other disk is write-protected: the floppy
    // controller refuses its writes and nothing changes in memory.
    bool write_back = false;
    bool modified = false;        // changed since loaded (only while write_back)
    char path[disk_path_capacity] = {};
    // The message of the last write-back that failed (naming the file and
    // the reason), kept until the user has been told; none after that.
    const char* write_back_failure = nullptr;
    TrackEntry track_table[disk_track_table_size] = {}; // by track x sides + side
    // The last sector read, in the word order of the emulated RAM: byte 2i
    // of the sector at 2i + 1 and byte 2i + 1 at 2i.
    std::uint8_t sector_buffer[disk_sector_buffer_size] = {};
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

// The two drives; only drive A is ever used.
extern DiskImage g_drive_a;
extern DiskImage g_drive_b;

void disk_construct(DiskImage& drive);
// Writes a changed image back and empties the drive; false when a changed
// image could not be written back (its changes are lost, the file is as it
// was, and the message is in last_error, in write_back_failure and on
// status line 0).
bool disk_eject(DiskImage& drive);
// Ejects (writing a changed image back), then loads the image at path;
// false, with the drive empty, when it cannot be loaded. A path of fewer
// than two characters only ejects.
bool disk_insert(DiskImage& drive, const char* path);
// True when the file is an image this emulator reads; fills info.
bool disk_probe(const char* path, DiskImageInfo* info);
// Loads the image at path into an empty drive; on failure the drive stays
// empty and last_error tells why.
bool disk_load(DiskImage& drive, const char* path);

// Finds a sector: true with its bytes in sector_buffer and its size in
// sector_size.
bool disk_read_sector(DiskImage& drive, std::int32_t track, std::int32_t side, std::int32_t sector);
// Stores the 512 bytes of RAM at the floppy controller's DMA address into a
// sector of the flat layout; false when the track, side or sector does not
// exist or the disk cannot be written back (write-protected).
bool disk_write_sector(DiskImage& drive, std::int32_t track, std::int32_t side, std::int32_t sector);
// The effect of the WD1772's Write Track: the 6,250 bytes of RAM at the DMA
// address are read as a formatted track and its sectors stored; nothing on
// a disk that cannot be written back.
void disk_write_track(DiskImage& drive, std::int32_t track, std::int32_t side);
// Writes a changed ST or MSA image back over its file, through a
// temporary file beside it, so that a failed write leaves the file as it
// was.
bool disk_save(DiskImage& drive);

// Opens a plain file, or the member of a zip archive that the path names:
// the path is split at the first component ending in ".zip" that is a
// file, and the rest is the member's name, compared without regard to
// case, '\' and '/' alike. None when the file or member is not there.
ZipFile* disk_open_file(const char* path);
