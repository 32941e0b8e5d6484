// libFuzzer target over the disk image loaders. The first byte of an input
// picks the format it is dressed as (its own bytes, or an MSA, FDI or DIM
// header laid over them), so that random inputs reach every decoder. A
// loaded image has every sector of its geometry read, a sector and a track
// written, and is ejected, which writes a changed ST or MSA image back.
#include "floppy/disk.h"
#include "floppy/fdc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// What the disk image reaches of its neighbours: the DMA address, the RAM
// and the floppy status line.
Fdc g_fdc{};
std::uint8_t* g_ram_base = nullptr;
void machine_notice(std::int32_t, const char*) {}

namespace {

constexpr std::size_t k_ram_size = 0x400000;

std::vector<std::uint8_t> dress(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> b(data + (size ? 1 : 0), data + size);
    const unsigned kind = size ? data[0] % 4 : 0;
    if (kind != 0 && b.size() < 512)
        b.resize(512);
    switch (kind) {
    case 1: // MSA: a geometry of at most 84 tracks, 2 sides, 11 sectors
        b[0] = 0x0E, b[1] = 0x0F, b[2] = 0, b[3] %= 12, b[4] = 0, b[5] &= 1, b[6] = b[7] = 0, b[8] = 0, b[9] %= 84;
        break;
    case 2: // FDI
        std::memcpy(b.data(), "Formatted Disk Image file", 25);
        break;
    case 3: // DIM
        b[0] = b[1] = 0x42, b[10] = b[11] = 0, b[12] %= 85, b[13] = 0, b[8] %= 12, b[9] = 0, b[14] %= 3, b[15] = 0;
        break;
    default:
        break;
    }
    return b;
}

void exercise(DiskImage& d)
{
    const int tracks = std::min(d.tracks, 200), sides = std::min(d.sides, 3);
    const int sectors = d.layout == disk_layout_flat ? d.sectors_per_track + 1 : 20;
    for (int t = -1; t <= tracks; ++t)
        for (int h = 0; h <= sides; ++h) {
            for (int s = 0; s <= sectors; ++s)
                disk_read_sector(d, t, h, s);
            disk_read_sector(d, t, h, 255);
        }
    g_fdc.dma_address = 0x3FFF00; // the write runs over the end of RAM
    disk_write_sector(d, 0, 0, 1);
    g_fdc.dma_address = 0x1000;
    disk_write_track(d, 1, 1);
    disk_write_track(d, 83, 1);
    disk_read_sector(d, 83, 1, 11);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static std::vector<std::uint8_t> ram(k_ram_size);
    g_ram_base = ram.data();
    const std::vector<std::uint8_t> file = dress(data, size);
    // The written track comes from the input too: its ID and data marks.
    for (std::size_t i = 0; i < disk_written_track_size; ++i)
        ram[(0x1000 + i) ^ 1] = i < file.size() ? file[i] : 0;

    const char* path = "fuzz_input.img";
    std::FILE* f = std::fopen(path, "wb");
    if (!f)
        std::abort();
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    DiskImageInfo info;
    disk_probe(path, &info);
    if (disk_insert(g_drive_a, path)) {
        exercise(g_drive_a);
        disk_eject(g_drive_a);
        // What was written back loads again.
        if (disk_insert(g_drive_a, path))
            exercise(g_drive_a);
        g_drive_a.modified = false;
        disk_eject(g_drive_a);
    } else if (g_drive_a.loaded || g_drive_a.data || !g_drive_a.last_error) {
        std::abort(); // a failed load leaves the drive empty with its reason
    }
    return 0;
}
