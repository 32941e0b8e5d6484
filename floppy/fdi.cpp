// FDI images: a 512-byte header whose track descriptors (track type, data
// size in 256-byte units) start at offset 152, in the order cylinder 0
// head 0, cylinder 0 head 1, cylinder 1 head 0, ...; the tracks' data
// follows the header one after the other. Type 3 and 4 tracks are 9 or 10
// plain sectors of 512 bytes; a type $E2 track is a stream of MFM commands
// that describe its ID fields and sectors. Each track becomes a list of ID
// and data records.
#include "floppy/disk_formats.h"

#include <cstring>

namespace {

constexpr std::size_t descriptors_at = 152;
constexpr std::size_t track_data_at = 512;
// Larger sectors would not fit the sector buffer.
constexpr std::uint8_t largest_size_code = 6;

const char* const end_not_found = "ERROR: End track command (FF) not found in FDI file";
const char* const record_error = "FDI Track data decoding error";
const char* const too_large = "ERROR: Sector larger than 8 KB in FDI file !";

// Appends the records of one track to the output block, which holds twice
// the file's size.
class RecordWriter {
public:
    RecordWriter(std::uint8_t* block, std::size_t capacity) : block_(block), capacity_(capacity) {}

    std::size_t position() const { return at_; }
    std::uint8_t* here() const { return block_ + at_; }

    // An ID record; the data records after it carry its sector's size.
    const char* id(std::uint8_t track, std::uint8_t side, std::uint8_t sector, std::uint8_t size_code)
    {
        if (size_code > largest_size_code)
            return too_large;
        const std::uint8_t record[5] = {disk_record_id, track, side, sector, size_code};
        if (!put(record, sizeof record))
            return "ERROR: FDI file decodes to more records than expected.";
        sector_size_ = std::size_t{128} << size_code;
        return nullptr;
    }

    // A data record must follow an ID record of its size, or the track's
    // records could not be walked.
    const char* data(const std::uint8_t* bytes, std::size_t n)
    {
        if (n != sector_size_)
            return record_error;
        if (!put(&disk_record_data, 1) || !put(bytes, n))
            return "ERROR: FDI file decodes to more records than expected.";
        return nullptr;
    }

    void start_track() { sector_size_ = 0; }

private:
    bool put(const std::uint8_t* bytes, std::size_t n)
    {
        if (capacity_ - at_ < n)
            return false;
        std::memcpy(block_ + at_, bytes, n);
        at_ += n;
        return true;
    }

    std::uint8_t* block_;
    std::size_t capacity_;
    std::size_t at_ = 0;
    std::size_t sector_size_ = 0; // of the track's last ID record; 0 before the first
};

std::uint32_t be16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0]) << 8 | p[1]; }

// A type 3 or 4 track: plain 512-byte sectors numbered from 1.
const char* plain_track(RecordWriter& out, const std::uint8_t* p, std::size_t size, int sectors,
                        std::uint8_t cylinder, std::uint8_t head)
{
    if (size < static_cast<std::size_t>(sectors) * 512)
        return "ERROR: FDI track shorter than its sectors.";
    for (int k = 1; k <= sectors; ++k, p += 512) {
        if (const char* e = out.id(cylinder, head, static_cast<std::uint8_t>(k), 2))
            return e;
        if (const char* e = out.data(p, 512))
            return e;
    }
    return nullptr;
}

