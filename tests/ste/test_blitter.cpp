// The STE's blitter as the 68000 drives it: transfers programmed by a test
// ROM and started by the BUSY bit, each held against a model of the copy
// written here as a truth table over every bit, with the cycles it holds
// the 68000; and the plain ST's bus errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/settings.h"
#include "m68k/blit.h"
#include "machine/blitter.h"
#include "machine/sched.h"
#include "tests/machine/rom_run.h"
#include "tests/ste/ste_fixture.h"

namespace {

const std::span<const std::uint8_t> k_rom(k_m68k_blit, k_m68k_blit_size);
const std::uint32_t k_start = rom_long(k_rom, 1);
const std::uint32_t k_go = rom_long(k_rom, 3);
const std::uint32_t k_done = rom_long(k_rom, 4);
const std::uint32_t k_probe = rom_long(k_rom, 5);
const std::uint32_t k_probed = rom_long(k_rom, 6);
constexpr std::uint32_t k_params = 0x700;
constexpr std::uint32_t k_bus_errors = 0x800;

struct BlitCase {
    std::string behaviour;
    std::uint8_t op;
    std::int16_t sx, sy, dx, dy;
    std::uint32_t source, destination;
    std::uint16_t x_count, y_count; // 0 means 65,536
};

using Ram = std::vector<std::uint16_t>; // the 4 MB RAM area, word by word

Ram ram_now() { return Ram(g_memory_block->ram, g_memory_block->ram + memory_ram_size / 2); }

// The logic operation as the table of its sixteen results: bit n of OP is
// the result for the source bit S and destination bit D with n = (NOT S) * 2
// + (NOT D).
std::uint16_t logic(std::uint8_t op, std::uint16_t s, std::uint16_t d)
{
    std::uint16_t r = 0;
    for (int bit = 0; bit < 16; ++bit) {
        const int n = (((s >> bit) & 1) ? 0 : 2) + (((d >> bit) & 1) ? 0 : 1);
        r = static_cast<std::uint16_t>(r | ((op >> n) & 1) << bit);
    }
    return r;
}

// 4 cycles for each word written, and 4 for each operand the result
// depends on; OP 5 gives the destination back unchanged and costs the write
// alone.
std::int64_t cycles_per_word(std::uint8_t op)
{
    const auto b = [op](int n) { return (op >> n) & 1; };
    const bool uses_s = b(0) != b(2) || b(1) != b(3);
    const bool uses_d = op != 5 && (b(0) != b(1) || b(2) != b(3));
    return 4 + (uses_s ? 4 : 0) + (uses_d ? 4 : 0);
}

struct Outcome {
    Ram ram;
    std::uint32_t source, destination;
    std::int64_t cycles;
};

// Word k of line j lies at start + j * (a line's advance) + k * X increment,
// the line's advance being (words - 1) X increments and one Y increment.
Outcome model(const BlitCase& c, Ram ram)
{
    auto read = [&](std::uint32_t a) -> std::uint16_t {
        a &= 0xFFFFFE;
        return a < g_ram_size ? ram[a / 2] : 0xFFFF;
    };
    auto write = [&](std::uint32_t a, std::uint16_t v) {
        a &= 0xFFFFFE;
        if (a >= 8 && a < memory_ram_size)
            ram[a / 2] = v;
    };
    const std::uint32_t w = c.x_count ? c.x_count : 0x10000;
    const std::uint32_t h = c.y_count ? c.y_count : 0x10000;
    const auto even = [](std::int16_t v) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(v) & ~1); };
    const std::uint32_t s_line = (w - 1) * even(c.sx) + even(c.sy);
    const std::uint32_t d_line = (w - 1) * even(c.dx) + even(c.dy);
    const std::uint32_t s0 = c.source & 0xFFFFFE, d0 = c.destination & 0xFFFFFE;
    for (std::uint32_t j = 0; j < h; ++j)
        for (std::uint32_t k = 0; k < w; ++k) {
            const std::uint32_t sa = s0 + j * s_line + k * even(c.sx);
            const std::uint32_t da = d0 + j * d_line + k * even(c.dx);
            write(da, logic(c.op, read(sa), read(da)));
        }
    const std::int64_t cycles = 8 + static_cast<std::int64_t>(w) * h * cycles_per_word(c.op);
    return {std::move(ram), s0 + h * s_line, d0 + h * d_line, std::min<std::int64_t>(cycles, frame_cycles)};
}

