// Loading a TOS ROM image into the machine, and the RAM size setting.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/romlist.h"
#include "app/settings.h"
#include "app/shell_memory.h"
#include "cpu/cpu.h"
#include "machine/memory.h"
#include "tests/temp_path.h"

namespace {

namespace fs = std::filesystem;

class Shell : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell_allocate_memory());
        std::memset(g_memory_block->ram, 0, sizeof g_memory_block->ram);
        std::memset(g_memory_block->rom, 0x5A, sizeof g_memory_block->rom);
        std::memset(g_memory_block->cartridge, 0xFF, sizeof g_memory_block->cartridge);
        shell_build_memory_map();
        g_rom_loaded = 0;
        folder = korvo_temp_path("rom_test");
        fs::create_directories(folder);
    }

    void TearDown() override
    {
        fs::remove_all(folder);
        g_cpu_context = CpuContext{};
        shell_free_memory();
    }

    // A TOS image of `size` bytes: BRA.S, reset SSP and PC (by default the
    // first byte after the header), base at offset 8, then bytes that spell
    // their own offset.
    std::string image(const char* name, std::size_t size, std::uint32_t base, std::uint32_t pc = ~0u)
    {
        if (pc == ~0u)
            pc = base + 12;
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
        const std::uint8_t header[12] = {0x60, 0x2E, 0x00, 0x00, std::uint8_t(pc >> 24), std::uint8_t(pc >> 16),
                                         std::uint8_t(pc >> 8), std::uint8_t(pc), std::uint8_t(base >> 24),
                                         std::uint8_t(base >> 16), std::uint8_t(base >> 8), std::uint8_t(base)};
        std::memcpy(bytes.data(), header, std::min(size, sizeof header));
        const std::string path = (folder / name).string();
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        return path;
    }

    // Both bounds are inclusive: 0x40000 bytes at 0xE00000 give a high of 0xE3FFFF.
    struct RomBounds {
        std::uint32_t low, high;
    };
    // The ROM records of the fetch list and the three read lists, which move together.
    static std::vector<RomBounds> rom_bounds()
    {
        const MachineMemoryMap& m = g_machine_memory_map;
        // The user-mode list has its own index for the ROM record, so memory_map_rom must not be
        // used on it.
        return {{m.fetch_regions[memory_map_rom].low, m.fetch_regions[memory_map_rom].high},
                {m.read_byte_regions[memory_map_rom].low, m.read_byte_regions[memory_map_rom].high},
                {m.read_word_regions[memory_map_rom].low, m.read_word_regions[memory_map_rom].high},
                {m.user_read_word_regions[memory_map_user_rom].low, m.user_read_word_regions[memory_map_user_rom].high}};
    }

    fs::path folder;
};

TEST_F(Shell, ATosImageIsPlacedAtTheBaseItsHeaderGives)
{
    ASSERT_TRUE(romlist_load_tos(image("tos.img", 0x40000, 0xE00000, 0xE00030).c_str()));
    EXPECT_EQ(g_rom_loaded, 1);
    for (const RomBounds& b : rom_bounds()) {
        EXPECT_EQ(b.low, 0xE00000u);
        EXPECT_EQ(b.high, 0xE3FFFFu);
    }
    // The offset is added to a 68000 address to reach host memory, so 0xE00000 must land exactly
    // on g_rom_base.
    EXPECT_EQ(g_machine_memory_map.fetch_regions[memory_map_rom].host_offset,
              static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(g_rom_base) - 0xE00000));
    EXPECT_EQ(g_memory_block->rom[0], 0x602E) << "swapped into host word order";
    // Word 6 holds bytes 12 and 13, the first ones after the header: 0x57 and 0x5E, hence 0x575E.
    EXPECT_EQ(g_memory_block->rom[6], (((12 * 7 + 3) & 0xFF) << 8) | ((13 * 7 + 3) & 0xFF));
    EXPECT_EQ(std::memcmp(g_ram_base, g_rom_base, 8), 0) << "the reset vectors are copied to address 0";

    EXPECT_EQ(cpu_peek_word(0xE00000), 0x602E);
    EXPECT_EQ(cpu_peek_word(0xFC0000), 0xFFFF) << "the old ROM range holds no ROM: a read there is a bus error";
    EXPECT_EQ(cpu_reset(), 0);
    // The expected value is the long word at offset 4 of the image, the reset PC.
    EXPECT_EQ(g_cpu_context.pc, 0xE00030u) << "a reset starts in the new ROM";
}

