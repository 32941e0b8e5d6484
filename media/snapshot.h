// Snapshots: the machine's state saved to and loaded from a file of chunks.
#pragma once

// Saves (load false) or loads (load true) a snapshot file; false on failure.
bool snapshot_transfer(const char* path, bool load);
