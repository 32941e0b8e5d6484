/*
 * Two separate jobs share this code: placing a TOS image in the emulated machine, and keeping a
 * list of image files with one active choice per group. Loading reads the file into a buffer,
 * tests its header with placement_fault, and only then writes the ROM area, the memory map and the
 * first RAM bytes. The check functions run the same test without touching the machine. The list
 * works on its own: it stores paths and headers and hands out ids, and toggling an entry loads
 * nothing.
 */
#include "app/romlist.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <list>
#include <string>
#include <system_error>
#include <vector>

#include "machine/memory.h"

std::uint8_t g_rom_loaded = 0;
// Written only by a successful load, so after a refused one it still names the earlier image while
// g_rom_loaded is 0.
char g_rom_path[260] = "";

namespace {

// Both ranges include their last address, so ranges that merely share one byte overlap.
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
    // The buffer's size is also the read limit: a longer file is cut here without an error, a
    // shorter one shrinks the buffer to the bytes read.
    image.resize(memory_rom_size);
    const std::size_t size = std::fread(image.data(), 1, image.size(), file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    image.resize(failed ? 0 : size);
    return image;
}

std::uint32_t big_endian_long(const std::vector<std::uint8_t>& image, std::size_t at)
{
    return static_cast<std::uint32_t>(image[at]) << 24 | static_cast<std::uint32_t>(image[at + 1]) << 16 |
           static_cast<std::uint32_t>(image[at + 2]) << 8 | image[at + 3];
}

std::uint32_t image_base(const std::vector<std::uint8_t>& image)
{
    // The 0 for a short image is no real base; placement_fault tests the size before it looks at
    // the base.
    return image.size() >= 12 ? big_endian_long(image, 8) : 0;
}

// A path that g_rom_path cannot hold whole: kept cut, it would name another
// file (a snapshot stores it).
bool too_long_to_keep(const char* path) { return !path || std::strlen(path) >= sizeof g_rom_path; }

// Why an image cannot be placed at its base; none when it can.
const char* placement_fault(const std::vector<std::uint8_t>& image, std::uint32_t base)
{
    // Comes first because the header reads and the size - 1 below need these bytes to exist.
    if (image.size() < 12)
        return "is not a TOS image (shorter than its header)";
    if (base & 1)
        return "is not a TOS image (its base address is odd)";
    // 64 bits keep the sum from wrapping: a base of $FFFFFFF0 with 256 KB gives $10003FFEF, which
    // is refused, where 32 bits would wrap to $3FFEF.
    const std::uint64_t first = base;
    const std::uint64_t last = first + image.size() - 1;
    if (last > 0xFFFFFF || overlaps(first, last, 0x000000, 0x3FFFFF) || overlaps(first, last, 0xFA0000, 0xFBFFFF) ||
        overlaps(first, last, 0xFF8000, 0xFFFFFF))
        return "is not a TOS image (its base address puts it outside the ROM area)";
    // The 68000 starts at the reset PC: outside the image as loaded it
    // would crash at once, and again after every reset.
    const std::uint32_t pc = big_endian_long(image, 4) & 0xFFFFFF;
    if (pc < first || pc > last)
        return "is not a TOS image (its reset PC lies outside the image)";
    return nullptr;
}

} // namespace

const char* romlist_check_tos(const char* path)
{
    if (too_long_to_keep(path))
        return "has a path longer than 259 characters";
    std::error_code ec;
    // With the error code a failed lookup gives false instead of throwing, so a missing file goes
    // on to the open test below.
    if (std::filesystem::is_directory(std::filesystem::path(path), ec))
        return "is a folder, not a TOS image file";
    // read_image returns an empty image for a file it cannot open, which placement_fault would
    // report as too short; opening it here first gives the fitting reason.
    if (std::FILE* file = std::fopen(path, "rb"))
        std::fclose(file);
    else
        return "cannot be read";
    const std::vector<std::uint8_t> image = read_image(path);
    return placement_fault(image, image_base(image));
}

std::string romlist_tos_error(const char* path)
{
    const char* reason = romlist_check_tos(path);
    return reason ? std::string("ERROR: ") + path + " " + reason + "." : std::string();
}

bool romlist_load_tos(const char* path)
{
    // A path too long becomes an empty image, so it is refused by the same size test as a short
    // file.
    const std::vector<std::uint8_t> image = too_long_to_keep(path) ? std::vector<std::uint8_t>() : read_image(path);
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
        // The bytes $60 $2E land as $2E, $60, which a little-endian host reads as the word $602E.
        g_rom_base[i + 1] = image[i];
        if (i + 1 < size)
            g_rom_base[i] = image[i + 1];
    }

    MachineMemoryMap& m = g_machine_memory_map;
    const std::uint32_t last = base + static_cast<std::uint32_t>(size) - 1;
    // The third value is the distance from a 68000 address to its host byte: added to base it
    // gives g_rom_base. It is computed on integers, since such a pointer would lie outside the
    // array.
    m.fetch_regions[memory_map_rom] = {
        base, last, static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(g_rom_base) - base)};
    // Only the bounds move in these lists; whatever else the entries hold stays as it was.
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

