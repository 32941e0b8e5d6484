// MSA images: a 10-byte header (big-endian words $0E0F, sectors per track,
// sides - 1, first track, last track), then every track in image order
// (track 0 side 0, track 0 side 1, track 1 side 0, ...), each behind a
// length word: a track whose length is the track's size is stored raw,
// any other is packed, $E5 value count standing for count copies of value.
#include "floppy/disk_formats.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t header_size = 10;
constexpr std::uint8_t run_mark = 0xE5;
// The longest run one mark can stand for, and the shortest worth one.
constexpr std::size_t longest_run = 0xFFFF;
constexpr std::size_t shortest_run = 5;

const char* const truncated = "ERROR: MSA image ends inside a track.";

std::uint32_t be16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0]) << 8 | p[1]; }

void put_be16(std::uint8_t* p, std::size_t value)
{
    p[0] = static_cast<std::uint8_t>(value >> 8);
    p[1] = static_cast<std::uint8_t>(value);
}

// Packs a track into out (room for length + 4 bytes); the packed length, or
// the track's own length when packing saves nothing (the track goes raw).
std::size_t pack_track(const std::uint8_t* track, std::size_t length, std::uint8_t* out)
{
    std::size_t o = 0;
    for (std::size_t i = 0; i < length && o < length;) {
        std::size_t run = 1;
        while (i + run < length && run < longest_run && track[i + run] == track[i])
            ++run;
        if (run >= shortest_run || track[i] == run_mark) {
            // A single $E5 is written as a run of one, so that it is never
            // taken for a mark.
            if (run < shortest_run)
                run = 1;
            out[o] = run_mark;
            out[o + 1] = track[i];
            put_be16(out + o + 2, run);
            o += 4;
        } else {
            out[o++] = track[i];
            run = 1;
        }
        i += run;
    }
    return std::min(o, length);
}

} // namespace

const char* disk_decode_msa(DiskImage& d)
{
    const std::uint64_t track_size = static_cast<std::uint64_t>(d.sectors_per_track) * 512;
    const std::uint64_t track_count = static_cast<std::uint64_t>(d.tracks) * static_cast<std::uint64_t>(d.sides);
    if (track_size == 0 || track_count == 0)
        return "ERROR: MSA image without sectors.";
    if (track_size > longest_run)
        return "ERROR: MSA track longer than 65,535 bytes.";
    if (track_size * track_count > disk_image_capacity)
        return "ERROR: MSA image larger than 1 MB.";
    std::unique_ptr<std::uint8_t[]> out = disk_new_block(disk_image_capacity);
    if (!out)
        return "ERROR: Not enough memory for the image.";

    const std::uint8_t* src = d.data.get();
    const std::size_t end = d.data_size;
    std::size_t pos = header_size;
    for (std::uint64_t t = 0; t < track_count; ++t) {
        std::uint8_t* dst = out.get() + t * track_size;
        if (end - pos < 2)
            return truncated;
        const std::uint32_t length = be16(src + pos);
        pos += 2;
        if (length == track_size) {
            if (end - pos < track_size)
                return truncated;
            std::memcpy(dst, src + pos, track_size);
            pos += track_size;
            continue;
        }
        // A packed track is decoded until the track is full; what a run
        // claims beyond it is dropped.
        for (std::size_t filled = 0; filled < track_size;) {
            if (pos >= end)
                return truncated;
            const std::uint8_t b = src[pos++];
            if (b != run_mark) {
                dst[filled++] = b;
                continue;
            }
            if (end - pos < 3)
                return truncated;
            const std::size_t n = std::min<std::size_t>(be16(src + pos + 1), track_size - filled);
            std::memset(dst + filled, src[pos], n);
            filled += n;
            pos += 3;
        }
    }
    d.data = std::move(out);
    d.data_size = static_cast<std::uint32_t>(track_size * track_count);
    d.layout = disk_layout_flat;
    return nullptr;
}

bool disk_write_msa(const DiskImage& d, std::FILE* file)
{
    const std::size_t track_size = static_cast<std::size_t>(d.sectors_per_track) * 512;
    const std::size_t track_count = static_cast<std::size_t>(d.tracks) * static_cast<std::size_t>(d.sides);
    if (track_size == 0 || track_size > longest_run || track_size * track_count > disk_image_capacity)
        return false;
    std::uint8_t header[header_size];
    put_be16(header, 0x0E0F);
    put_be16(header + 2, static_cast<std::size_t>(d.sectors_per_track));
    put_be16(header + 4, static_cast<std::size_t>(d.sides - 1));
    put_be16(header + 6, 0);
    put_be16(header + 8, static_cast<std::size_t>(d.tracks - 1));
    if (std::fwrite(header, 1, sizeof header, file) != sizeof header)
        return false;
    std::vector<std::uint8_t> packed(track_size + 4);
    for (std::size_t t = 0; t < track_count; ++t) {
        const std::uint8_t* track = d.data.get() + t * track_size;
        const std::size_t n = pack_track(track, track_size, packed.data());
        const std::uint8_t* body = n < track_size ? packed.data() : track;
        std::uint8_t length[2];
        put_be16(length, n);
        if (std::fwrite(length, 1, 2, file) != 2 || std::fwrite(body, 1, n, file) != n)
            return false;
    }
    return true;
}
