#include "floppy/disk.h"

DiskImage g_drive_a;
DiskImage g_drive_b;

// Until disk images are read no image loads.
bool disk_insert(DiskImage& drive, const char*)
{
    drive.loaded = false;
    return false;
}

void disk_eject(DiskImage& drive) { drive.loaded = false; }

// Until disk images are read no file is recognised.
bool disk_probe(const char*, DiskImageInfo* info)
{
    *info = DiskImageInfo{};
    info->completeness = 100.0f;
    return false;
}