namespace {

struct RomListEntry {
    std::int32_t active;
    std::int32_t id;
    std::int32_t kind;
    char path[256];
    std::uint8_t header[64];
};

// The list lives for the whole program and frees its entries at the end.
struct RomList {
    std::int32_t next_id = 0;
    std::list<RomListEntry> entries; // the newest first
};

RomList g_rom_list;

// The pointer stays good while other entries come and go, as list nodes do not move; it ends with
// its own entry.
RomListEntry* entry(std::int32_t id)
{
    for (RomListEntry& e : g_rom_list.entries)
        if (e.id == id)
            return &e;
    return nullptr;
}

// Compares the spelling only, folding A to Z: two different spellings of one file's path count as
// two files. The final test is true only if both strings ended together.
bool same_path(const char* a, const char* b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (; *a && *b; ++a, ++b)
        if (lower(*a) != lower(*b))
            return false;
    return *a == *b;
}

std::int32_t kind_of(const std::uint8_t* header)
{
    struct Signature {
        std::uint8_t bytes[4];
        std::size_t length;
        std::int32_t kind;
    };
    static const Signature signatures[] = {
        {{0x60, 0x2E}, 2, rom_tos},
        {{0x60, 0x1E}, 2, rom_tos},
        {{0xFA, 0x52, 0x23, 0x5F}, 4, rom_diagnostic_cartridge},
        {{0xAB, 0xCD, 0xEF, 0x42}, 4, rom_application_cartridge},
    };
    for (const Signature& s : signatures)
        if (std::memcmp(header, s.bytes, s.length) == 0)
            return s.kind;
    return -1;
}

bool is_cartridge(std::int32_t kind) { return kind == rom_diagnostic_cartridge || kind == rom_application_cartridge; }

} // namespace

// An id is used up only when every test has passed, so refused files leave no gaps in the
// numbering.
std::int32_t romlist_add(const char* path)
{
    RomListEntry added = {};
    if (!path || std::strlen(path) >= sizeof added.path)
        return -1;
    for (const RomListEntry& e : g_rom_list.entries)
        if (same_path(e.path, path))
            return -1;
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return -1;
    const std::size_t got = std::fread(added.header, 1, sizeof added.header, file);
    std::fclose(file);
    // Two bytes are enough for a TOS signature, so even a tiny file can be listed; an empty one
    // leaves only zeros, matches no signature and is refused.
    std::fill(added.header + got, std::end(added.header), std::uint8_t{0});
    added.kind = kind_of(added.header);
    if (added.kind < 0)
        return -1;
    std::strcpy(added.path, path);
    added.id = g_rom_list.next_id++;
    g_rom_list.entries.push_front(added);
    return added.id;
}

void romlist_remove(std::int32_t id)
{
    g_rom_list.entries.remove_if([id](const RomListEntry& e) { return e.id == id; });
}

// As numbering restarts, an id kept from before the call may later name a different entry.
void romlist_clear()
{
    g_rom_list.entries.clear();
    g_rom_list.next_id = 0;
}

const std::uint8_t* romlist_header(std::int32_t id)
{
    const RomListEntry* e = entry(id);
    return e ? e->header : nullptr;
}

std::int32_t romlist_kind(std::int32_t id)
{
    const RomListEntry* e = entry(id);
    return e ? e->kind : -1;
}

std::int32_t romlist_count() { return static_cast<std::int32_t>(g_rom_list.entries.size()); }

std::int32_t romlist_id_at(std::int32_t i)
{
    if (i < 0 || i >= romlist_count())
        return -1;
    return std::next(g_rom_list.entries.begin(), i)->id;
}

const char* romlist_path(std::int32_t id)
{
    const RomListEntry* e = entry(id);
    return e ? e->path : nullptr;
}

std::int32_t romlist_is_active(std::int32_t id)
{
    const RomListEntry* e = entry(id);
    return e ? e->active : 0;
}

// Both cartridge kinds form one group: switching on an application cartridge switches off a
// diagnostic one, while the active TOS ROM is untouched. An id of -1, as a refused add returns,
// finds no entry and changes nothing.
void romlist_toggle(std::int32_t id)
{
    RomListEntry* chosen = entry(id);
    if (!chosen)
        return;
    const bool cartridge = is_cartridge(chosen->kind);
    // Worked out before the loop, which clears the chosen entry too; read afterwards, an active
    // cartridge would look inactive and be switched on again.
    const std::int32_t now_active = cartridge ? !chosen->active : 1;
    for (RomListEntry& e : g_rom_list.entries)
        if (is_cartridge(e.kind) == cartridge)
            e.active = 0;
    chosen->active = now_active;
}

std::int32_t romlist_find_active(std::int32_t which)
{
    for (const RomListEntry& e : g_rom_list.entries)
        if (e.active && (which == 0 ? e.kind == rom_tos : is_cartridge(e.kind)))
            return e.id;
    return -1;
}
