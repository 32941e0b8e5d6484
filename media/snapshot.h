// Snapshots: the machine's state saved to and loaded from a file of chunks.
#pragma once

#include <cstdint>
#include <cstdio>

// Saves (load false) or loads (load true) a snapshot file; false on failure.
bool snapshot_transfer(const char* path, bool load);

// A chunk's 32-bit fields, little-endian. A read past the end of the file
// gives 0.
void snapshot_write_int(std::FILE* file, std::int32_t value);
std::int32_t snapshot_read_int(std::FILE* file);
