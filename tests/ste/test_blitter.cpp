// The STE's blitter as the 68000 drives it: transfers programmed by a test
// ROM and started by the BUSY bit, each held against a model of the chip
// written here from its documented workings (the two-word source buffer,
// the skew, FXSR and NFSR, HOP and the halftone RAM picked by the line
// number or by SMUDGE, the truth table of OP, the three end masks), with
// the registers it leaves and the cycles it holds the 68000; Atari's
// restart loop; and the plain ST's bus errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
const std::uint32_t k_restart = rom_long(k_rom, 7);
const std::uint32_t k_restarted = rom_long(k_rom, 8);
constexpr std::uint32_t k_params = 0x700;
constexpr std::uint32_t k_bus_errors = 0x800;

// $FF8A3D and $FF8A3C.
constexpr std::uint8_t fxsr = 0x80, nfsr = 0x40, smudge = 0x20, hog = 0x40;

using Halftone = std::array<std::uint16_t, 16>;

// Sixteen words that differ in every bit position.
constexpr Halftone k_halftone = {0x8001, 0x4C02, 0x2A04, 0x1908, 0x0F10, 0xF020, 0x7340, 0x3580,
                                 0x9A11, 0x56E2, 0xC3B4, 0x6D78, 0xB6C6, 0x5BAD, 0xEE5B, 0x0000};
constexpr Halftone k_solid = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                              0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

// What the source buffer holds from the transfer before.
constexpr std::uint32_t k_buffer_before = 0xC3A55A3C;

