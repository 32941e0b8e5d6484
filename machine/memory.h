// The emulated memory and the region lists that every map points into.
#pragma once

#include <cstdint>

#include "cpu/cpu.h"

// One host block, allocated once at start-up. Every 16-bit word of emulated
// memory is one host word in host byte order at its even address: the byte
// at 68000 address a lies at host offset a ^ 1 of its area. ROM and cartridge
// images are swapped word by word as they are loaded.
struct MemoryBlock {
    std::uint16_t ram[0x200000];      // 4 MB: $000000 up to the RAM size
    std::uint16_t rom[0x20000];       // 256 KB: the TOS image at its header's base
    std::uint16_t cartridge[0x10000]; // 128 KB: $FA0000-$FBFFFF
    // Extension words and latched words read past the end of the last area
    // stay inside the allocation and find 0xFFFF (a line-F word).
    std::uint16_t guard[16];
};

inline constexpr std::uint32_t memory_block_size = 0x460000; // the three areas
inline constexpr std::uint32_t memory_ram_size = 0x400000;
inline constexpr std::uint32_t memory_rom_size = 0x40000;
inline constexpr std::uint32_t memory_cartridge_size = 0x20000;

extern MemoryBlock* g_memory_block;
extern std::uint8_t* g_ram_base;
extern std::uint8_t* g_rom_base;
extern std::uint8_t* g_cartridge_base;

// The six lists that start-up builds once; the maps of g_cpu_context point
// into them, and the few bounds that move are rewritten in place.
struct MachineMemoryMap {
    FetchRegion fetch_regions[4];               // RAM, ROM, cartridge, end
    MemoryRegion read_byte_regions[6];          // RAM, ROM, cartridge, I/O, bus error, end
    MemoryRegion read_word_regions[6];          // supervisor: the same five
    MemoryRegion user_read_word_regions[7];     // $0-$F bus error, RAM, ROM, cartridge, I/O, bus error, end
    MemoryRegion write_byte_regions[4];         // screen window, RAM from 8, I/O, end
    MemoryRegion write_word_regions[4];
};

extern MachineMemoryMap g_machine_memory_map;

// Record positions within the lists.
inline constexpr int memory_map_ram = 0;       // fetch, read byte, read word
inline constexpr int memory_map_rom = 1;
inline constexpr int memory_map_user_ram = 1;  // user read word
inline constexpr int memory_map_user_rom = 2;
inline constexpr int memory_map_screen = 0;    // write lists

// The RAM size in bytes, and the sizes of the "RAMSize" codes 0-3.
extern std::uint32_t g_ram_size;
extern const std::uint32_t g_ram_sizes[4];

// An end record, which no 24-bit address matches.
inline constexpr std::uint32_t memory_region_end = 0xFFFFFFFF;

// Moves the 64 KB screen window of both write lists to start at the video
// address (AND $3FFFFF). The window never covers the reset vectors at
// $000000-$000007 nor addresses from $400000: its bounds are clamped to
// [max(v, 8), min(v + $FFFF, $3FFFFF)].
void bus_move_screen_window(std::uint32_t video_address);
