#include "floppy/disk.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "floppy/disk_formats.h"
#include "floppy/fdc.h"
#include "floppy/zip.h"
#include "machine/config.h"
#include "machine/memory.h"

DiskImage g_drive_a;
DiskImage g_drive_b;

namespace {

constexpr std::size_t probe_size = 512;
constexpr std::size_t dim_header_size = 32;
// The largest plain ST image recognised by its size alone: 1,826 sectors.
constexpr std::uint64_t largest_st_sectors = 1826;
// The RAM that the DMA chip reaches: 22 address bits.
constexpr std::uint32_t dma_ram_mask = 0x3FFFFF;

// The first bytes of a probed file, and a written track in disk byte order.
std::uint8_t g_probe_buffer[probe_size];
std::uint8_t g_track_buffer[disk_written_track_size];
// The text of the last failed write-back, for last_error and status line 0.
char g_save_error[disk_path_capacity + 200];

const char* const unknown_format = "Unknown image format.";

struct Geometry {
    std::int32_t tracks, sides, sectors_per_track;
};

// The formats an ST image without a boot sector is taken for first, the
// common ones at the head.
constexpr auto g_standard_geometries = [] {
    std::array<Geometry, 30> table{};
    std::size_t n = 0;
    for (const Geometry g : {Geometry{80, 1, 9}, Geometry{80, 2, 9}, Geometry{80, 2, 10}, Geometry{80, 2, 11}})
        table[n++] = g;
    for (std::int32_t tracks = 80; tracks <= 84; ++tracks)
        for (std::int32_t sides = 1; sides <= 2; ++sides)
            for (std::int32_t spt = 9; spt <= 11; ++spt) {
                const bool listed = tracks == 80 && (spt == 9 || sides == 2);
                if (!listed)
                    table[n++] = Geometry{tracks, sides, spt};
            }
    return table;
}();

std::uint32_t le16(const std::uint8_t* p) { return p[0] | static_cast<std::uint32_t>(p[1]) << 8; }
std::uint32_t be16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0]) << 8 | p[1]; }