TEST_F(Shell, AnImageLongerThanTheRomAreaFillsItAndNoMore)
{
    // 300 KB is 0x4B000 bytes but the area holds 0x40000, so the range ends at 0xE3FFFF and not at
    // 0xE4AFFF.
    ASSERT_TRUE(romlist_load_tos(image("big.img", 300 * 1024, 0xE00000).c_str()));
    EXPECT_EQ(rom_bounds()[0].high, 0xE3FFFFu);
    EXPECT_EQ(g_memory_block->cartridge[0], 0xFFFF);
}

TEST_F(Shell, AnOddLastByteFillsOnlyTheUpperHalfOfItsWordAndTheRestOfTheAreaReadsAllOnes)
{
    ASSERT_TRUE(romlist_load_tos(image("odd.img", 13, 0xE00000).c_str()));
    // Byte 12 is the last of 13 and goes into the high half, which gives 0x57FF.
    EXPECT_EQ(g_memory_block->rom[6], ((12 * 7 + 3) << 8 & 0xFF00) | 0xFF);
    EXPECT_EQ(g_memory_block->rom[7], 0xFFFF);
    EXPECT_EQ(g_memory_block->rom[0x1FFFF], 0xFFFF);
    // The range ends at the last byte of the file, 0xE00000 + 13 - 1, and is not rounded up to a
    // whole word.
    EXPECT_EQ(rom_bounds()[0].high, 0xE0000Cu);
}

