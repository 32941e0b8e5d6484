#include "media/snapshot.h"

// Until the snapshot container exists nothing is saved or loaded.
bool snapshot_transfer(const char*, bool) { return false; }
