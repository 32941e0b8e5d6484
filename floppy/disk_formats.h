// The image formats behind DiskImage that need more than a copy: the MSA
// reader and writer and the FDI reader. Shared by floppy/disk.cpp and the
// format files only.
#pragma once

#include <cstdint>
#include <cstdio>

#include "floppy/disk.h"

// A zeroed block of the given size, or none when the host cannot give it.
std::unique_ptr<std::uint8_t[]> disk_new_block(std::size_t size);

// Each decoder finds the whole file in drive.data (drive.data_size bytes)
// and the geometry the probe read in the drive; on success drive.data holds
// the decoded image. They return none on success, else the reason.
const char* disk_decode_msa(DiskImage& drive);
const char* disk_decode_fdi(DiskImage& drive);

// Writes the flat image as an MSA file; false when a write fails.
bool disk_write_msa(const DiskImage& drive, std::FILE* file);
