#include "test_memory.h"

#include <cstring>

#include "app/settings.h"
#include "app/shell_memory.h"
#include "machine/memory.h"

// The machine's own memory block and region lists, with 1 MB of RAM, so the
// disassembler reads through cpu_peek_word exactly as the debugger does.
void test_memory_reset()
{
    if (!g_memory_block) {
        if (!shell_allocate_memory())
            return;
        shell_build_memory_map();
    }
    settings_apply_ram_size(1); // 1 MB: $100000 and above read all ones
    std::memset(g_memory_block->ram, 0, sizeof g_memory_block->ram);
}

void test_memory_put(std::uint32_t address, const std::uint16_t* words, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        g_memory_block->ram[(address & 0xFFFFF) / 2 + i] = words[i];
}

void test_memory_put(std::uint32_t address, std::initializer_list<std::uint16_t> words)
{
    test_memory_put(address, words.begin(), words.size());
}

void test_memory_put_bytes(std::uint32_t address, const std::uint8_t* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; i += 2) {
        const std::uint16_t low = i + 1 < count ? bytes[i + 1] : 0;
        g_memory_block->ram[((address & 0xFFFFF) + i) / 2] = static_cast<std::uint16_t>(bytes[i] << 8 | low);
    }
}
