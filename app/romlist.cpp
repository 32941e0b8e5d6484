#include "app/romlist.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "cpu/memory.h"

std::uint8_t g_rom_loaded = 0;
char g_rom_path[260] = "";

namespace {

bool overlaps(std::uint64_t first, std::uint64_t last, std::uint64_t low, std::uint64_t high)
{
    return first <= high && last >= low;
}

// The whole image, at most the ROM area's size; empty when it cannot be read.
std::vector<std::uint8_t> read_image(const char* path)
{
    std::vector<std::uint8_t> image;
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return image;
    image.resize(memory_rom_size);
    const std::size_t size = std::fread(image.data(), 1, image.size(), file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    image.resize(failed ? 0 : size);
    return image;
}

std::uint32_t image_base(const std::vector<std::uint8_t>& image)
{
    return image.size() >= 12 ? static_cast<std::uint32_t>(image[8]) << 24 | static_cast<std::uint32_t>(image[9]) << 16 |
                                    static_cast<std::uint32_t>(image[10]) << 8 | image[11]
                              : 0;
}

// Why an image cannot be placed at its base; none when it can.
const char* placement_fault(const std::vector<std::uint8_t>& image, std::uint32_t base)
{
    if (image.size() < 12)
        return "is not a TOS image (shorter than its header)";
    if (base & 1)
        return "is not a TOS image (its base address is odd)";
    const std::uint64_t first = base;
    const std::uint64_t last = first + image.size() - 1;
    if (last > 0xFFFFFF || overlaps(first, last, 0x000000, 0x3FFFFF) || overlaps(first, last, 0xFA0000, 0xFBFFFF) ||
        overlaps(first, last, 0xFF8000, 0xFFFFFF))
        return "is not a TOS image (its base address puts it outside the ROM area)";
    return nullptr;
}

} // namespace

const char* romlist_check_tos(const char* path)
{
    if (std::FILE* file = std::fopen(path, "rb"))
        std::fclose(file);
    else
        return "cannot be read";
    const std::vector<std::uint8_t> image = read_image(path);
    return placement_fault(image, image_base(image));
}

bool romlist_load_tos(const char* path)
{
    const std::vector<std::uint8_t> image = read_image(path);
    const std::uint32_t base = image_base(image);
    if (placement_fault(image, base)) {
        g_rom_loaded = 0;
        return false;
    }

    // Swapped word by word: the first byte of each pair is the higher-order
    // byte of its 68000 word. An odd last byte fills only its word's upper half.
    // The area beyond a short image reads all ones.
    const std::size_t size = image.size();
    std::memset(g_rom_base, 0xFF, memory_rom_size);
    for (std::size_t i = 0; i < size; i += 2) {
        g_rom_base[i + 1] = image[i];
        if (i + 1 < size)
            g_rom_base[i] = image[i + 1];
    }

    MachineMemoryMap& m = g_machine_memory_map;
    const std::uint32_t last = base + static_cast<std::uint32_t>(size) - 1;
    m.fetch_regions[memory_map_rom] = {
        base, last, static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(g_rom_base) - base)};
    for (MemoryRegion* rom : {&m.read_byte_regions[memory_map_rom], &m.read_word_regions[memory_map_rom],
                              &m.user_read_word_regions[memory_map_user_rom]}) {
        rom->low = base;
        rom->high = last;
    }

    // The reset stack pointer and PC, where a reset reads them.
    std::memcpy(g_ram_base, g_rom_base, 8);
    std::snprintf(g_rom_path, sizeof g_rom_path, "%s", path);
    g_rom_loaded = 1;
    return true;
}

// Until the ROM list exists it is empty.
std::int32_t romlist_find_active(std::int32_t) { return -1; }
const char* romlist_path(std::int32_t) { return ""; }