struct BlitCase {
    std::string behaviour;
    std::uint8_t op;
    std::uint8_t hop;
    std::int16_t sx, sy, dx, dy;
    std::uint32_t source, destination;
    std::uint16_t x_count, y_count; // an X count of 0 means 65,536
    std::uint8_t skew = 0;          // $FF8A3D
    std::uint8_t control = 0;       // $FF8A3C less BUSY: HOG, SMUDGE, the line number
    std::array<std::uint16_t, 3> masks = {0xFFFF, 0xFFFF, 0xFFFF};
    Halftone halftone = k_halftone;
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

// Whether the result depends on S, and on D (OP 5 gives D back unchanged
// and needs no read of it).
bool uses_source(std::uint8_t op)
{
    const auto b = [op](int n) { return (op >> n) & 1; };
    return b(0) != b(2) || b(1) != b(3);
}
bool uses_destination(std::uint8_t op)
{
    const auto b = [op](int n) { return (op >> n) & 1; };
    return op != 5 && (b(0) != b(1) || b(2) != b(3));
}

struct Outcome {
    Ram ram;
    std::uint32_t source, destination;
    std::uint8_t line_number;
    std::uint32_t buffer;
    std::int64_t cycles;
};

// The chip, line by line. The source words enter a two-word buffer, one
// per read: on the right while the source X increment is positive or 0,
// on the left while it is negative, so that the buffer holds them in their
// order in memory. A line reads one source word per destination word, one
// more first with FXSR, one fewer at its end with NFSR, whose skipped read
// leaves nothing new in the buffer; the X increment follows every read and
// the Y increment takes the place of the line's last one. Each destination
// word takes the buffer's 16 bits `skew` places from the right; HOP passes
// on all ones, the halftone word, that source word, or both ANDed; the
// halftone word is the line number's (which counts on by one a line, down
// when the destination's Y increment is negative), or with SMUDGE the one
// that the source word's low four bits name. End mask 1 guards the line's
// first word, end mask 3 its last, end mask 2 the others. No source is read
// when the result does not need it. The chip charges 8 cycles and 4 for
// every word read or written.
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
    const auto even = [](std::int16_t v) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(v) & ~1); };
    const std::uint32_t w = c.x_count ? c.x_count : 0x10000;
    const std::uint32_t h = c.y_count;
    const bool with_fxsr = (c.skew & fxsr) != 0, with_nfsr = (c.skew & nfsr) != 0;
    const unsigned skew = c.skew & 15;
    const bool backwards = c.sx < 0;
    const bool smudged = (c.control & smudge) != 0;
    const bool source_read = uses_source(c.op) && (c.hop >= 2 || (c.hop == 1 && smudged));
    const std::uint32_t reads = source_read ? w + with_fxsr - with_nfsr : 0;

    std::uint32_t s = c.source & 0xFFFFFE, d = c.destination & 0xFFFFFE;
    unsigned line_number = c.control & 15;
    // The word of the buffer that the next read pushes out of the other half.
    std::uint16_t held = static_cast<std::uint16_t>(backwards ? k_buffer_before >> 16 : k_buffer_before);
    std::uint32_t buffer = k_buffer_before;
    std::int64_t accesses = 0;
    const std::uint32_t lines = std::min<std::uint64_t>(h, (blitter_word_limit + w - 1) / w);
    for (std::uint32_t j = 0; j < h; ++j) {
        if (j >= lines) { // the lines the emulator passes over
            if (source_read)
                s += (reads - 1) * even(c.sx) + even(c.sy);
            d += (w - 1) * even(c.dx) + even(c.dy);
            line_number = (line_number + (c.dy < 0 ? 15 : 1)) & 15;
            continue;
        }
        std::vector<std::uint16_t> entered = {held};
        for (std::uint32_t k = 0; k < reads; ++k)
            entered.push_back(read(s + k * even(c.sx)));
        if (source_read && with_nfsr)
            entered.push_back(0);
        for (std::uint32_t i = 0; i < w; ++i) {
            std::uint16_t skewed = 0;
            if (source_read) {
                const std::uint32_t older = entered[i + with_fxsr], newer = entered[i + with_fxsr + 1];
                buffer = backwards ? newer << 16 | older : older << 16 | newer;
                skewed = static_cast<std::uint16_t>(buffer >> skew);
            }
            const std::uint16_t halftone = c.halftone[smudged ? skewed & 15 : line_number];
            const std::uint16_t source = c.hop == 0   ? 0xFFFF
                                         : c.hop == 1 ? halftone
                                         : c.hop == 2 ? skewed
                                                      : static_cast<std::uint16_t>(skewed & halftone);
            const std::uint32_t a = d + i * even(c.dx);
            const std::uint16_t mask = i == 0 ? c.masks[0] : i + 1 == w ? c.masks[2] : c.masks[1];
            const std::uint16_t old = read(a);
            write(a, static_cast<std::uint16_t>((logic(c.op, source, old) & mask) | (old & ~mask)));
            accesses += 1 + (uses_destination(c.op) || mask != 0xFFFF);
        }
        accesses += reads;
        if (source_read) {
            held = entered.back();
            s += (reads - 1) * even(c.sx) + even(c.sy);
        }
        d += (w - 1) * even(c.dx) + even(c.dy);
        line_number = (line_number + (c.dy < 0 ? 15 : 1)) & 15;
    }
    const std::int64_t per_line = lines ? accesses / lines : 0;
    const std::int64_t cycles = h ? 8 + 4 * per_line * h : 0;
    return {std::move(ram), s & 0xFFFFFE, d & 0xFFFFFE, static_cast<std::uint8_t>(line_number), buffer,
            std::min<std::int64_t>(cycles, frame_cycles)};
}

std::uint32_t reg_long(unsigned offset)
{
    std::uint32_t v = 0;
    for (unsigned i = 0; i < 4; ++i)
        v = v << 8 | g_blitter.regs[offset + i];
    return v;
}

std::uint16_t reg_word(unsigned offset)
{
    return static_cast<std::uint16_t>(g_blitter.regs[offset] << 8 | g_blitter.regs[offset + 1]);
}

