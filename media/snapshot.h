// Snapshots: the whole state of the emulated machine in one file, a run of
// chunks (a four-character tag, the payload's length, the payload). Each
// chip writes and reads its own chunk's payload with the field encodings
// here; the container walks the chunks that start-up registers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The snapshot being written (into memory, then to its file at once) or
// read (from the whole file in memory, one chunk's payload at a time). A
// read past the end of the payload gives zeros and marks the read failed.
struct SnapshotFile {
    std::vector<std::uint8_t>* out = nullptr;
    const std::uint8_t* data = nullptr;
    std::size_t pos = 0;
    std::size_t end = 0;
    bool failed = false;

    std::size_t left() const { return end - pos; }
};

using ChunkReader = bool (*)(SnapshotFile& file);
using ChunkWriter = bool (*)(SnapshotFile& file);

struct ChunkHandler {
    std::uint32_t tag; // the four characters, the first in the most significant byte
    ChunkReader reader;
    ChunkWriter writer;
};

inline constexpr int chunk_capacity = 32;

struct ChunkRegistry {
    std::int32_t count;
    ChunkHandler entries[chunk_capacity];
};

extern ChunkRegistry g_chunk_registry;

// Empties the registry and initialises the compressor.
void chunk_registry_init();
// Appends a chunk kind; the order of registration is the order of the
// chunks in every file written.
void chunk_register(const char* tag, ChunkReader reader, ChunkWriter writer);

// Saves (load false) or loads (load true) a snapshot file. A save never
// destroys the file it replaces: it is written beside it and renamed over
// it once complete. A load checks the file's chunks before any is applied
// and leaves the machine as it was when any chunk fails. A file that holds
// a chunk of a kind this program does not know, or lacks one of the kinds
// it writes (an empty file among them), is refused.
bool snapshot_transfer(const char* path, bool load);

// The ten slots of the snapshots page, 0-9 ("MemoryShot\KorvoMemoryShot_1.Korvo"
// to "_10").
bool snapshot_save_slot(std::int32_t slot);
bool snapshot_load_slot(std::int32_t slot);
bool snapshot_erase_slot(std::int32_t slot);
// Reads only the picture of a slot into g_slot_preview.
bool snapshot_load_preview(std::int32_t slot);
// The slot file's name; empty for a slot outside 0-9.
const char* snapshot_slot_file_name(std::int32_t slot);

// The preview picture of the last "SHOT" chunk read: 400 x 300 pixels of
// 16-bit RGB555, rows bottom-up.
extern std::uint16_t g_slot_preview[400 * 300];

// The field encodings, little-endian: an int is 4 bytes; bytes are raw; a
// string is its length with the terminator, then the text and its NUL; a
// block is its raw length, its packed length and the LZO1X-1 data.
void snapshot_write_int(SnapshotFile& file, std::int32_t value);
std::int32_t snapshot_read_int(SnapshotFile& file);
void snapshot_write_bytes(SnapshotFile& file, const void* data, std::size_t n);
void snapshot_read_bytes(SnapshotFile& file, void* buffer, std::size_t n);
void snapshot_write_string(SnapshotFile& file, const char* text);
// The text cut to fit the capacity and terminated; a null buffer skips it.
void snapshot_read_string(SnapshotFile& file, char* buffer, std::size_t capacity);
void snapshot_write_block(SnapshotFile& file, const void* data, std::size_t n);
// True when the block unpacked to its stored length within the capacity.
bool snapshot_read_block(SnapshotFile& file, void* destination, std::size_t capacity);

// The "SHOT" chunk: the captured picture, read into the slot preview.
bool shot_save_chunk(SnapshotFile& file);
bool shot_load_chunk(SnapshotFile& file);