std::uint32_t reg_long(unsigned offset)
{
    std::uint32_t v = 0;
    for (unsigned i = 0; i < 4; ++i)
        v = v << 8 | g_blitter_regs[offset + i];
    return v;
}

std::uint16_t reg_word(unsigned offset) { return static_cast<std::uint16_t>(g_blitter_regs[offset] << 8 | g_blitter_regs[offset + 1]); }

// The block the ROM copies into $FF8A20-$FF8A3A, then $FF8A3C. The end
// masks, HOP and HOG are set to what would change the result were they
// emulated; byte $24 and $32 of the addresses carry bits that are ignored.
void program(const BlitCase& c)
{
    const std::uint16_t words[14] = {
        static_cast<std::uint16_t>(c.sx), static_cast<std::uint16_t>(c.sy),
        static_cast<std::uint16_t>(0xAB00 | (c.source >> 16 & 0xFF)), static_cast<std::uint16_t>(c.source),
        0x00FF, 0x0F0F, 0xF000,
        static_cast<std::uint16_t>(c.dx), static_cast<std::uint16_t>(c.dy),
        static_cast<std::uint16_t>(0xCD00 | (c.destination >> 16 & 0xFF)), static_cast<std::uint16_t>(c.destination),
        c.x_count, c.y_count,
        static_cast<std::uint16_t>(0x0100 | c.op), // HOP 1: halftone only
    };
    for (int i = 0; i < 14; ++i)
        poke_word(k_params + 2 * i, words[i]);
    poke_byte(k_params + 28, 0xC0); // BUSY and HOG
}

// Source and destination areas of a case hold words that differ everywhere.
void scramble(std::uint32_t seed)
{
    std::uint32_t x = seed * 2654435761u + 1;
    for (std::uint32_t a = 0x10000; a < 0x60000; a += 2) {
        x = x * 1664525u + 1013904223u;
        poke_word(a, static_cast<std::uint16_t>(x >> 16));
    }
    for (std::uint32_t a = 0x3FFF00; a < memory_ram_size; a += 2)
        poke_word(a, static_cast<std::uint16_t>(a * 7));
}

const char* const k_op_names[16] = {
    "0 (all zeros)",  "1 (S AND D)",        "2 (S AND NOT D)",     "3 (S)",
    "4 (NOT S AND D)", "5 (D)",             "6 (S XOR D)",         "7 (S OR D)",
    "8 (NOT S AND NOT D)", "9 (NOT S XOR D)", "10 (NOT D)",        "11 (S OR NOT D)",
    "12 (NOT S)",     "13 (NOT S OR D)",    "14 (NOT S OR NOT D)", "15 (all ones)",
};