// The block the ROM copies into $FF8A00-$FF8A3A, then $FF8A3D and $FF8A3C.
// Byte $24 and $32 of the addresses carry bits that are ignored.
void program(const BlitCase& c)
{
    for (int i = 0; i < 16; ++i)
        poke_word(k_params + 2 * i, c.halftone[i]);
    const std::uint16_t words[14] = {
        static_cast<std::uint16_t>(c.sx), static_cast<std::uint16_t>(c.sy),
        static_cast<std::uint16_t>(0xAB00 | (c.source >> 16 & 0xFF)), static_cast<std::uint16_t>(c.source),
        c.masks[0], c.masks[1], c.masks[2],
        static_cast<std::uint16_t>(c.dx), static_cast<std::uint16_t>(c.dy),
        static_cast<std::uint16_t>(0xCD00 | (c.destination >> 16 & 0xFF)), static_cast<std::uint16_t>(c.destination),
        c.x_count, c.y_count,
        static_cast<std::uint16_t>(c.hop << 8 | c.op),
    };
    for (int i = 0; i < 14; ++i)
        poke_word(k_params + 32 + 2 * i, words[i]);
    poke_byte(k_params + 0x3C, static_cast<std::uint8_t>(0x80 | c.control));
    poke_byte(k_params + 0x3D, c.skew);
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

constexpr std::array<std::uint16_t, 3> k_masks = {0x00FF, 0x0F0F, 0xF000};

std::vector<BlitCase> transfers()
{
    std::vector<BlitCase> cases;
    for (std::uint8_t op = 0; op < 16; ++op)
        cases.push_back({std::string("logic operation ") + k_op_names[op] + " over three lines of five words", op, 2,
                         2, 6, 2, 2, 0x20000, 0x30000, 5, 3});
    const std::vector<BlitCase> more = {
        {"a copy of two lines of four words ends both addresses 16 bytes on", 3, 2, 2, 2, 2, 2, 0x20000, 0x30000, 4, 2},
        {"HOP 0 gives the operation all ones", 6, 0, 2, 2, 2, 2, 0x20000, 0x30000, 4, 3},
        {"HOP 1 takes the halftone word of the line number, counting up a line at a time and round", 3, 1, 2, 2, 2,
         2, 0x20000, 0x30000, 3, 20, 0, 13},
        {"a destination walking up counts the line number down", 6, 1, 2, 2, 2, -14, 0x20000, 0x30400, 4, 18, 0, 2},
        {"HOP 3 takes the source AND the halftone word", 7, 3, 2, 2, 2, 2, 0x20000, 0x30000, 6, 4, 0, 5},
        {"HOP 1 with OP 3 and a solid halftone draws a solid line", 3, 1, 2, 2, 2, 2, 0x20000, 0x30000, 40, 1, 0, 0,
         {0xFFFF, 0xFFFF, 0xFFFF}, k_solid},
        {"end mask 1 guards the first word of each line, 2 the middle ones, 3 the last", 3, 2, 2, 2, 2, 2, 0x20000,
         0x30000, 5, 3, 0, 0, k_masks},
        {"a line of two words takes end masks 1 and 3", 6, 2, 2, 2, 2, 2, 0x20000, 0x30000, 2, 3, 0, 0, k_masks},
        {"a line of one word takes end mask 1 alone", 15, 2, 2, 2, 2, 8, 0x20000, 0x30000, 1, 4, 0, 0, k_masks},
        {"the masks make the operations that need no destination read it", 0, 2, 2, 2, 2, 2, 0x20000, 0x30000, 3, 2,
         0, 0, k_masks},
        {"a skew of 4 shifts the source right, the word before filling in", 3, 2, 2, 2, 2, 2, 0x20000, 0x30000, 6, 3,
         4},
        {"FXSR reads a word more before each line", 3, 2, 2, 2, 2, 2, 0x20000, 0x30000, 6, 3, fxsr | 4},
        {"NFSR leaves out each line's last read", 3, 2, 2, 0, 2, 2, 0x20000, 0x30000, 6, 3, nfsr | 12, 0, k_masks},
        {"FXSR and NFSR together read one word per destination word", 6, 2, 2, 4, 2, 2, 0x20000, 0x30000, 5, 3,
         fxsr | nfsr | 7},
        {"a one-word line with FXSR and NFSR reads its extra word alone", 3, 2, 2, 8, 2, 2, 0x20000, 0x30000, 1, 4,
         fxsr | nfsr | 9},
        {"a skewed source walking down fills in from the word on its right", 3, 2, -2, -2, -2, -2, 0x20400, 0x30400,
         6, 3, fxsr | 5},
        {"a skewed source walking down without FXSR", 6, 2, -2, -10, -2, 30, 0x20400, 0x30000, 4, 3, 11, 0, k_masks},
        {"SMUDGE picks the halftone word by the skewed source's low four bits", 3, 1, 2, 2, 2, 2, 0x20000, 0x30000,
         7, 3, 3, smudge | 6},
        {"SMUDGE with HOP 3 ANDs the source with the word it picks", 3, 3, 2, 2, 2, 2, 0x20000, 0x30000, 7, 3,
         fxsr | 2, smudge},
        {"HOG changes nothing", 9, 2, 2, 2, 2, 2, 0x20000, 0x30000, 4, 2, 0, hog},
        {"a source X increment of -2 walks the source downwards", 3, 2, -2, -2, 2, 2, 0x20100, 0x30000, 6, 3},
        {"negative destination increments fill the lines upwards", 6, 2, 2, 2, -2, -20, 0x20000, 0x30400, 4, 4},
        {"odd increments and an odd address move by the even amount below", 3, 2, 3, 7, 5, 3, 0x20001, 0x30000, 4, 3},
        {"with an X count of 1 only the Y increments move the addresses", 7, 2, 0x100, 4, 0x200, 6, 0x20000, 0x30000,
         1, 7},
        {"an odd Y count of five lines", 9, 2, 2, 10, 2, 4, 0x20000, 0x30000, 3, 5},
        {"a copy onto itself one word lower runs word by word", 3, 2, 2, 2, 2, 2, 0x30002, 0x30000, 8, 2},
        {"a Y count of 0 moves nothing and costs nothing", 15, 2, 2, 2, 2, 2, 0x20000, 0x30000, 8, 0},
        {"65,535 lines hold the 68000 one frame", 7, 2, 2, 2, 2, 0, 0x20000, 0x30000, 1, 0xFFFF},
        {"an X count of 0 moves 65,536 words", 15, 2, 2, 2, 2, 2, 0x20000, 0x40000, 0, 1},
        {"65,536 by 65,535 words end as the whole transfer would, after the lines the host works through", 6, 2, 2, 2,
         0, -0x7FFE, 0x20000, 0x3F0000, 0, 0xFFFF},
        {"a transfer aimed at the reset vectors leaves them untouched", 15, 2, 2, 2, 2, 2, 0x20000, 0x0, 8, 1},
        {"a transfer running past the RAM area leaves the ROM untouched", 15, 2, 2, 2, 2, 2, 0x20000, 0x3FFFF8, 8, 1},
        {"a source running past the RAM size reads all ones", 3, 2, 2, 2, 2, 2, 0xFFFF8, 0x30000, 8, 1},
        {"a destination beyond the RAM size reads all ones and is written", 6, 2, 2, 2, 2, 2, 0x20000, 0x200000, 4, 2},
        {"a destination at the top of the address space writes neither the chips nor the vectors", 15, 2, 2, 2, 2, 2,
         0x20000, 0xFFFFF8, 8, 1},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    return cases;
}

class Blitter : public ::testing::Test {
protected:
    RomRun run_{k_rom, RomRun::Options{1}};
};

TEST_F(Blitter, EachTransferMovesWhatTheChipModelMovesAndChargesItsCycles)
{
    std::uint32_t seed = 0;
    for (const BlitCase& c : transfers()) {
        SCOPED_TRACE(c.behaviour);
        scramble(++seed);
        program(c);
        g_cpu_context.odometer = 0;
        ASSERT_NO_FATAL_FAILURE(step_to(k_start, k_go));
        g_blitter.source_buffer = k_buffer_before;
        const Outcome expected = model(c, ram_now());
        const std::vector<std::uint8_t> rom(g_rom_base, g_rom_base + memory_rom_size);

        const std::int32_t before = g_cpu_context.odometer;
        ASSERT_EQ(cpu_execute(4), cpu_exit_budget_used);
        EXPECT_EQ(g_cpu_context.pc, k_done);
        EXPECT_EQ(g_cpu_context.odometer - before - 12, expected.cycles)
            << "the transfer's cycles beyond the 12 of MOVE.B (A2),(A3)";

        const Ram ram = ram_now();
        const auto [mine, theirs] = std::mismatch(ram.begin(), ram.end(), expected.ram.begin());
        EXPECT_TRUE(mine == ram.end()) << "first difference at $" << std::hex << 2 * (mine - ram.begin()) << ": $"
                                       << *mine << " where the model has $" << *theirs;
        EXPECT_TRUE(std::equal(rom.begin(), rom.end(), g_rom_base)) << "the ROM area";
        if (c.y_count == 0) { // no transfer: the registers stay as written
            EXPECT_EQ(reg_long(0x24), 0xAB000000 | c.source);
            EXPECT_EQ(reg_long(0x32), 0xCD000000 | c.destination);
        } else {
            EXPECT_EQ(reg_long(0x24), expected.source);
            EXPECT_EQ(reg_long(0x32), expected.destination);
        }
        EXPECT_EQ(reg_word(0x36), c.x_count) << "the X count is reloaded at every line's end";
        EXPECT_EQ(reg_word(0x38), 0) << "the Y count has counted down";
        EXPECT_EQ(g_blitter.regs[0x3C], (c.control & 0xF0) | expected.line_number) << "BUSY drops";
        EXPECT_EQ(g_blitter.regs[0x3D], c.skew);
        EXPECT_EQ(g_blitter.source_buffer, expected.buffer) << "the buffer keeps its last words";
    }
}

// Atari's loop sets BUSY again while it reads back set; with the whole
// transfer done inside the first write, its one pass through the loop
// starts nothing: an XOR over the destination is applied once.
TEST_F(Blitter, TheRestartLoopMovesTheWordsOnce)
{
    const BlitCase c{"XOR", 6, 2, 2, 2, 2, 2, 0x20000, 0x30000, 16, 8};
    scramble(99);
    program(c);
    ASSERT_NO_FATAL_FAILURE(step_to(k_start, k_go));
    g_blitter.source_buffer = k_buffer_before;
    const Outcome once = model(c, ram_now());
    ASSERT_NO_FATAL_FAILURE(step_to(k_restart, k_restarted));
    EXPECT_TRUE(ram_now() == once.ram);
    EXPECT_EQ(g_blitter.regs[0x3C], 8) << "BUSY reads clear, the line number eight lines on";
    EXPECT_EQ(reg_long(0x32), once.destination) << "the destination stands where the one transfer left it";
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
        for (unsigned i = 0x20; i < 0x3E; ++i)
            g_blitter.regs[i] = 0;
        g_blitter.regs[0x27] = 0x00; // source $020000
        g_blitter.regs[0x25] = 0x02;
        g_blitter.regs[0x33] = 0x03; // destination $030000
        g_blitter.regs[0x2F] = g_blitter.regs[0x31] = 2;
        g_blitter.regs[0x28] = g_blitter.regs[0x29] = g_blitter.regs[0x2A] = g_blitter.regs[0x2B] = 0xFF;
        g_blitter.regs[0x2C] = g_blitter.regs[0x2D] = 0xFF;
        g_blitter.regs[0x37] = 4;
        g_blitter.regs[0x39] = 1;
        g_blitter.regs[0x3B] = 15;
        const IoShadowPage page = g_blitter.regs;
        ASSERT_NO_FATAL_FAILURE(step_to(k_probe, k_probed));
        EXPECT_EQ(RomRun::long_at(k_bus_errors), c.bus_errors);
        EXPECT_EQ(RomRun::word(0x30000) == 0xFFFF, c.filled) << "the fill that BUSY starts";
        if (!c.filled) {
            EXPECT_EQ(g_blitter.regs, page) << "the page is as it was";
        }
    }
}

} // namespace