bool ends_with_zip(const std::string& s)
{
    if (s.size() < 4)
        return false;
    std::string tail = s.substr(s.size() - 4);
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".zip";
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Member names compare without regard to case, either separator standing
// for the other.
bool same_member_name(const char* a, const char* b)
{
    // The loop stops at the end of the shorter name, so the final comparison is true only when
    // both ended together: "GAME" does not match "GAME.ST".
    for (; *a && *b; ++a, ++b) {
        if (is_separator(*a) && is_separator(*b))
            continue;
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == *b;
}

bool is_file(const std::string& path)
{
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

ZipFile* open_member(const std::string& archive, const std::string& member)
{
    // Walks the entries in archive order and returns the handle still positioned on the first
    // match, which the caller must close. Without a match the handle is closed here.
    ZipFile* z = zip_open(archive.c_str(), "rb");
    if (!z)
        return nullptr;
    do {
        const char* name = zip_entry_name(z);
        if (name && same_member_name(name, member.c_str()))
            return z;
    } while (zip_next_entry(z) == 0);
    zip_close(z);
    return nullptr;
}

// Recognises the image by its first 512 bytes and its size; fills the
// geometry and format.
bool recognise(const std::uint8_t* b, std::uint64_t size, DiskImageInfo* info)
{
    if (be16(b) == 0x0E0F && be16(b + 6) == 0) {
        info->format = disk_format_msa;
        info->sectors_per_track = static_cast<std::int32_t>(be16(b + 2));
        info->sides = static_cast<std::int32_t>(be16(b + 4)) + 1;
        info->tracks = static_cast<std::int32_t>(be16(b + 8)) + 1;
        return true;
    }
    if (std::memcmp(b, "Formatted Disk Image file", 25) == 0) {
        info->format = disk_format_fdi;
        info->sides = static_cast<std::int8_t>(b[144]) + 1;
        info->tracks = static_cast<std::int32_t>(be16(b + 142)) + 1;
        info->sectors_per_track = 0;
        return true;
    }
    if (le16(b) == 0x4242 && le16(b + 10) == 0 && le16(b + 12) < 85 && le16(b + 8) <= 11 && le16(b + 14) <= 2) {
        info->format = disk_format_dim;
        info->sides = static_cast<std::int32_t>(le16(b + 14));
        info->tracks = static_cast<std::int32_t>(le16(b + 12)) + 1;
        info->sectors_per_track = static_cast<std::int32_t>(le16(b + 8));
        return true;
    }
    // An ST image by its boot sector: sectors per track, sides and the
    // total of sectors that matches the file.
    const std::uint32_t boot_spt = le16(b + 24), boot_sides = le16(b + 26), boot_total = le16(b + 19);
    if (boot_spt >= 9 && boot_spt <= 11 && boot_sides >= 1 && boot_sides <= 2 && boot_total >= 1 &&
        boot_total <= largest_st_sectors && size == std::uint64_t{boot_total} * 512) {
        info->format = disk_format_st;
        info->sides = static_cast<std::int32_t>(boot_sides);
        info->sectors_per_track = static_cast<std::int32_t>(boot_spt);
        info->tracks = static_cast<std::int32_t>(boot_total / (boot_sides * boot_spt));
        return true;
    }
    // An ST image by its size: first the standard formats, 80 to 84 tracks
    // of 9 to 11 sectors on one or two sides (no two of them have the same
    // size), then the sectors per track that divide a side.
    if (size % 512 != 0)
        return false;
    const std::uint64_t sectors = size / 512;
    for (const Geometry& g : g_standard_geometries) {
        if (sectors == static_cast<std::uint64_t>(g.tracks) * g.sides * g.sectors_per_track) {
            info->format = disk_format_st;
            info->sides = g.sides;
            info->sectors_per_track = g.sectors_per_track;
            info->tracks = g.tracks;
            return true;
        }
    }
    if (sectors <= largest_st_sectors) {
        const std::uint64_t sides = sectors >= 913 ? 2 : 1;
        const std::uint64_t per_side = sectors / sides;
        std::uint64_t spt = 0;
        for (const std::uint64_t candidate : {11u, 10u, 9u}) {
            if (per_side % candidate == 0) {
                spt = candidate;
                break;
            }
        }
        if (spt == 0)
            return false;
        info->format = disk_format_st;
        info->sides = static_cast<std::int32_t>(sides);
        info->sectors_per_track = static_cast<std::int32_t>(spt);
        info->tracks = static_cast<std::int32_t>(size / (sides * spt * 512));
        return true;
    }
    return false;
}

// A plain file that may be changed: its mode lets it be written (on
// Windows: it is not read-only) and it opens for writing. A file the user
// made read-only is a write-protected disk, also to a program running as
// root, which the mode alone would not stop.
bool writable(const char* path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::perms perms = fs::status(fs::path(path), ec).permissions();
    if (ec || (perms & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) == fs::perms::none)
        return false;
    std::FILE* file = std::fopen(path, "r+b");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

// The probe of an open file, which it leaves at position 0.
bool probe_file(ZipFile* z, const char* path, DiskImageInfo* info)
{
    *info = DiskImageInfo{};
    info->completeness = 100.0f;
    std::uint64_t size = 0;
    if (zip_seek(z, 0, SEEK_END) == 0) {
        const std::int64_t end = zip_tell(z);
        size = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    }
    zip_seek(z, 0, SEEK_SET);
    info->file_size = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, 0xFFFFFFFF));
    const bool recognised = zip_read(g_probe_buffer, 1, probe_size, z) == probe_size &&
                            recognise(g_probe_buffer, size, info);
    zip_seek(z, 0, SEEK_SET);
    if (!recognised)
        return false;
    const std::uint64_t expected = static_cast<std::uint64_t>(std::max(info->sectors_per_track, 0)) *
                                   static_cast<std::uint64_t>(std::max(info->tracks, 0)) *
                                   static_cast<std::uint64_t>(std::max(info->sides, 0)) * 512;
    if (expected != 0)
        info->completeness = static_cast<float>(std::min(100.0, static_cast<double>(size) * 100.0 / static_cast<double>(expected)));
    info->write_back =
        !zip_is_entry(z) && (info->format == disk_format_st || info->format == disk_format_msa) && writable(path);
    return true;
}

// The byte offset of a sector of the flat layout, or -1 when the image has
// no such sector.
std::int64_t sector_offset(const DiskImage& d, std::int32_t track, std::int32_t side, std::int32_t sector)
{
    if (sector < 1 || sector > d.sectors_per_track)
        return -1;
    // With 2 sides of 9 sectors, track 1, side 0, sector 1 lies at ((1 x 2 + 0) x 9 + 0) x 512 =
    // 9,216. The bound is the block's capacity, not data_size. Callers check track and side with
    // track_exists first.
    const std::int64_t offset =
        ((static_cast<std::int64_t>(track) * d.sides + side) * d.sectors_per_track + sector - 1) * 512;
    return offset + 512 <= disk_image_capacity ? offset : -1;
}

bool track_exists(const DiskImage& d, std::int32_t track, std::int32_t side)
{
    // The lower bounds matter because a Step Out from track 0 takes the controller's track
    // register to -1.
    return d.loaded && side >= 0 && side < d.sides && track >= 0 && track < d.tracks;
}

// A byte of emulated RAM as the DMA chip reads it.
std::uint8_t dma_byte(std::uint32_t address) { return g_ram_base[(address & dma_ram_mask) ^ 1]; }

// The track of MFM bytes in g_track_buffer: each ID address mark
// ($F5 $F5 $F5 $FE track side sector) names the current sector, each data
// mark ($F5 $F5 $F5 $FB) is followed by its 512 bytes. The highest sector
// number of 1 to 11 found, 0 for none.
std::int32_t disk_parse_track(DiskImage& d, std::int32_t track, std::int32_t side, std::int32_t spt)
{
    const std::uint8_t* b = g_track_buffer;
    const std::size_t n = disk_written_track_size;
    std::int32_t highest = 0;
    std::int32_t current = 0;
    // Needs four readable bytes, the three sync bytes and the mark itself.
    for (std::size_t i = 0; i + 3 < n;) {
        if (b[i] != 0xF5 || b[i + 1] != 0xF5 || b[i + 2] != 0xF5) {
            ++i;
            continue;
        }
        const std::size_t mark = i + 3;
        if (b[mark] == 0xFE) {
            if (mark + 3 >= n)
                break;
            // A number above 11 still becomes the current sector, so the data field after it is
            // dropped instead of landing in the sector named before. The track and side in the ID
            // are not looked at; the arguments decide where the data goes.
            current = b[mark + 3];
            if (current <= 11 && current > highest)
                highest = current;
            i = mark + 5;
        } else if (b[mark] == 0xFB) {
            if (mark + 1 + 512 > n)
                break; // a data field cut by the end of the track
            if (current >= 1 && current <= 11) {
                const std::int64_t at =
                    ((static_cast<std::int64_t>(track) * d.sides + side) * spt + current - 1) * 512;
                // A sector that would fall outside the block is dropped and the scan goes on.
                if (at >= 0 && at + 512 <= disk_image_capacity)
                    std::memcpy(d.data.get() + at, b + mark + 1, 512);
            }
            // Steps over the whole data field, so that $F5 bytes inside a sector's contents are
            // not mistaken for marks.
            i = mark + 514;
        } else {
            i = mark;
        }
    }
    return highest;
}

// The write-back failed for the reason given: the image's changes are
// lost, and the drive keeps the message until the user has been told.
void report_save_failure(DiskImage& d, const std::string& reason)
{
    std::snprintf(g_save_error, sizeof g_save_error, "ERROR: Unable to create %s ! %s: the changes made to the disk are lost.",
                  d.path, reason.c_str());
    d.last_error = g_save_error;
    d.write_back_failure = g_save_error;
    machine_notice(0, g_save_error);
}

std::string system_reason() { return std::strerror(errno); }

bool write_image(const DiskImage& d, std::FILE* file)
{
    if (d.format == disk_format_msa)
        return disk_write_msa(d, file);
    // The raw image is exactly data_size bytes, the value disk_write_track updates when the
    // geometry changes.
    return std::fwrite(d.data.get(), 1, d.data_size, file) == d.data_size;
}

void free_contents(DiskImage& d)
{
    // The track table points to record lists held in the block, so both are cleared together. The
    // path and last_error are left alone.
    d.data.reset();
    std::memset(d.track_table, 0, sizeof d.track_table);
    d.loaded = false;
}

// Common exit for a failed load. Pass none for z when the file was never opened or is already
// closed. The reason is kept as a pointer, so its text must outlive the call.
bool fail_load(DiskImage& d, ZipFile* z, const char* reason)
{
    if (z)
        zip_close(z);
    free_contents(d);
    d.write_back = false;
    d.last_error = reason;
    return false;
}

} // namespace

std::unique_ptr<std::uint8_t[]> disk_new_block(std::size_t size)
{
    // nothrow turns a failed allocation into an empty pointer, and the trailing parentheses zero
    // the bytes.
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[size]());
}

