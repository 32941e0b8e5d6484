// The floppy disk image of a drive.
#pragma once

class DiskImage {
public:
    bool loaded = false;
};

// The two drives; drive B is only kept.
extern DiskImage g_drive_a;
extern DiskImage g_drive_b;

// Ejects what the drive holds (writing a changed image back) and loads the
// image at path; false when it cannot be loaded (the drive is then empty).
bool disk_insert(DiskImage& drive, const char* path);
// Ejects the drive's image, writing it back when it was changed.
void disk_eject(DiskImage& drive);
