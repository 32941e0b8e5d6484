// Snapshots: the machine's state saved to and loaded from a file of chunks.
#pragma once

#include <cstdint>
#include <cstdio>

// Saves (load false) or loads (load true) a snapshot file; false on failure.
bool snapshot_transfer(const char* path, bool load);

// The int field of a chunk's payload: 4 bytes, little-endian. A read that
// meets the end of the file gives 0.
void snapshot_write_int(std::FILE* file, std::int32_t value);
std::int32_t snapshot_read_int(std::FILE* file);