TEST_F(Shell, AnImageThatCannotBePlacedChangesNothing)
{
    ASSERT_TRUE(romlist_load_tos(image("good.img", 0x30000, 0xFC0000).c_str()));
    const std::vector<std::uint16_t> rom_before(std::begin(g_memory_block->rom), std::end(g_memory_block->rom));
    const std::vector<RomBounds> bounds_before = rom_bounds();
    struct Case {
        const char* behaviour;
        std::size_t size;
        std::uint32_t base;
        std::uint32_t pc = ~0u;
    };
    const Case cases[] = {
        {"a file shorter than its header", 11, 0xE00000},
        {"an odd base", 0x1000, 0xE00001},
        {"a base beyond 24 bits", 0x1000, 0x01000000},
        {"an image running past $FFFFFF", 0x40000, 0xFE0000},
        {"an image over RAM", 0x20000, 0x3F0000},
        {"an image over the cartridge", 0x20000, 0xF90000},
        {"an image over the I/O area", 0x40000, 0xFC0000},
        {"a reset PC below the image", 0x1000, 0xE00000, 0xDFFFFE},
        {"a reset PC one past the image", 0x1000, 0xE00000, 0xE01000},
        {"a reset PC past a 3 KB image cut from a longer one", 0xC00, 0xE00000, 0xE00C30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        g_rom_loaded = 1;
        EXPECT_FALSE(romlist_load_tos(image("bad.img", c.size, c.base, c.pc).c_str()));
        EXPECT_EQ(g_rom_loaded, 0);
        EXPECT_TRUE(std::equal(rom_before.begin(), rom_before.end(), g_memory_block->rom));
        for (std::size_t i = 0; i < bounds_before.size(); ++i) {
            EXPECT_EQ(rom_bounds()[i].low, bounds_before[i].low);
            EXPECT_EQ(rom_bounds()[i].high, bounds_before[i].high);
        }
    }
    EXPECT_FALSE(romlist_load_tos((folder / "missing.img").string().c_str())) << "a missing file";
    EXPECT_FALSE(romlist_load_tos(folder.string().c_str())) << "a folder";
    EXPECT_EQ(rom_bounds()[0].low, 0xFC0000u);
}

TEST_F(Shell, ARefusedImageSaysWhy)
{
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {image("short.img", 11, 0xE00000), "is not a TOS image (shorter than its header)"},
        {image("pc.img", 0x1000, 0xE00000, 0xFC0030), "is not a TOS image (its reset PC lies outside the image)"},
        {folder.string(), "is a folder, not a TOS image file"},
        {(folder / "missing.img").string(), "cannot be read"},
        {image("good.img", 0x1000, 0xE00000, 0xE00FFE), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const char* reason = romlist_check_tos(c.path.c_str());
        EXPECT_EQ(reason ? reason : "", c.error);
        EXPECT_EQ(romlist_tos_error(c.path.c_str()), c.error.empty() ? "" : "ERROR: " + c.path + " " + c.error + ".");
    }
}

TEST_F(Shell, AnImagePathTooLongToKeepIsRefusedNotCut)
{
    // The ROM's path goes into snapshots: cut, it would name another file.
    const std::size_t folder_part = (folder / "").string().size();
    const std::string fits = image((std::string(259 - folder_part - 4, 'r') + ".img").c_str(), 0x100, 0xFC0000);
    const std::string too_long = image((std::string(260 - folder_part - 4, 'r') + ".img").c_str(), 0x100, 0xFC0000);
    ASSERT_EQ(fits.size(), 259u);
    EXPECT_TRUE(romlist_load_tos(fits.c_str()));
    EXPECT_EQ(std::string(g_rom_path), fits);
    EXPECT_EQ(romlist_check_tos(too_long.c_str()), std::string("has a path longer than 259 characters"));
    EXPECT_FALSE(romlist_load_tos(too_long.c_str()));
    EXPECT_EQ(g_rom_loaded, 0);
}

TEST_F(Shell, TheFreeTosImageBootsFromItsOwnBase)
{
    const char* path = KORVO_ETOS_ROM;
    if (!fs::exists(path))
        GTEST_SKIP() << "no test ROM at " << path;
    ASSERT_TRUE(romlist_load_tos(path));
    EXPECT_EQ(rom_bounds()[0].low, 0xE00000u);
    EXPECT_EQ(rom_bounds()[0].high, 0xE3FFFFu);
    ASSERT_EQ(cpu_reset(), 0);
    // Only the range is checked, because the exact reset PC depends on the image file used.
    EXPECT_GE(g_cpu_context.pc, 0xE00000u);
    EXPECT_LE(g_cpu_context.pc, 0xE3FFFFu);
}

TEST_F(Shell, TheRamSizeCodeSetsTheReadableRam)
{
    struct Case {
        std::int32_t code;
        std::uint32_t size;
    };
    // Codes 2 and 3 both give 2 MB of readable RAM.
    const Case cases[] = {{0, 0x80000}, {1, 0x100000}, {2, 0x200000}, {3, 0x200000}};
    const MachineMemoryMap& m = g_machine_memory_map;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        EXPECT_TRUE(settings_apply_ram_size(c.code));
        EXPECT_EQ(g_ram_size, c.size);
        for (const std::uint32_t high : {m.fetch_regions[memory_map_ram].high, m.read_byte_regions[memory_map_ram].high,
                                         m.read_word_regions[memory_map_ram].high,
                                         m.user_read_word_regions[memory_map_user_ram].high})
            EXPECT_EQ(high, c.size - 1);
        EXPECT_EQ(m.write_word_regions[1].high, 0x3FFFFFu) << "writes keep the whole 4 MB";
    }
    for (const std::int32_t code : {4, -1, 6}) {
        SCOPED_TRACE(testing::Message() << "code " << code << ", which no RAM size has");
        EXPECT_FALSE(settings_apply_ram_size(code));
        // The last accepted code was 3, so a refused one must leave its 2 MB in place, in the size
        // and in the map alike.
        EXPECT_EQ(g_ram_size, 0x200000u);
        EXPECT_EQ(m.fetch_regions[memory_map_ram].high, 0x1FFFFFu);
    }
}

} // namespace
