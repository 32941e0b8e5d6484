// Floppy images made by the tests from the formats' descriptions: an ST
// image whose every sector spells its own track, side and sector, and the
// same sectors written as MSA, DIM and FDI files; an MSA reader to check
// what the emulator writes back; and a folder of its own for each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "floppy/fdc.h"

namespace fixture {

using Bytes = std::vector<std::uint8_t>;

struct Geometry {
    int tracks;
    int sides;
    int sectors; // per track
    std::size_t size() const { return static_cast<std::size_t>(tracks) * sides * sectors * 512; }
};

// Byte i of sector s (from 1) of side h of track t: the first three spell
// t, h and s, the rest follow a pattern of all four.
std::uint8_t sector_byte(int t, int h, int s, int i);
Bytes sector_bytes(int t, int h, int s, int size = 512);

// The flat image in ST order (track 0 side 0, track 0 side 1, ...). With
// boot_sector, sector 1 carries the BPB fields the probe reads (total
// sectors, sectors per track, sides): without them a 9-sector image of 80
// tracks would be taken for 10 sectors of 72 tracks by its size.
Bytes st_image(const Geometry& g, bool boot_sector = true);

// A floppy as a game's own boot loader leaves it: the image with the BPB of
// its boot sector (bytes 11 to 29) zeroed and every sector of the geometry
// tagged with its track, side and sector (8 bytes from offset 504), so
// that a sector read from the wrong place shows.
Bytes tagged_without_bpb(Bytes image, const Geometry& g);
// The tag of that sector is in the 512 bytes given (in the disk's order).
bool has_tag(const std::uint8_t* sector, int t, int h, int s);
// The blank floppies that mtools formats at build time, in the ST's 360 KB
// (80 tracks, one side) and 720 KB formats, as tagged_without_bpb makes
// them; empty when mtools was not there.
Bytes mtools_disk_without_bpb(const std::string& folder, const Geometry& g);

// MSA: raw tracks, or tracks packed with short runs (three or more equal
// bytes become $E5 value count; a lone $E5 is $E5 $E5 0 1).
Bytes msa_file(const Bytes& flat, const Geometry& g, bool packed);
// Unpacks an MSA file as its description says; the flat image and the
// geometry of its header.
Bytes msa_unpack(const Bytes& file, Geometry* g);

// DIM: the 32-byte header, then the flat image.
Bytes dim_file(const Bytes& flat, const Geometry& g);

// FDI: the 512-byte header with one descriptor per track (cylinder 0
// head 0, cylinder 0 head 1, ...), then each track's data.
struct FdiTrack {
    std::uint8_t type;
    Bytes data; // padded to whole 256-byte units by the writer
};
Bytes fdi_file(int cylinders, int heads, const std::vector<FdiTrack>& tracks);
// A type 3 (9 sectors) or 4 (10 sectors) track of plain sectors.
FdiTrack fdi_plain_track(int t, int h, int sectors);

// Files are written and read with write_file and read_file of
// tests/floppy/deflate_writer.h.

// A folder of its own under the system's temporary folder, removed at the
// end of the test.
class TempFolder {
public:
    explicit TempFolder(const std::string& name);
    ~TempFolder();
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The machine's memory as start-up makes it (1 MB of RAM, cleared), the
// controller at its program-start state and drive A empty; at the end the
// drive is emptied without writing anything back.
class DriveTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Empties drive A, its changes dropped.
    static void eject_unchanged();

private:
    Fdc saved_fdc_;
};

} // namespace fixture
