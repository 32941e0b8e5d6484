#include "test_memory.h"

#include <vector>

#include "cpu/cpu.h"

namespace {
// One host-order word per 68000 word, as the memory block holds RAM.
std::vector<std::uint16_t> g_test_ram(k_test_ram_size / 2);
} // namespace

// TEMPORARY stand-in for the CPU core's debugger peek, until the core with
// its bus and region lists is merged; it then gives way to a map of
// MemoryRegion records set into g_cpu_context.supervisor_map.
std::int32_t cpu_peek_word(std::uint32_t address)
{
    address &= 0xFFFFFF;
    if (address >= k_test_ram_size)
        return -1;
    return g_test_ram[address / 2];
}

void test_memory_reset()
{
    g_test_ram.assign(k_test_ram_size / 2, 0);
}

void test_memory_put(std::uint32_t address, const std::uint16_t* words, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        g_test_ram.at(address / 2 + i) = words[i];
}

void test_memory_put(std::uint32_t address, std::initializer_list<std::uint16_t> words)
{
    test_memory_put(address, words.begin(), words.size());
}

void test_memory_put_bytes(std::uint32_t address, const std::uint8_t* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; i += 2) {
        const std::uint16_t low = i + 1 < count ? bytes[i + 1] : 0;
        g_test_ram.at((address + i) / 2) = static_cast<std::uint16_t>(bytes[i] << 8 | low);
    }
}