void disk_construct(DiskImage& drive) { drive.loaded = false; }

ZipFile* disk_open_file(const char* path)
{
    const std::string p = path ? path : "";
    // For "disks.zip\GAME.ST" the split falls at the backslash. A directory whose name ends in
    // ".zip" is not a file, so the search goes on to the next separator. Once an archive is found
    // its answer is final, even when the member is missing.
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (!is_separator(p[i]))
            continue;
        const std::string archive = p.substr(0, i);
        if (ends_with_zip(archive) && is_file(archive))
            return open_member(archive, p.substr(i + 1));
    }
    return zip_open(p.c_str(), "rb");
}

bool disk_probe(const char* path, DiskImageInfo* info)
{
    ZipFile* z = disk_open_file(path);
    if (!z) {
        *info = DiskImageInfo{};
        info->completeness = 100.0f;
        return false;
    }
    const bool recognised = probe_file(z, path, info);
    zip_close(z);
    return recognised;
}

bool disk_load(DiskImage& d, const char* path)
{
    if (d.loaded)
        disk_eject(d);
    d.write_back = false;
    d.last_error = nullptr;
    if (!path || std::strlen(path) >= disk_path_capacity)
        return fail_load(d, nullptr, "ERROR: Path of the image too long.");
    ZipFile* z = disk_open_file(path);
    if (!z)
        return fail_load(d, nullptr, "ERROR: Unable to open the image.");
    DiskImageInfo info;
    if (!probe_file(z, path, &info))
        return fail_load(d, z, zip_fault_text(z) ? zip_fault_text(z) : unknown_format);
    if (info.file_size > disk_image_capacity)
        return fail_load(d, z, "ERROR: Image file larger than 1 MB.");
    std::snprintf(d.path, sizeof d.path, "%s", path);
    d.data = disk_new_block(disk_image_capacity);
    if (!d.data)
        return fail_load(d, z, "ERROR: Not enough memory for the image.");
    d.data_size = info.file_size;
    if (zip_read(d.data.get(), 1, d.data_size, z) != d.data_size)
        return fail_load(d, z, zip_fault_text(z) ? zip_fault_text(z) : "ERROR: Unable to read the image.");

    d.format = info.format;
    d.sides = info.sides;
    d.tracks = info.tracks;
    d.sectors_per_track = info.sectors_per_track;
    d.layout = disk_layout_flat;
    d.sector_size = 512;
    const char* error = nullptr;
    switch (d.format) {
    case disk_format_st:
        break;
    case disk_format_msa:
        error = disk_decode_msa(d);
        break;
    case disk_format_dim:
        // The header goes; the block's tail stays zero.
        std::memmove(d.data.get(), d.data.get() + dim_header_size, d.data_size - dim_header_size);
        std::memset(d.data.get() + d.data_size - dim_header_size, 0, dim_header_size);
        break;
    case disk_format_fdi:
        d.sectors_per_track = 0;
        error = disk_decode_fdi(d);
        break;
    }
    if (error)
        return fail_load(d, z, error);
    // A deflated member is checked against its CRC as it is left.
    if (zip_close(z) != 0)
        return fail_load(d, nullptr, "ERROR: The image in the archive is damaged (CRC error).");
    d.loaded = true;
    d.modified = false;
    d.write_back = info.write_back != 0;
    return true;
}

