/*
 * Builds floppy images as byte vectors, so that a test can work out the bytes the emulator should
 * hand back. The pattern of sector_byte fills the flat image and the plain FDI tracks, while the
 * MSA and DIM writers wrap a flat image that must have the geometry passed with it. Tags do the
 * pattern's work on images that come from elsewhere. For the drive tests, set-up saves the
 * controller and builds fresh memory, and tear-down drops the disk's changes, frees that memory
 * and puts the controller back.
 */
#include "tests/floppy/disk_fixtures.h"

#include <algorithm>
#include <cstring>

#include "app/settings.h"
#include "app/shell.h"
#include "app/shell_memory.h"
#include "floppy/disk.h"
#include "floppy/fdc.h"
#include "machine/memory.h"
#include "tests/floppy/deflate_writer.h"
#include "tests/temp_path.h"

namespace fixture {

namespace {

// The two bytes must already exist, since nothing here grows the vector; a value above 65,535
// loses its high bits.
void put_be16(Bytes& b, std::size_t at, unsigned v)
{
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}

void put_le16(Bytes& b, std::size_t at, unsigned v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void append_be16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}

// at() makes a file that is too short throw instead of being read past its end.
unsigned be16(const Bytes& b, std::size_t at) { return static_cast<unsigned>(b.at(at)) << 8 | b.at(at + 1); }

} // namespace

std::uint8_t sector_byte(int t, int h, int s, int i)
{
    switch (i) {
    case 0: return static_cast<std::uint8_t>(t);
    case 1: return static_cast<std::uint8_t>(h);
    case 2: return static_cast<std::uint8_t>(s);
    // The sum is cut to a byte: byte 3 of track 0, side 0, sector 1 is 3 * 7 + 13 = 34.
    default: return static_cast<std::uint8_t>(i * 7 + t * 29 + h * 101 + s * 13);
    }
}

Bytes sector_bytes(int t, int h, int s, int size)
{
    Bytes b(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i)
        b[static_cast<std::size_t>(i)] = sector_byte(t, h, s, i);
    return b;
}

namespace {

constexpr std::size_t k_tag_at = 504;

// The complements follow the numbers: track 3, side 1, sector 2 gives T, G, 3, 1, 2, $FC, $FE,
// $FD.
Bytes tag_of(int t, int h, int s)
{
    return {'T', 'G', static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(s),
            static_cast<std::uint8_t>(~t), static_cast<std::uint8_t>(~h), static_cast<std::uint8_t>(~s)};
}

} // namespace

Bytes tagged_without_bpb(Bytes image, const Geometry& g)
{
    // A short image is turned away here, because the fill and the copies below do not check where
    // they write.
    if (image.size() < g.size())
        return {};
    std::fill(image.begin() + 11, image.begin() + 30, 0);
    for (int t = 0; t < g.tracks; ++t)
        for (int h = 0; h < g.sides; ++h)
            for (int s = 1; s <= g.sectors; ++s) {
                const Bytes tag = tag_of(t, h, s);
                // With 2 sides of 9 sectors, track 1 side 0 sector 1 is sector 18 of the image, so
                // it starts at 9,216 and its tag at 9,720.
                const std::size_t at = ((static_cast<std::size_t>(t) * g.sides + h) * g.sectors + s - 1) * 512;
                std::copy(tag.begin(), tag.end(), image.begin() + static_cast<std::ptrdiff_t>(at + k_tag_at));
            }
    return image;
}

bool has_tag(const std::uint8_t* sector, int t, int h, int s)
{
    const Bytes tag = tag_of(t, h, s);
    return std::equal(tag.begin(), tag.end(), sector + k_tag_at);
}

Bytes mtools_disk_without_bpb(const std::string& folder, const Geometry& g)
{
    // 80 tracks of 9 sectors on 1 side are 368,640 bytes, which gives mtools_360k.st.
    const std::string path = folder + "/mtools_" + std::to_string(g.size() / 1024) + "k.st";
    if (!std::filesystem::exists(path))
        return {};
    return tagged_without_bpb(read_file(path), g);
}

Bytes st_image(const Geometry& g, bool boot_sector)
{
    Bytes image;
    image.reserve(g.size());
    for (int t = 0; t < g.tracks; ++t)
        for (int h = 0; h < g.sides; ++h)
            for (int s = 1; s <= g.sectors; ++s) {
                const Bytes sector = sector_bytes(t, h, s);
                image.insert(image.end(), sector.begin(), sector.end());
            }
    // These fields replace pattern bytes of the first sector; 1,440 sectors are stored as $A0 $05.
    if (boot_sector) {
        put_le16(image, 19, static_cast<unsigned>(g.tracks * g.sides * g.sectors));
        put_le16(image, 24, static_cast<unsigned>(g.sectors));
        put_le16(image, 26, static_cast<unsigned>(g.sides));
    }
    return image;
}

Bytes msa_file(const Bytes& flat, const Geometry& g, bool packed)
{
    Bytes file(10);
    put_be16(file, 0, 0x0E0F);
    put_be16(file, 2, static_cast<unsigned>(g.sectors));
    put_be16(file, 4, static_cast<unsigned>(g.sides - 1));
    put_be16(file, 6, 0);
    put_be16(file, 8, static_cast<unsigned>(g.tracks - 1));
    const std::size_t track_size = static_cast<std::size_t>(g.sectors) * 512;
    // The flat image must hold whole tracks, as each round reads track_size bytes from here.
    for (std::size_t at = 0; at < flat.size(); at += track_size) {
        const std::uint8_t* track = flat.data() + at;
        Bytes body;
        if (packed) {
            for (std::size_t i = 0; i < track_size;) {
                std::size_t run = 1;
                while (i + run < track_size && track[i + run] == track[i])
                    ++run;
                if (run >= 3 || track[i] == 0xE5) {
                    body.push_back(0xE5);
                    body.push_back(track[i]);
                    append_be16(body, static_cast<unsigned>(run));
                } else {
                    body.push_back(track[i]);
                    // Of two equal bytes only the first is taken now; the second is looked at
                    // again in the next round.
                    run = 1;
                }
                i += run;
            }
        }
        // msa_unpack takes a length equal to the track size as raw data, so a packed body of just
        // that length would be misread.
        if (!packed || body.size() >= track_size)
            body.assign(track, track + track_size);
        append_be16(file, static_cast<unsigned>(body.size()));
        file.insert(file.end(), body.begin(), body.end());
    }
    return file;
}

Bytes msa_unpack(const Bytes& file, Geometry* g)
{
    g->sectors = static_cast<int>(be16(file, 2));
    g->sides = static_cast<int>(be16(file, 4)) + 1;
    g->tracks = static_cast<int>(be16(file, 8)) - static_cast<int>(be16(file, 6)) + 1;
    const std::size_t track_size = static_cast<std::size_t>(g->sectors) * 512;
    Bytes flat;
    std::size_t at = 10;
    for (int t = 0; t < g->tracks * g->sides; ++t) {
        const std::size_t length = be16(file, at);
        at += 2;
        const std::size_t end = at + length;
        if (length == track_size) {
            flat.insert(flat.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                        file.begin() + static_cast<std::ptrdiff_t>(end));
        } else {
            const std::size_t track_start = flat.size();
            while (at < end) {
                if (file.at(at) == 0xE5) {
                    // The value stands before its count, high byte first: $E5 $00 $16 $00 appends
                    // 5,632 zeros.
                    flat.insert(flat.end(), be16(file, at + 2), file.at(at + 1));
                    at += 4;
                } else {
                    flat.push_back(file.at(at++));
                }
            }
            EXPECT_EQ(flat.size() - track_start, track_size) << "packed track " << t << " unpacks to its size";
        }
        at = end;
    }
    EXPECT_EQ(at, file.size()) << "nothing follows the last track";
    return flat;
}

Bytes dim_file(const Bytes& flat, const Geometry& g)
{
    Bytes file(32);
    put_le16(file, 0, 0x4242);
    put_le16(file, 8, static_cast<unsigned>(g.sectors));
    put_le16(file, 10, 0);
    put_le16(file, 12, static_cast<unsigned>(g.tracks - 1));
    put_le16(file, 14, static_cast<unsigned>(g.sides));
    file.insert(file.end(), flat.begin(), flat.end());
    return file;
}

// Descriptors take two bytes each from byte 152, so the header has room for 180. A length is one
// byte, which limits a track to 255 units or 65,280 bytes. Tracks that are not given keep a
// descriptor of zeros.
Bytes fdi_file(int cylinders, int heads, const std::vector<FdiTrack>& tracks)
{
    Bytes file(512);
    std::memcpy(file.data(), "Formatted Disk Image file", 25);
    put_be16(file, 142, static_cast<unsigned>(cylinders - 1));
    file[144] = static_cast<std::uint8_t>(heads - 1);
    for (std::size_t k = 0; k < tracks.size(); ++k) {
        Bytes data = tracks[k].data;
        // 4,608 bytes are 18 units already, 130 bytes grow to 256, and an empty track stays empty.
        data.resize((data.size() + 255) / 256 * 256);
        file[152 + 2 * k] = tracks[k].type;
        file[153 + 2 * k] = static_cast<std::uint8_t>(data.size() / 256);
        file.insert(file.end(), data.begin(), data.end());
    }
    return file;
}

FdiTrack fdi_plain_track(int t, int h, int sectors)
{
    FdiTrack track{static_cast<std::uint8_t>(sectors == 9 ? 3 : 4), {}};
    for (int s = 1; s <= sectors; ++s) {
        const Bytes sector = sector_bytes(t, h, s);
        track.data.insert(track.data.end(), sector.begin(), sector.end());
    }
    return track;
}

namespace {

// A folder whose files the tests made read-only (or shut) is opened up
// again, so that it can be removed, also on Windows.
void remove_folder(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    // Errors are dropped because the folder may not exist yet, and because the destructor, which
    // must not throw, comes through here too.
    std::error_code ignored;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
    // The body runs before the iterator steps into a folder, so a shut folder is opened before its
    // contents are listed.
    for (fs::recursive_directory_iterator i(path, ignored), end; i != end; i.increment(ignored))
        fs::permissions(i->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path, ignored);
}

} // namespace

TempFolder::TempFolder(const std::string& name)
    : path_(korvo_temp_path(name))
{
    // Whatever an earlier run left under this name goes first, so a test starts with an empty
    // folder.
    remove_folder(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() { remove_folder(path_); }

void DriveTest::SetUp()
{
    shell_connect_machine(); // the floppy's notices go to the status line
    shell_free_memory();
    ASSERT_TRUE(shell_allocate_memory());
    std::memset(g_memory_block->ram, 0, sizeof g_memory_block->ram);
    shell_build_memory_map();
    ASSERT_TRUE(settings_apply_ram_size(1));
    saved_fdc_ = g_fdc;
    g_fdc = Fdc{};
    eject_unchanged();
}

void DriveTest::TearDown()
{
    eject_unchanged();
    shell_free_memory();
    g_fdc = saved_fdc_;
}

void DriveTest::eject_unchanged()
{
    // The flag has to be cleared before the eject, which would otherwise write the changes to the
    // file.
    g_drive_a.modified = false;
    disk_eject(g_drive_a);
}

} // namespace fixture
