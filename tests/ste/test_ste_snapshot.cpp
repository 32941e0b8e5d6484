// The STE's chips in snapshots: an STE playing looped stereo DMA sound at
// its Microwire volumes, after a blitter transfer, is saved and loaded
// without change and goes on sounding as it did; a "DAC!" chunk with values
// the machine cannot have comes back within bounds; a "BLT!" chunk with
// BUSY set starts nothing until the next register write.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "machine/blitter.h"
#include "media/snapshot.h"
#include "tests/media/snapshot_files.h"
#include "tests/ste/ste_machine.h"

namespace {

// 2000 bytes are 1000 stereo pairs. At 320 cycles a pair they last 320,000 cycles, about two
// frames of 160,256, so every run of three frames or more passes the loop's end.
constexpr std::uint32_t k_buffer = 0x10000, k_buffer_bytes = 2000;

// The blitter's registers written as words (the end masks letting every
// bit through), then BUSY.
Writes blit_writes(std::uint32_t source, std::uint32_t destination, std::uint16_t words, std::uint16_t lines,
                   std::uint8_t op)
{
    Writes w;
    const std::uint16_t regs[][2] = {
        {0x20, 2}, {0x22, 2}, {0x24, static_cast<std::uint16_t>(source >> 16)}, {0x26, static_cast<std::uint16_t>(source)},
        {0x28, 0xFFFF}, {0x2A, 0xFFFF}, {0x2C, 0xFFFF}, {0x2E, 2}, {0x30, 2},
        {0x32, static_cast<std::uint16_t>(destination >> 16)},
        {0x34, static_cast<std::uint16_t>(destination)}, {0x36, words}, {0x38, lines}, {0x3A, op},
    };
    // Each offset is added to the blitter's base, so {0x36, 16} becomes a word write of 16 to
    // 0xFF8A36. The word at 0x3A carries op in its low byte, register 0x3B, and leaves 0x3A at 0.
    for (const auto& r : regs)
        w.push_back({0xFF8A00u | r[0], 2, r[1]});
    // BUSY goes last because it starts the transfer, which needs the addresses, counts and masks
    // already in place.
    w.push_back({0xFF8A3C, 1, 0x80});
    return w;
}

class SteSnapshot : public ::testing::Test, protected SnapshotFolder {
protected:
    void SetUp() override
    {
        // A fixed seed gives the same noise on every run. The byte comes from bits 16 to 23, since
        // the lowest bits of such a generator repeat after a short cycle.
        std::uint32_t x = 12345;
        for (std::uint32_t a = k_buffer; a < k_buffer + k_buffer_bytes; ++a) {
            x = x * 1103515245u + 12345u;
            poke_byte(a, static_cast<std::uint8_t>(x >> 16));
        }
        // The control byte at 0xFF8901 comes last, so play begins with addresses, volumes and mode
        // set. Left 15 gives 15 * 128 / 20 = 96 and right 7 gives 44: unequal, and both away from
        // the start value 256, so a lost or swapped volume would show.
        machine_.send(blit_writes(k_buffer, 0x50000, 16, 4, 3) + frame_writes(k_buffer, k_buffer + k_buffer_bytes) +
                      microwire_writes(0x0540 | 15) + microwire_writes(0x0500 | 7) +
                      Writes{{0xFF8921, 1, 0x02}, {0xFF8901, 1, 0x03}}); // stereo 25 kHz, looped
        machine_.frames(3);
        ASSERT_TRUE(machine_.command_done());
    }
    static Chunk chunk(const Bytes& file, const std::string& tag)
    {
        for (const Chunk& c : chunks_of(file))
            if (c.tag == tag)
                return c;
        // The failure is recorded but does not end the test; the caller goes on with an empty
        // Chunk.
        ADD_FAILURE() << "no " << tag;
        return Chunk{};
    }

    SteMachine machine_;
};

TEST_F(SteSnapshot, SavingLoadingAndSavingAgainGivesTheSameFileWhileTheSoundPlays)
{
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Five frames are 801,280 cycles or 2504 pairs, two rounds of the loop and 504 pairs, so
        // each save finds the sound about half a buffer further on.
        machine_.frames(5);
        expect_reload_unchanged();
    }
}