bool disk_eject(DiskImage& d)
{
    bool kept = true;
    if (d.loaded) {
        if (d.modified && d.write_back) {
            // The save reads the block and the path, so it must precede free_contents. The
            // contents are freed even when it fails.
            kept = disk_save(d);
            if (kept)
                d.modified = false;
        }
        free_contents(d);
    }
    return kept;
}

bool disk_insert(DiskImage& d, const char* path)
{
    // A failed write-back does not stop the insertion; the result tells only about the new image.
    disk_eject(d);
    d.modified = false;
    if (!path || std::strlen(path) < 2)
        return false;
    return disk_load(d, path);
}

bool disk_read_sector(DiskImage& d, std::int32_t track, std::int32_t side, std::int32_t sector)
{
    if (!track_exists(d, track, side))
        return false;
    const std::uint8_t* bytes = nullptr;
    if (d.layout == disk_layout_flat) {
        const std::int64_t offset = sector_offset(d, track, side, sector);
        if (offset < 0)
            return false;
        bytes = d.data.get() + offset;
        d.sector_size = 512;
    } else {
        // The track's records: an ID record marks the data record after it
        // as the one wanted when its track, side and sector match.
        const TrackEntry& entry = d.track_table[track * d.sides + side];
        // A track without records has no start or a size of 0; the loop is skipped and the sector
        // counts as not found.
        const std::uint8_t* p = entry.start;
        const std::uint8_t* const end = p + entry.size;
        bool found = false;
        while (p && p < end && !bytes) {
            // Size code 6 gives 128 << 6 = 8,192 bytes, which fits sector_buffer; larger codes are
            // refused as bad data. A later ID record that does not match clears found again, so an
            // ID without data cannot claim another sector's bytes.
            if (p[0] == disk_record_id && end - p >= 5 && p[4] <= 6) {
                d.sector_size = 128 << p[4];
                found = p[1] == track && (p[2] & 1) == side && p[3] == sector;
                p += 5;
            } else if (p[0] == disk_record_data && end - p - 1 >= d.sector_size) {
                if (found)
                    bytes = p + 1;
                p += 1 + d.sector_size;
            } else {
                // With an unknown or cut record the start of the next one cannot be found, so the
                // search ends.
                d.last_error = "FDI Track data decoding error";
                return false;
            }
        }
        if (!bytes)
            return false;
    }
    // Swaps each byte pair into RAM word order: $12 $34 is stored as $34 $12. Sector sizes are
    // even, so i + 1 stays within the sector.
    for (std::int32_t i = 0; i < d.sector_size; i += 2) {
        d.sector_buffer[i] = bytes[i + 1];
        d.sector_buffer[i + 1] = bytes[i];
    }
    return true;
}