// A type $E2 track: MFM commands up to the end command $FF. A command's
// operands are a few fixed bytes, then the bytes that they count (track
// data to pass over, or a sector's data), all inside the track's data.
const char* mfm_track(RecordWriter& out, const std::uint8_t* p, std::size_t size, std::uint8_t cylinder,
                      std::uint8_t head)
{
    const std::uint8_t* const end = p + size;
    if (size == 0 || *p++ != 0)
        return "Only MFM Track encoding supported.";
    const std::size_t first = out.position();
    while (p < end) {
        const std::uint8_t command = *p++;
        std::size_t fixed = 0;   // operand bytes of fixed size
        std::size_t counted = 0; // the bytes they count
        std::size_t crc = 0;
        bool id = false, sector = false;
        switch (command) {
        case 0x08:
        case 0x09: fixed = 2; break;                   // two bytes of track data
        case 0x0A:
        case 0x0C: fixed = 2; break;                   // n bits of track data
        case 0x13:
        case 0x14: fixed = 4, id = true; break;        // ID field
        case 0x15:
        case 0x16: fixed = 1, id = true; break;        // ID field of this track, 512 bytes
        case 0x19: counted = 512, sector = true; break; // 512 bytes of sector data
        case 0x1B: crc = 2; [[fallthrough]];           // with its two CRC bytes
        case 0x1A: fixed = 1, sector = true; break;    // sector data of a given size
        case 0x1C: fixed = 4, id = sector = true; break; // ID field and its sector data
        case 0x1D: fixed = 1, counted = 512, id = sector = true; break;
        case 0x0B:
        case 0x0D: return "ERROR: Unsupported command byte in FDI file !";
        case 0x17:
        case 0x18: return "CRC error in sector !";
        case 0xFF: return out.position() == first ? end_not_found : nullptr;
        default:
            if (command >= 0x20)
                return "ERROR: Unknown command byte in FDI file !";
            continue; // $00-$07, $0E-$12, $1E, $1F: nothing to read
        }
        if (static_cast<std::size_t>(end - p) < fixed)
            return end_not_found;
        if (command == 0x0A || command == 0x0C)
            counted = (be16(p) + 7) / 8;
        if (command == 0x1A || command == 0x1B || command == 0x1C) {
            const std::uint8_t code = p[fixed - 1];
            if (code > largest_size_code)
                return too_large;
            counted = std::size_t{128} << code;
        }
        if (static_cast<std::size_t>(end - p) - fixed < counted + crc)
            return end_not_found;
        const char* e = nullptr;
        if (id)
            e = fixed == 4 ? out.id(p[0], p[1], p[2], p[3]) : out.id(cylinder, head, p[0], 2);
        if (!e && sector)
            e = out.data(p + fixed, counted);
        if (e)
            return e;
        p += fixed + counted + crc;
    }
    return end_not_found;
}

} // namespace

const char* disk_decode_fdi(DiskImage& d)
{
    const std::size_t file_size = d.data_size;
    const std::uint8_t* file = d.data.get();
    if (file_size < track_data_at)
        return "ERROR: FDI header incomplete.";
    if (d.sides < 1)
        return "ERROR: FDI image without sides.";
    const std::uint64_t track_count = static_cast<std::uint64_t>(d.tracks) * static_cast<std::uint64_t>(d.sides);
    if (track_count > disk_track_table_size)
        return "ERROR: FDI image of more than 180 tracks.";
    const std::size_t capacity = 2 * file_size;
    std::unique_ptr<std::uint8_t[]> block = disk_new_block(capacity);
    if (!block)
        return "ERROR: Not enough memory for the image.";

    TrackEntry table[disk_track_table_size] = {};
    RecordWriter out(block.get(), capacity);
    std::size_t track_at = track_data_at;
    for (std::uint64_t k = 0; k < track_count; ++k) {
        const std::uint8_t* descriptor = file + descriptors_at + 2 * k;
        const std::uint8_t type = descriptor[0];
        const std::size_t size = std::size_t{descriptor[1]} * 256;
        if (track_at > file_size || file_size - track_at < size)
            return "ERROR: FDI track data beyond the end of the file.";
        const auto cylinder = static_cast<std::uint8_t>(k / static_cast<std::uint64_t>(d.sides));
        const auto head = static_cast<std::uint8_t>(k % static_cast<std::uint64_t>(d.sides));
        const std::uint8_t* data = file + track_at;
        TrackEntry& entry = table[k];
        entry.start = out.here();
        const std::size_t first = out.position();
        out.start_track();
        const char* e = nullptr;
        if (type == 3 || type == 4)
            e = plain_track(out, data, size, type == 3 ? 9 : 10, cylinder, head);
        else if (type == 0xE2)
            e = mfm_track(out, data, size, cylinder, head);
        else
            e = "Unsupported FDI Track type.";
        if (e)
            return e;
        entry.size = static_cast<std::int32_t>(out.position() - first);
        track_at += size;
    }
    std::memcpy(d.track_table, table, sizeof table);
    d.data = std::move(block);
    d.layout = disk_layout_records;
    return nullptr;
}