TEST_F(SteSnapshot, ALoadedMachineSoundsAsTheSavedOneDid)
{
    const std::string p = path("resume.snap");
    ASSERT_TRUE(snapshot_transfer(p.c_str(), false));
    const std::vector<std::int16_t> heard = machine_.play(20);
    // The state after the 20 frames is compared too, which catches a difference that has not yet
    // reached the output.
    const Bytes continued = state();
    ASSERT_TRUE(snapshot_transfer(p.c_str(), true));
    EXPECT_EQ(machine_.play(20), heard);
    EXPECT_EQ(state(), continued);
    // Two silent recordings would also be equal, so the sound itself has to be shown.
    EXPECT_GT(std::count_if(heard.begin(), heard.end(), [](std::int16_t s) { return s != 0; }), 10000)
        << "the DMA sound was playing";
}

TEST_F(SteSnapshot, ADacChunkWithValuesTheMachineCannotHaveComesBackWithinBounds)
{
    const Bytes good = state();
    const Chunk dac = chunk(good, "DAC!");
    ASSERT_EQ(dac.length, 292u);
    struct Case {
        const char* behaviour;
        std::size_t field; // in the payload
        std::uint32_t value;
        std::function<bool()> holds;
    };
    // Addresses are cut to the RAM area by their low bits: 0x87654321 keeps 0x254321, while a
    // frame start also loses its lowest bit. 256 is kept although 1000 falls to 128, because it is
    // the volume before any command. 0xFFFFFFFB is -5 as a signed value.
    const Case cases[] = {
        {"a rate of 0 cycles comes back from the mode register's rate", 288, 0, [] { return g_dmasound.period == 320; }},
        {"a left volume past the Microwire's range comes back at full volume", 272, 1000,
         [] { return g_dmasound.volume_left == 128; }},
        {"a negative right volume comes back silent", 276, 0xFFFFFFFB, [] { return g_dmasound.volume_right == 0; }},
        {"a volume at its start value comes back as it was", 272, 256, [] { return g_dmasound.volume_left == 256; }},
        {"a frame start past the RAM area comes back within it", 260, 0xFFFFFFFF,
         [] { return g_dmasound.start == 0x3FFFFE; }},
        {"an address reached past the RAM area comes back within it", 268, 0x87654321,
         [] { return g_dmasound.current == 0x254321; }},
        {"a frame end below the start comes back as it was", 264, 0x100, [] { return g_dmasound.end == 0x100; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // Each case patches a fresh copy, so no bad value carries over to the next one.
        Bytes file = good;
        // The payload follows 8 bytes of tag and length, so field 288 lies at dac.at + 296.
        put_le32(file, dac.at + 8 + c.field, c.value);
        write_file(path("patched.snap"), file);
        ASSERT_TRUE(snapshot_transfer(path("patched.snap").c_str(), true));
        // Checked before any frame runs, since playing moves the current address on.
        EXPECT_TRUE(c.holds());
        // The sound plays on from there without leaving the RAM area.
        machine_.frames(3);
        EXPECT_LT(g_dmasound.current, 0x400000u);
        EXPECT_EQ(g_dmasound.regs[0x01] & 1, 1) << "still playing";
    }
}

TEST_F(SteSnapshot, ABlitterChunkWithBusySetStartsNothingUntilTheNextRegisterWrite)
{
    Bytes file = state();
    // The registers begin 4 bytes into the payload, after the 8-byte chunk header.
    const std::size_t page = chunk(file, "BLT!").at + 8 + 4;
    // A fill of all ones over eight words at $60000.
    file[page + 0x33] = 0x06;
    file[page + 0x34] = file[page + 0x35] = 0;
    file[page + 0x37] = 8;
    file[page + 0x39] = 1;
    // Operation 15 writes ones whatever the source holds. The end masks and the destination step
    // of 2 are still those SetUp wrote.
    file[page + 0x3B] = 15;
    file[page + 0x3C] = 0x80;
    write_file(path("busy.snap"), file);
    ASSERT_TRUE(snapshot_transfer(path("busy.snap").c_str(), true));
    EXPECT_EQ(g_blitter.regs[0x3C], 0x80) << "BUSY comes back as saved";
    EXPECT_EQ(RomRun::word(0x60000), 0u) << "and starts nothing";

    // The source step already holds 2, so this write changes no setting and only sets the waiting
    // transfer going.
    machine_.send({{0xFF8A20, 2, 2}});
    machine_.frames(1);
    ASSERT_TRUE(machine_.command_done());
    for (std::uint32_t a = 0x60000; a < 0x60010; a += 2)
        EXPECT_EQ(RomRun::word(a), 0xFFFF) << std::hex << a;
    EXPECT_EQ(g_blitter.regs[0x3C], 1) << "the write ran the transfer: BUSY clear, the line number one line on";
}

} // namespace