bool disk_write_sector(DiskImage& d, std::int32_t track, std::int32_t side, std::int32_t sector)
{
    if (!track_exists(d, track, side) || !d.write_back || d.layout != disk_layout_flat || !g_ram_base)
        return false;
    const std::int64_t offset = sector_offset(d, track, side, sector);
    if (offset < 0)
        return false;
    const auto from = static_cast<std::uint32_t>(g_fdc.dma_address);
    std::uint8_t* out = d.data.get() + offset;
    for (std::uint32_t i = 0; i < 512; ++i)
        out[i] = dma_byte(from + i);
    d.modified = true;
    return true;
}

void disk_write_track(DiskImage& d, std::int32_t track, std::int32_t side)
{
    if (!d.loaded || !d.write_back || d.layout != disk_layout_flat || !g_ram_base)
        return;
    if (track >= 0 && track <= 83 && side >= 0 && side <= 1) {
        const std::int32_t old_tracks = d.tracks, old_sides = d.sides, old_spt = d.sectors_per_track;
        d.tracks = std::max(d.tracks, track + 1);
        d.sides = std::max(d.sides, side + 1);
        const auto from = static_cast<std::uint32_t>(g_fdc.dma_address);
        for (std::uint32_t i = 0; i < disk_written_track_size; ++i)
            g_track_buffer[i] = dma_byte(from + i);
        // A track without sector IDs keeps the image's sectors per track.
        const std::int32_t highest = disk_parse_track(d, track, side, old_spt);
        const std::int32_t spt = highest > 0 ? highest : old_spt;
        const std::uint64_t size = static_cast<std::uint64_t>(spt) * static_cast<std::uint64_t>(d.sides) *
                                   static_cast<std::uint64_t>(d.tracks) * 512;
        if (size <= disk_image_capacity) {
            d.sectors_per_track = spt;
            d.data_size = static_cast<std::uint32_t>(size);
        } else {
            d.tracks = old_tracks; // the grown geometry would not fit the block
            d.sides = old_sides;
        }
    }
    d.modified = true;
}

bool disk_save(DiskImage& d)
{
    if (!d.write_back)
        return false;
    if (!d.modified)
        return true;
    if (!d.data || (d.format != disk_format_st && d.format != disk_format_msa)) {
        report_save_failure(d, "Its format cannot be written");
        return false;
    }
    // The image is written in full beside the original, which is replaced
    // only once every byte is safely out; a file the user made read-only
    // stays as it is.
    const std::string temp = std::string(d.path) + ".tmp";
    std::error_code ec;
    if (std::filesystem::exists(d.path, ec)) {
        std::FILE* original = std::fopen(d.path, "r+b");
        if (!original) {
            report_save_failure(d, system_reason());
            return false;
        }
        std::fclose(original);
    }
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        report_save_failure(d, system_reason());
        return false;
    }
    errno = 0;
    bool ok = write_image(d, file);
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    std::string reason = errno ? system_reason() : "The image could not be written whole";
    if (ok) {
        const auto perms = std::filesystem::status(d.path, ec).permissions();
        if (!ec)
            std::filesystem::permissions(temp, perms, ec);
        std::filesystem::rename(temp, d.path, ec);
        ok = !ec;
        if (ec)
            reason = ec.message();
    }
    if (!ok) {
        std::filesystem::remove(temp, ec);
        report_save_failure(d, reason);
        return false;
    }
    return true;
}
