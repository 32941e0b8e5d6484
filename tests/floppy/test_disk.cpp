// The disk in drive A: the probe of image files, loading the four formats
// (also from zip archives), reading and writing sectors and tracks, the
// write-back of changed ST and MSA files, and images that must not load.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/shell_memory.h"
#include "floppy/disk.h"
#include "floppy/fdc.h"
#include "machine/memory.h"
#include "tests/floppy/deflate_writer.h"
#include "tests/floppy/disk_fixtures.h"

namespace {

using namespace fixture;

// 80 * 2 * 9 makes 1,440 sectors or 737,280 bytes.
constexpr Geometry k_double_sided{80, 2, 9};

// Emulated RAM as the 68000 sees it: byte a lies at host offset a ^ 1.
void poke(std::uint32_t address, const Bytes& bytes)
{
    // The exchange is applied to the final address, so the data may start at an odd address too.
    // Nothing checks the range against the size of the RAM.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        g_ram_base[(address + i) ^ 1] = bytes[i];
}

// What the sector buffer must hold after reading a sector: its bytes with
// each pair exchanged.
Bytes in_ram_order(const Bytes& sector)
{
    // The size must be even, since the last byte of an odd one would land one past the end.
    // Applied twice, the exchange gives the disk's order back, which the mtools test uses.
    Bytes b(sector.size());
    for (std::size_t i = 0; i < sector.size(); ++i)
        b[i ^ 1] = sector[i];
    return b;
}

Bytes sector_buffer(std::size_t size) { return Bytes(g_drive_a.sector_buffer, g_drive_a.sector_buffer + size); }

// Makes an archive of one member; tests reach it by adding a slash and the member's name to the
// archive's path.
Bytes zip_of(const std::string& name, const Bytes& data, bool deflated)
{
    return zip_archive({deflated ? deflated_member(name, data, deflate_fixed(data)) : stored_member(name, data)});
}

Bytes with_size(Bytes b, std::size_t size)
{
    b.resize(size);
    return b;
}

// As the user makes a file read-only (the read-only attribute on Windows).
void make_read_only(const std::string& path)
{
    namespace fs = std::filesystem;
    // permissions() replaces the old rights, so the owner's right to write goes too; TempFolder
    // adds it back before it deletes the folder.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// Gives each test the memory and empty drive of DriveTest and a fresh folder. googletest destroys
// the fixture after TearDown, so the drive is emptied before the files vanish.
class Disk : public DriveTest {
protected:
    std::string file(const std::string& name, const Bytes& bytes)
    {
        const std::string path = folder.file(name);
        write_file(path, bytes);
        return path;
    }

    // Every sector of the geometry reads back as it lies in the flat image,
    // and one past each bound is not found.
    static void expect_sectors(const Geometry& g, const Bytes& flat)
    {
        // An ASSERT that fails here leaves only this function, and the calling test goes on with
        // its next step.
        for (int t = 0; t < g.tracks; ++t)
            for (int h = 0; h < g.sides; ++h)
                for (int s = 1; s <= g.sectors; ++s) {
                    ASSERT_TRUE(disk_read_sector(g_drive_a, t, h, s)) << t << "/" << h << "/" << s;
                    ASSERT_EQ(g_drive_a.sector_size, 512);
                    // With 2 sides of 9 sectors, track 1 side 1 sector 1 starts at ((1 * 2 + 1) *
                    // 9 + 0) * 512 = 13,824.
                    const auto at = flat.begin() + static_cast<std::ptrdiff_t>(((t * g.sides + h) * g.sectors + s - 1) * 512);
                    ASSERT_EQ(sector_buffer(512), in_ram_order(Bytes(at, at + 512))) << t << "/" << h << "/" << s;
                }
        EXPECT_FALSE(disk_read_sector(g_drive_a, 0, 0, g.sectors + 1));
        EXPECT_FALSE(disk_read_sector(g_drive_a, 0, 0, 0));
        EXPECT_FALSE(disk_read_sector(g_drive_a, 0, g.sides, 1));
        EXPECT_FALSE(disk_read_sector(g_drive_a, g.tracks, 0, 1));
        EXPECT_FALSE(disk_read_sector(g_drive_a, -1, 0, 1));
    }

    TempFolder folder{"disk"};
};

TEST_F(Disk, TheProbeTellsFormatGeometryCompletenessAndWriteBack)
{
    struct Expected {
        DiskFormat format;
        int sides, tracks, sectors;
        float completeness;
        bool write_back;
    };
    struct Case {
        const char* behaviour;
        Bytes bytes;
        std::optional<Expected> expected; // none: not recognised
        bool in_zip = false;
        bool read_only = false;
    };
    // Without a boot sector, bytes 19 and 20 hold the pattern, 19 * 7 + 13 = 146 and 20 * 7 + 13 =
    // 153, which read as 39,314 sectors. No file here has that many, so the geometry has to come
    // from the size.
    const Bytes plain = st_image(k_double_sided, false);
    // This raw file has 10 + 160 * (2 + 4,608) = 737,610 bytes. The 50 percent expected of its
    // first 368,640 bytes means that completeness is measured against the 737,280 bytes of the
    // sectors, not against the length of the MSA file.
    const Bytes msa = msa_file(plain, k_double_sided, false);
    // 72 * 2 * 10 and 80 * 2 * 9 are both 1,440 sectors, so the size cannot tell these two
    // geometries apart and the boot sector has to. In the case of 1,441 sectors, 20 to a cylinder
    // go in 72 times and the one left over does not lower the completeness.
    const Case cases[] = {
        {"368,640 bytes without a boot sector: the ST's 360 KB, 80 tracks of 9 sectors on 1 side",
         with_size(plain, 368640), Expected{disk_format_st, 1, 80, 9, 100, true}},
        {"737,280 bytes: the 720 KB format, 80 tracks of 9 sectors on 2 sides", with_size(plain, 737280),
         Expected{disk_format_st, 2, 80, 9, 100, true}},
        {"819,200 bytes: 80 tracks of 10 sectors on 2 sides", with_size(plain, 819200),
         Expected{disk_format_st, 2, 80, 10, 100, true}},
        {"901,120 bytes: 80 tracks of 11 sectors on 2 sides", with_size(plain, 901120),
         Expected{disk_format_st, 2, 80, 11, 100, true}},
        {"946,176 bytes: 84 tracks of 11 sectors on 2 sides", with_size(plain, 946176),
         Expected{disk_format_st, 2, 84, 11, 100, true}},
        {"419,840 bytes: 82 tracks of 10 sectors on 1 side", with_size(plain, 419840),
         Expected{disk_format_st, 1, 82, 10, 100, true}},
        {"737,792 bytes (1,441 sectors), no standard format: 2 sides, 10 sectors, 72 tracks, complete",
         with_size(plain, 737792), Expected{disk_format_st, 2, 72, 10, 100, true}},
        {"a valid boot sector wins over the size: 10 sectors, 2 sides, 1,440 sectors in 737,280 bytes",
         st_image({72, 2, 10}), Expected{disk_format_st, 2, 72, 10, 100, true}},
        {"a boot sector of 9 sectors, 2 sides and 1,440 sectors: 80 tracks", st_image(k_double_sided),
         Expected{disk_format_st, 2, 80, 9, 100, true}},
        {"an ST image inside an archive is never written back", st_image(k_double_sided),
         Expected{disk_format_st, 2, 80, 9, 100, false}, true},
        {"a read-only ST file is never written back", st_image(k_double_sided),
         Expected{disk_format_st, 2, 80, 9, 100, false}, false, true},
        {"a file shorter than 512 bytes is no image, whatever it holds", with_size(msa, 511), std::nullopt},
        {"a size that no sector count divides is no image", with_size(plain, 8 * 512), std::nullopt},
        {"an MSA file of 368,640 bytes for 80 tracks of 9 sectors on 2 sides is half complete",
         with_size(msa, 368640), Expected{disk_format_msa, 2, 80, 9, 50, true}},
        {"a DIM image", dim_file(plain, k_double_sided), Expected{disk_format_dim, 2, 80, 9, 100, false}},
        {"an FDI image keeps 100 percent and is not written back",
         fdi_file(3, 2, {fdi_plain_track(0, 0, 9), fdi_plain_track(0, 1, 9)}),
         Expected{disk_format_fdi, 2, 3, 0, 100, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // The read-only file has a name of its own, because the cases after it write their bytes
        // to "image" again. A member of an archive is addressed as if the archive were a folder.
        const std::string path = c.in_zip ? file("disks.zip", zip_of("IMAGE.ST", c.bytes, true)) + "/IMAGE.ST"
                                          : file(c.read_only ? "read_only.st" : "image", c.bytes);
        if (c.read_only)
            make_read_only(path);
        DiskImageInfo info{};
        EXPECT_EQ(disk_probe(path.c_str(), &info), c.expected.has_value());
        // The size is checked for refused files too. For a member it is the unpacked size, since
        // bytes holds the member and not the archive.
        EXPECT_EQ(info.file_size, c.bytes.size());
        if (!c.expected)
            continue;
        EXPECT_EQ(info.format, c.expected->format);
        EXPECT_EQ(info.sides, c.expected->sides);
        EXPECT_EQ(info.tracks, c.expected->tracks);
        EXPECT_EQ(info.sectors_per_track, c.expected->sectors);
        EXPECT_FLOAT_EQ(info.completeness, c.expected->completeness);
        EXPECT_EQ(info.write_back != 0, c.expected->write_back);
    }
}

// The MFM command stream of an FDI track: what each command leaves in the
// record list.
Bytes mfm_track_stream()
{
    // The first byte tells the encoding, and 0 is the one that loads: a stream that starts with 1
    // is among the malformed images below.
    Bytes s = {0x00, 0x01, 0x0E, 0x1F, 0x08, 0xAA, 0xBB, 0x0A, 0x00, 0x11}; // ignored, and 17 bits of gap
    // Seventeen bits take up three bytes, as a started byte counts as a whole one; a parser that
    // rounded down would take the last $4E for a command.
    s.insert(s.end(), 3, 0x4E);
    const auto add = [&s](std::initializer_list<std::uint8_t> head, const Bytes& data) {
        s.insert(s.end(), head);
        s.insert(s.end(), data.begin(), data.end());
    };
    add({0x15, 1}, {});                            // ID of this track, sector 1, 512 bytes
    add({0x19}, sector_bytes(0, 0, 1));
    add({0x1D, 2}, sector_bytes(0, 0, 2));         // ID and data
    // The last parameter is a size code, and the size is 128 shifted left by it: 3 gives 1,024
    // bytes, 2 gives 512 and 0 gives 128.
    add({0x1C, 0, 0, 3, 3}, sector_bytes(0, 0, 3, 1024)); // a 1,024-byte sector
    add({0x13, 0, 0, 4, 0}, {});                   // a 128-byte sector
    // $1A brings a size code of its own, which has to agree with the ID before it; a mismatch is
    // one of the malformed images below.
    add({0x1A, 0}, sector_bytes(0, 0, 4, 128));
    add({0x14, 7, 0, 5, 2}, {});                   // an ID that names another track
    add({0x1B, 2}, sector_bytes(7, 0, 5));
    s.insert(s.end(), {0x12, 0x34});               // the CRC of $1B
    s.push_back(0xFF);
    return s;
}

TEST_F(Disk, EveryFormatGivesTheSectorsItHolds)
{
    struct Case {
        const char* behaviour;
        // The file is made only when its case runs, because cases share names such as a.msa and
        // d.zip, and making them all at once would leave only the last of each.
        std::function<std::string()> make; // the path to insert
        Geometry geometry;
        Bytes flat;
    };
    const Geometry single{3, 1, 10};
    const Bytes image = st_image(k_double_sided);
    const Case cases[] = {
        {"an ST image", [&] { return file("a.st", image); }, k_double_sided, image},
        {"an MSA image of raw tracks", [&] { return file("a.msa", msa_file(image, k_double_sided, false)); },
         k_double_sided, image},
        {"an MSA image of packed tracks", [&] { return file("a.msa", msa_file(image, k_double_sided, true)); },
         k_double_sided, image},
        {"a DIM image", [&] { return file("a.dim", dim_file(image, k_double_sided)); }, k_double_sided, image},
        {"an FDI image of 9-sector tracks",
         [&] {
             std::vector<FdiTrack> tracks;
             for (int t = 0; t < 2; ++t)
                 for (int h = 0; h < 2; ++h)
                     tracks.push_back(fdi_plain_track(t, h, 9));
             return file("a.fdi", fdi_file(2, 2, tracks));
         },
         {2, 2, 9}, st_image({2, 2, 9}, false)},
        {"an FDI image of 10-sector tracks",
         [&] {
             return file("a.fdi", fdi_file(3, 1, {fdi_plain_track(0, 0, 10), fdi_plain_track(1, 0, 10),
                                                  fdi_plain_track(2, 0, 10)}));
         },
         single, st_image(single, false)},
        {"a stored member of an archive", [&] { return file("d.zip", zip_of("A.ST", image, false)) + "/A.ST"; },
         k_double_sided, image},
        {"a deflated member in a folder of the archive, named in another case and with the other separator",
         [&] { return file("d.zip", zip_of("games/BOOT.ST", image, true)) + "\\GAMES\\boot.st"; }, k_double_sided,
         image},
        {"a folder whose name ends in .zip is only a folder",
         [&] {
             std::filesystem::create_directory(folder.path() / "dir.zip");
             return file("dir.zip/A.ST", image);
         },
         k_double_sided, image},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        const std::string path = c.make();
        ASSERT_TRUE(disk_insert(g_drive_a, path.c_str())) << (g_drive_a.last_error ? g_drive_a.last_error : "");
        // The drive keeps the path as it was given, even where the member's case and separator
        // differ from those in the archive.
        EXPECT_STREQ(g_drive_a.path, path.c_str());
        expect_sectors(c.geometry, c.flat);
        eject_unchanged();
    }
}

// Reads the sectors that mfm_track_stream lays down. A sector is found by what its ID says, so
// sector 5, whose data is on this track under an ID for track 7, must not turn up on track 0.
TEST_F(Disk, AnFdiCommandStreamGivesItsSectorsWithTheirOwnIdsAndSizes)
{
    ASSERT_TRUE(disk_insert(g_drive_a, file("mfm.fdi", fdi_file(1, 1, {{0xE2, mfm_track_stream()}})).c_str()))
        << g_drive_a.last_error;
    struct Case {
        const char* behaviour;
        int track, sector;
        std::optional<Bytes> bytes;
    };
    const Case cases[] = {
        {"an ID of this track, then 512 bytes of data", 0, 1, sector_bytes(0, 0, 1)},
        {"an ID and its data in one command", 0, 2, sector_bytes(0, 0, 2)},
        {"a sector of size code 3", 0, 3, sector_bytes(0, 0, 3, 1024)},
        {"a sector of size code 0", 0, 4, sector_bytes(0, 0, 4, 128)},
        {"a sector whose ID names track 7 is not on track 0", 0, 5, std::nullopt},
        {"a sector that no ID names", 0, 6, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        ASSERT_EQ(disk_read_sector(g_drive_a, c.track, 0, c.sector), c.bytes.has_value());
        if (c.bytes) {
            EXPECT_EQ(g_drive_a.sector_size, static_cast<std::int32_t>(c.bytes->size()));
            EXPECT_EQ(sector_buffer(c.bytes->size()), in_ram_order(*c.bytes));
        }
    }
}

// The reason of a case has to appear somewhere in last_error, so a case may give only the telling
// part of the message.
TEST_F(Disk, MalformedImagesFailWithTheirReasonAndLeaveTheDriveEmpty)
{
    const Bytes image = st_image(k_double_sided);
    const Bytes msa = msa_file(image, k_double_sided, true);
    // Makes a header for two sides and pads it past the 512 bytes an image must have, so that the
    // geometry is what gets judged. With 20 sectors and last track 79 it asks for 80 * 2 * 20 *
    // 512 = 1,638,400 bytes.
    const auto msa_header = [](unsigned sectors, unsigned last_track) {
        Bytes b = {0x0E, 0x0F, 0, static_cast<std::uint8_t>(sectors), 0, 1, 0, 0, 0, static_cast<std::uint8_t>(last_track)};
        b.resize(600);
        return b;
    };
    const auto mfm = [](Bytes stream) { return fdi_file(1, 1, {{0xE2, std::move(stream)}}); };
    // The encoding byte and the ID in front are sound, so the parser gets as far as the tail.
    const auto mfm_after_id = [&](std::initializer_list<std::uint8_t> tail) {
        Bytes s = {0x00, 0x15, 1};
        s.insert(s.end(), tail);
        return mfm(s);
    };
    Bytes past_end = fdi_file(1, 1, {fdi_plain_track(0, 0, 9)});
    // The descriptor still promises 18 units, 4,608 bytes, but only 4,352 are left in the file.
    past_end.resize(past_end.size() - 256);
    Bytes many_ids = {0x00};
    // 20,000 IDs of two bytes, with the first and the last byte, are 40,002 bytes or 157 units,
    // which still fits the one-byte length of a descriptor.
    for (int i = 0; i < 20000; ++i)
        many_ids.insert(many_ids.end(), {0x15, 1});
    many_ids.push_back(0xFF);
    ZipMember wrong_crc = deflated_member("A.ST", image, deflate_fixed(image));
    // Only the stored checksum changes, so the data unpacks without trouble and the comparison
    // afterwards has to catch it.
    wrong_crc.crc ^= 0x01;
    const Bytes bad_crc = zip_archive({wrong_crc});
    ZipMember corrupt = deflated_member("A.ST", image, deflate_fixed(image));
    // Bits 1 and 2 of the first byte of a deflate stream give the type of its first block; setting
    // both makes it 3, which deflate reserves.
    corrupt.packed[0] |= 0x06; // a block of type 3
    ZipMember encrypted = deflated_member("A.ST", image, deflate_fixed(image));
    // Bit 0 of a zip member's flags marks it as encrypted; the data itself stays as it was.
    encrypted.flags = 1;
    Bytes noise(5000);
    // The noise is computed rather than drawn at random, so a failure can be repeated. Its first
    // byte is 0, which starts none of the headers that the fixtures write.
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    Bytes one_megabyte_msa = msa;
    // One byte over the capacity. The content still begins as a sound MSA image, so the size is
    // what has to be refused.
    one_megabyte_msa.resize(disk_image_capacity + 1);

    struct Case {
        const char* behaviour;
        Bytes bytes;
        const char* reason;
        const char* member = nullptr; // the image is this member of an archive
    };
    const Case cases[] = {
        {"random bytes", noise, "Unknown image format."},
        {"an image shorter than one sector", with_size(image, 300), "Unknown image format."},
        {"a file larger than 1 MB", one_megabyte_msa, "larger than 1 MB"},
        {"an MSA image cut inside a track", with_size(msa, msa.size() - 100), "MSA image ends inside a track"},
        {"an MSA run cut by the end of the file",
         [&] {
             Bytes b = msa_header(9, 0);
             b.resize(10);
             b.insert(b.end(), {0x00, 0x03, 0xE5, 0x00});
             b.resize(512, 0x11); // literal bytes that do not fill the track
             // A run takes four bytes, and the file ends after two of them, before the count.
             b.insert(b.end(), {0xE5, 0x00});
             return b;
         }(),
         "MSA image ends inside a track"},
        {"an MSA geometry larger than 1 MB", msa_header(20, 79), "larger than 1 MB"},
        {"an MSA image without sectors", msa_header(0, 79), "without sectors"},
        {"FDI track data beyond the end of the file", past_end, "beyond the end of the file"},
        {"an FDI image of 182 tracks", fdi_file(91, 2, {}), "more than 180 tracks"},
        {"an FDI track of an unknown type", fdi_file(1, 1, {{0x05, Bytes(512)}}), "Unsupported FDI Track type."},
        {"an FDI stream in another encoding", mfm({0x01, 0xFF}), "Only MFM Track encoding supported."},
        {"an FDI stream without its end command", mfm_after_id({0x19}), "End track command (FF) not found"},
        {"an FDI stream that ends before it describes a sector", mfm({0x00, 0x01, 0xFF}),
         "End track command (FF) not found"},
        {"an FDI sector with a CRC error", mfm_after_id({0x17}), "CRC error in sector !"},
        {"an unknown FDI command", mfm_after_id({0x20}), "Unknown command byte in FDI file !"},
        {"an FDI length that runs past the track", mfm_after_id({0x0A, 0xFF, 0xFF}), "End track command (FF) not found"},
        {"an FDI sector larger than the sector buffer", mfm({0x00, 0x1C, 0, 0, 1, 7, 0xFF}), "Sector larger than 8 KB"},
        {"FDI data without the ID of its size", mfm(with_size({0x00, 0x13, 0, 0, 1, 3, 0x1A, 0}, 200)), "FDI Track data decoding error"},
        {"FDI records that outgrow twice the file", mfm(many_ids), "more records than expected"},
        {"an archive member whose data does not match its CRC", bad_crc, "CRC", "A.ST"},
        {"an archive member whose deflate stream is corrupt", zip_archive({corrupt}),
         "ERROR: The image in the archive is damaged (its packed data cannot be unpacked).", "A.ST"},
        {"an encrypted archive member", zip_archive({encrypted}), "ERROR: The image in the archive is encrypted.",
         "A.ST"},
        {"an archive without the member named", zip_of("A.ST", image, true), "Unable to open", "B.ST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        const std::string plain = file(c.member ? "image.zip" : "image", c.bytes);
        const std::string path = c.member ? plain + "/" + c.member : plain;
        // A good image goes in first, so that the failing insert has something to throw out; with
        // a drive that was empty before, the checks below would show less.
        ASSERT_TRUE(disk_insert(g_drive_a, file("good.st", image).c_str()));
        EXPECT_FALSE(disk_insert(g_drive_a, path.c_str()));
        EXPECT_FALSE(g_drive_a.loaded);
        EXPECT_FALSE(g_drive_a.data) << "what the load allocated is freed";
        // This has to hold before the next line, since building a std::string from a null pointer
        // is undefined.
        ASSERT_NE(g_drive_a.last_error, nullptr);
        EXPECT_NE(std::string(g_drive_a.last_error).find(c.reason), std::string::npos) << g_drive_a.last_error;
        EXPECT_FALSE(disk_read_sector(g_drive_a, 0, 0, 1));
    }
}

TEST_F(Disk, AWrittenSectorOfAnStFileIsWrittenBackAtEjectAndNothingElseChanges)
{
    const Bytes original = st_image(k_double_sided);
    const std::string path = file("a.st", original);
    ASSERT_TRUE(disk_insert(g_drive_a, path.c_str()));
    // No sector of the image starts with 99, 9, 99, so the written data cannot be mistaken for
    // what was there.
    const Bytes data = sector_bytes(99, 9, 99);
    poke(0x12340, data);
    g_fdc.dma_address = 0x12340;
    struct Case {
        const char* behaviour;
        int track, side, sector;
        bool stored;
    };
    // If the number were not checked, sector 10 of track 5 side 1 would fall on sector 1 of track
    // 6 side 0. Comparing the whole file at the end would show such a stray write.
    const Case cases[] = {
        {"sector 3 of side 1 of track 5", 5, 1, 3, true},
        {"sector 10 of a 9-sector image does not exist", 5, 1, 10, false},
        {"sector 0 does not exist", 5, 1, 0, false},
        {"track 80 does not exist", 80, 0, 1, false},
        {"side 2 does not exist", 5, 2, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        EXPECT_EQ(disk_write_sector(g_drive_a, c.track, c.side, c.sector), c.stored);
    }
    EXPECT_TRUE(g_drive_a.modified);
    ASSERT_TRUE(disk_read_sector(g_drive_a, 5, 1, 3));
    EXPECT_EQ(sector_buffer(512), in_ram_order(data)) << "the sector reads back at once";
    EXPECT_EQ(read_file(path), original) << "nothing is written before the eject";

    EXPECT_TRUE(disk_eject(g_drive_a));
    Bytes expected = original;
    // (5 * 2 + 1) * 9 + 2 is sector 101 of the image, counted from 0, so the data lies at byte
    // 51,712.
    std::copy(data.begin(), data.end(), expected.begin() + ((5 * 2 + 1) * 9 + 2) * 512);
    EXPECT_EQ(read_file(path), expected);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp")) << "no temporary file is left";
}

// The write-back has to come from the image held in memory, since there is no file left to change
// in place.
TEST_F(Disk, AnImageFileRemovedWhileInTheDriveIsWrittenAnewWhenChanged)
{
    const Bytes original = st_image(k_double_sided);
    const std::string path = file("a.st", original);
    ASSERT_TRUE(disk_insert(g_drive_a, path.c_str()));
    std::filesystem::remove(path);
    // SetUp cleared the RAM and nothing is poked here, so the sector written is 512 zeros.
    g_fdc.dma_address = 0x1000;
    ASSERT_TRUE(disk_write_sector(g_drive_a, 1, 0, 1));
    EXPECT_TRUE(disk_eject(g_drive_a));
    Bytes expected = original;
    // Track 1 side 0 comes after 2 sides of 9 sectors, at byte 9,216.
    std::fill(expected.begin() + 2 * 9 * 512, expected.begin() + 2 * 9 * 512 + 512, 0);
    EXPECT_EQ(read_file(path), expected);
}

TEST_F(Disk, AChangedMsaImageIsWrittenBackPackedAndUnpacksToTheChangedSectors)
{
    const Bytes original = msa_file(st_image(k_double_sided), k_double_sided, true);
    const std::string path = file("a.msa", original);
    ASSERT_TRUE(disk_insert(g_drive_a, path.c_str()));
    EXPECT_TRUE(disk_eject(g_drive_a));
    EXPECT_EQ(read_file(path), original) << "an image read and ejected unchanged is not written at all";

    ASSERT_TRUE(disk_insert(g_drive_a, path.c_str()));
    const Bytes data = sector_bytes(42, 1, 42);
    poke(0x20000, data);
    g_fdc.dma_address = 0x20000;
    // Sector 9 of side 1 on track 79 is the last of the 1,440, hence the copy to the final 512
    // bytes below.
    ASSERT_TRUE(disk_write_sector(g_drive_a, 79, 1, 9));
    EXPECT_TRUE(disk_eject(g_drive_a));

    Geometry g{};
    Bytes expected = st_image(k_double_sided);
    std::copy(data.begin(), data.end(), expected.end() - 512);
    // The file is unpacked rather than compared byte for byte, so this check does not depend on
    // how the emulator divides runs; the next test looks at the packed bytes themselves.
    EXPECT_EQ(msa_unpack(read_file(path), &g), expected);
    EXPECT_EQ(g.tracks, 80);
    EXPECT_EQ(g.sides, 2);
    EXPECT_EQ(g.sectors, 9);
}

TEST_F(Disk, TheMsaWriterPacksRunsAndWritesTracksRawThatPackingWouldNotShorten)
{
    const Geometry g{1, 2, 11};
    Bytes flat(g.size(), 0x00);
    // A track is 5,632 bytes, so only side 1 gets this pattern. Packed, each $E5 would take four
    // bytes and each $00 one, 2,816 * 5 = 14,080 bytes in place of 5,632.
    for (std::size_t i = 5632; i < flat.size(); ++i)
        flat[i] = (i & 1) ? 0x00 : 0xE5;
    const std::string path = file("a.msa", msa_file(flat, g, false));
    ASSERT_TRUE(disk_insert(g_drive_a, path.c_str()));
    g_fdc.dma_address = 0x30000; // 512 zero bytes
    // Zeros written over zeros leave the sectors as they were but mark the image as changed,
    // without which the eject would write nothing.
    ASSERT_TRUE(disk_write_sector(g_drive_a, 0, 0, 1));
    ASSERT_TRUE(disk_eject(g_drive_a));

    Bytes expected = {0x0E, 0x0F, 0x00, 0x0B, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00};
    // The packed length is 4, and the run's count $1600 is 5,632.
    expected.insert(expected.end(), {0x00, 0x04, 0xE5, 0x00, 0x16, 0x00}); // a track of zeros is one run
    expected.insert(expected.end(), {0x16, 0x00});                         // a track of $E5 $00 goes raw
    expected.insert(expected.end(), flat.begin() + 5632, flat.end());
    EXPECT_EQ(read_file(path), expected);
}

// A formatted track as the 68000 lays it out for Write Track: gap, sync
// and ID field ($F5 $F5 $F5 $FE track side sector size), gap, sync and
// data mark, 512 bytes, the CRC bytes, for each sector given.
Bytes formatted_track(int track, int side, const std::vector<int>& sectors, std::uint8_t fill_from)
{
    Bytes t(60, 0x4E);
    for (int s : sectors) {
        t.insert(t.end(), 12, 0x00);
        // The 2 is the size code for 512 bytes, and the single $F7 makes the controller write both
        // bytes of the CRC.
        t.insert(t.end(), {0xF5, 0xF5, 0xF5, 0xFE, std::uint8_t(track), std::uint8_t(side), std::uint8_t(s), 2, 0xF7});
        t.insert(t.end(), 22, 0x4E);
        t.insert(t.end(), 12, 0x00);
        t.insert(t.end(), {0xF5, 0xF5, 0xF5, 0xFB});
        // Each sector gets a value of its own: counted from $40, sector 3 is filled with $43.
        t.insert(t.end(), 512, static_cast<std::uint8_t>(fill_from + s));
        t.insert(t.end(), {0xF7, 0x4E});
        t.insert(t.end(), 20, 0x4E);
    }
    // Sixty bytes and 593 for each sector make 5,990 for ten sectors. Gap bytes fill the rest, but
    // a longer track would be cut here.
    t.resize(disk_written_track_size, 0x4E);
    return t;
}

// Tries a sector write and a track write on each image. The refusal has to show in the drive's
// flags, in the sectors read back and in the file after the eject.
TEST_F(Disk, ImagesThatCannotBeWrittenBackTakeNoWritesAndStayAsTheyWere)
{
    const Bytes image = st_image(k_double_sided);
    const Bytes archive = zip_of("A.ST", image, true);
    const std::string zip_path = file("d.zip", archive);
    const Bytes dim = dim_file(image, k_double_sided);
    const std::string dim_path = file("a.dim", dim);
    const std::string read_only = file("read_only.st", image);
    make_read_only(read_only);
    const Bytes fdi = fdi_file(2, 2, {fdi_plain_track(0, 0, 9), fdi_plain_track(0, 1, 9), fdi_plain_track(1, 0, 9),
                                      fdi_plain_track(1, 1, 9)});
    const std::string fdi_path = file("a.fdi", fdi);
    poke(0x40000, sector_bytes(1, 2, 3));
    poke(0x50000, formatted_track(1, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0x40));
    struct Case {
        const char* behaviour;
        std::string path;
        std::string file;
        Bytes bytes;
    };
    const Case cases[] = {
        {"an ST image in an archive", zip_path + "/A.ST", zip_path, archive},
        {"a DIM image", dim_path, dim_path, dim},
        {"an FDI image", fdi_path, fdi_path, fdi},
        {"an ST file made read-only", read_only, read_only, image},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        ASSERT_TRUE(disk_insert(g_drive_a, c.path.c_str()));
        EXPECT_FALSE(g_drive_a.write_back);
        g_fdc.dma_address = 0x40000;
        EXPECT_FALSE(disk_write_sector(g_drive_a, 1, 0, 4));
        g_fdc.dma_address = 0x50000;
        disk_write_track(g_drive_a, 1, 0);
        EXPECT_FALSE(g_drive_a.modified);
        // All nine are read, because the formatted track names sectors 1 to 9 and would have
        // refilled each of them.
        for (int s = 1; s <= 9; ++s) {
            ASSERT_TRUE(disk_read_sector(g_drive_a, 1, 0, s)) << s;
            EXPECT_EQ(sector_buffer(512), in_ram_order(sector_bytes(1, 0, s))) << "sector " << s << " as it was";
        }
        EXPECT_TRUE(disk_eject(g_drive_a));
        // For the archive, path names the member and file the archive itself, so the whole archive
        // is compared.
        EXPECT_EQ(read_file(c.file), c.bytes);
    }
}

TEST_F(Disk, FloppiesWithoutABootSectorReadEverySectorFromItsOwnPlace)
{
    for (const Geometry& g : {Geometry{80, 1, 9}, Geometry{80, 2, 9}}) {
        SCOPED_TRACE(std::to_string(g.size() / 1024) + " KB formatted by mtools");
        const Bytes image = mtools_disk_without_bpb(KORVO_MTOOLS_DISK_DIR, g);
        // The skip leaves the whole test, so if the first floppy is missing the second is not
        // tried.
        if (image.empty())
            GTEST_SKIP() << "mtools is not installed (scripts/setup.sh installs it)";
        ASSERT_TRUE(disk_insert(g_drive_a, file("bare.st", image).c_str()));
        // With the BPB zeroed, 80 tracks of 9 sectors have to be found from the file size, 368,640
        // or 737,280 bytes.
        EXPECT_EQ(g_drive_a.tracks, 80);
        EXPECT_EQ(g_drive_a.sides, g.sides);
        EXPECT_EQ(g_drive_a.sectors_per_track, 9);
        for (int t = 0; t < g.tracks; ++t)
            for (int h = 0; h < g.sides; ++h)
                for (int s = 1; s <= g.sectors; ++s) {
                    ASSERT_TRUE(disk_read_sector(g_drive_a, t, h, s)) << t << "/" << h << "/" << s;
                    // A second exchange turns the RAM order back into the disk's order, where
                    // has_tag looks for the tag.
                    const Bytes sector = in_ram_order(sector_buffer(512));
                    ASSERT_TRUE(has_tag(sector.data(), t, h, s)) << t << "/" << h << "/" << s;
                }
        EXPECT_FALSE(disk_read_sector(g_drive_a, 80, 0, 1));
        EXPECT_FALSE(disk_read_sector(g_drive_a, 0, 0, 10));
        eject_unchanged();
    }
}

TEST_F(Disk, WriteTrackStoresTheSectorsItFindsAndTakesTheirCountAsSectorsPerTrack)
{
    const std::string path = file("a.st", st_image(k_double_sided));
    ASSERT_TRUE(disk_insert(g_drive_a, path.c_str()));
    poke(0x50000, formatted_track(3, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0x40));
    g_fdc.dma_address = 0x50000;
    disk_write_track(g_drive_a, 3, 0);

    EXPECT_EQ(g_drive_a.sectors_per_track, 10);
    // The image grows from 737,280 to 819,200 bytes, since the new count holds for all tracks.
    EXPECT_EQ(g_drive_a.data_size, 10u * 2 * 80 * 512);
    EXPECT_TRUE(g_drive_a.modified);
    // The sectors land where the 9-sector layout had them: sector 10 on
    // sector 1 of the next track in image order (track 3 side 1).
    const std::uint8_t* data = g_drive_a.data.get();
    for (int s = 1; s <= 10; ++s) {
        SCOPED_TRACE(s);
        // This still counts 9 sectors to a track, so sector 1 lies at byte 27,648 and sector 10 at
        // 32,256.
        const std::size_t at = ((3 * 2 + 0) * 9 + s - 1) * 512;
        EXPECT_EQ(Bytes(data + at, data + at + 512), Bytes(512, static_cast<std::uint8_t>(0x40 + s)));
    }
    // Byte 32,768 follows the tenth sector; in the old layout it starts sector 2 of track 3 side
    // 1.
    const std::size_t after = (3 * 2 * 9 + 10) * 512;
    EXPECT_EQ(Bytes(data + after, data + after + 512), sector_bytes(3, 1, 2)) << "nothing beyond the sectors found";
}

TEST_F(Disk, WriteTrackWithoutSectorIdsKeepsTheGeometry)
{
    const std::string path = file("a.st", st_image(k_double_sided));
    ASSERT_TRUE(disk_insert(g_drive_a, path.c_str()));
    // Gap bytes alone hold no ID, so no sector is found, and a count of 0 must not become the
    // sectors per track.
    poke(0x50000, Bytes(disk_written_track_size, 0x4E));
    g_fdc.dma_address = 0x50000;
    disk_write_track(g_drive_a, 3, 0);
    EXPECT_EQ(g_drive_a.sectors_per_track, 9);
    EXPECT_EQ(g_drive_a.data_size, k_double_sided.size());
    ASSERT_TRUE(disk_eject(g_drive_a));
    EXPECT_EQ(read_file(path).size(), k_double_sided.size()) << "the file is written back whole";
}

TEST_F(Disk, InsertingEjectsTheImageInTheDriveAndWritesItBack)
{
    const std::string first = file("first.st", st_image(k_double_sided));
    // One side instead of two, so that the drive's sides tell which image is in it.
    const std::string second = file("second.st", st_image({80, 1, 9}));
    ASSERT_TRUE(disk_insert(g_drive_a, first.c_str()));
    poke(0x1000, Bytes(512, 0xAB));
    g_fdc.dma_address = 0x1000;
    ASSERT_TRUE(disk_write_sector(g_drive_a, 0, 0, 1));

    // No eject comes before this, so the insert itself has to save the changed first image.
    ASSERT_TRUE(disk_insert(g_drive_a, second.c_str()));
    EXPECT_EQ(with_size(read_file(first), 512), Bytes(512, 0xAB));
    EXPECT_EQ(g_drive_a.sides, 1);
    EXPECT_FALSE(g_drive_a.modified);

    EXPECT_FALSE(disk_insert(g_drive_a, "x")) << "a one-character path only ejects";
    EXPECT_FALSE(g_drive_a.loaded);
    // The drive is already empty here, so a path of 303 characters has to be refused and leave it
    // that way.
    EXPECT_FALSE(disk_insert(g_drive_a, (std::string(300, 'a') + ".st").c_str()));
    EXPECT_FALSE(g_drive_a.loaded);
}

} // namespace