std::vector<BlitCase> transfers()
{
    std::vector<BlitCase> cases;
    for (std::uint8_t op = 0; op < 16; ++op)
        cases.push_back({std::string("logic operation ") + k_op_names[op] + " over three lines of five words", op, 2,
                         6, 2, 2, 0x20000, 0x30000, 5, 3});
    const std::vector<BlitCase> more = {
        {"a copy of two lines of four words ends both addresses 16 bytes on", 3, 2, 2, 2, 2, 0x20000, 0x30000, 4, 2},
        {"a source X increment of -2 walks the source downwards", 3, -2, -2, 2, 2, 0x20100, 0x30000, 6, 3},
        {"negative destination increments fill the lines upwards", 6, 2, 2, -2, -20, 0x20000, 0x30400, 4, 4},
        {"odd increments and an odd address move by the even amount below", 3, 3, 7, 5, 3, 0x20001, 0x30000, 4, 3},
        {"with an X count of 1 only the Y increments move the addresses", 7, 0x100, 4, 0x200, 6, 0x20000, 0x30000, 1, 7},
        {"an odd Y count of five lines", 9, 2, 10, 2, 4, 0x20000, 0x30000, 3, 5},
        {"a copy onto itself one word lower runs word by word", 3, 2, 2, 2, 2, 0x30002, 0x30000, 8, 2},
        {"a Y count of 0 runs 65,536 lines and holds the 68000 one frame", 7, 2, 2, 2, 0, 0x20000, 0x30000, 1, 0},
        {"an X count of 0 moves 65,536 words", 15, 2, 2, 2, 2, 0x20000, 0x40000, 0, 1},
        {"a transfer aimed at the reset vectors leaves them untouched", 15, 2, 2, 2, 2, 0x20000, 0x0, 8, 1},
        {"a transfer running past the RAM area leaves the ROM untouched", 15, 2, 2, 2, 2, 0x20000, 0x3FFFF8, 8, 1},
        {"a source running past the RAM size reads all ones", 3, 2, 2, 2, 2, 0xFFFF8, 0x30000, 8, 1},
        {"a destination beyond the RAM size reads all ones and is written", 6, 2, 2, 2, 2, 0x20000, 0x200000, 4, 2},
        {"a destination at the top of the address space writes neither the chips nor the vectors", 15, 2, 2, 2, 2,
         0x20000, 0xFFFFF8, 8, 1},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    return cases;
}

class Blitter : public ::testing::Test {
protected:
    RomRun run_{k_rom, RomRun::Options{1}};
};

TEST_F(Blitter, EachTransferMovesWhatTheCopyModelMovesAndChargesItsCycles)
{
    std::uint32_t seed = 0;
    for (const BlitCase& c : transfers()) {
        SCOPED_TRACE(c.behaviour);
        scramble(++seed);
        program(c);
        g_cpu_context.odometer = 0;
        ASSERT_NO_FATAL_FAILURE(step_to(k_start, k_go));
        const Outcome expected = model(c, ram_now());
        const std::vector<std::uint8_t> rom(g_rom_base, g_rom_base + memory_rom_size);

        const std::int32_t before = g_cpu_context.odometer;
        ASSERT_EQ(cpu_execute(4), cpu_exit_budget_used);
        EXPECT_EQ(g_cpu_context.pc, k_done);
        EXPECT_EQ(g_cpu_context.odometer - before - 12, expected.cycles)
            << "the transfer's cycles beyond the 12 of MOVE.B (A0),(A1)";

        const Ram ram = ram_now();
        const auto [mine, theirs] = std::mismatch(ram.begin(), ram.end(), expected.ram.begin());
        EXPECT_TRUE(mine == ram.end()) << "first difference at $" << std::hex << 2 * (mine - ram.begin()) << ": $"
                                       << *mine << " where the model has $" << *theirs;
        EXPECT_TRUE(std::equal(rom.begin(), rom.end(), g_rom_base)) << "the ROM area";
        EXPECT_EQ(reg_long(0x24), expected.source);
        EXPECT_EQ(reg_long(0x32), expected.destination);
        EXPECT_EQ(reg_word(0x36), c.x_count) << "the X count stays";
        EXPECT_EQ(reg_word(0x38), c.y_count) << "the Y count stays";
        EXPECT_EQ(g_blitter_regs[0x3C], 0x40) << "BUSY drops, HOG stays";
    }
}

// The probe reads a byte and a word of the page and writes a byte (BUSY) and
// a word, with the registers holding a fill that BUSY would start.
TEST(BlitterPage, APlainStTakesABusErrorAtEveryAccessAndNothingChanges)
{
    struct Case {
        const char* behaviour;
        std::int32_t machine;
        std::uint32_t bus_errors;
        bool filled;
    };
    const Case cases[] = {
        {"a plain ST", 0, 4, false},
        {"an STE", 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        RomRun run(k_rom, RomRun::Options{c.machine});
        for (unsigned i = 0x20; i < 0x3D; ++i)
            g_blitter_regs[i] = 0;
        g_blitter_regs[0x27] = 0x00; // source $020000
        g_blitter_regs[0x25] = 0x02;
        g_blitter_regs[0x33] = 0x03; // destination $030000
        g_blitter_regs[0x2F] = g_blitter_regs[0x31] = 2;
        g_blitter_regs[0x37] = 4;
        g_blitter_regs[0x39] = 1;
        g_blitter_regs[0x3B] = 15;
        const IoShadowPage page = g_blitter_regs;
        ASSERT_NO_FATAL_FAILURE(step_to(k_probe, k_probed));
        EXPECT_EQ(RomRun::long_at(k_bus_errors), c.bus_errors);
        EXPECT_EQ(RomRun::word(0x30000) == 0xFFFF, c.filled) << "the fill that BUSY starts";
        if (!c.filled) {
            EXPECT_EQ(g_blitter_regs, page) << "the page is as it was";
        }
    }
}

} // namespace
