// The STE's DMA sound as a program plays it and a listener hears it: a
// buffer played at each rate, mono and stereo, once and looped, comes out of
// the sound output in order and for as long as the rate makes it last; the
// loop starts again at the frame start; the frame counter moves while a
// frame runs; the Microwire's commands set the volumes by their steps; and
// writes that find the frame's log full, or come after the frame's end, still
// take effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "machine/sched.h"
#include "tests/ste/dma_listen.h"

namespace {

class DmaSoundPlay : public ::testing::TestWithParam<PlayCase> {
protected:
    SteMachine machine_;
};

// The ROM reads the control byte and the counter as it goes: play stops at
// the end of a buffer played once, with the counter back at its start.
TEST_P(DmaSoundPlay, TheBufferIsHeardInOrderForAsLongAsItsRateMakesItLast)
{
    const PlayCase& c = GetParam();
    const std::vector<std::uint8_t> bytes = c.bytes();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        poke_byte(k_buffer + static_cast<std::uint32_t>(i), bytes[i]);
    machine_.send(c.writes());
    const std::vector<std::int16_t> out = machine_.play(c.frames());
    ASSERT_TRUE(machine_.command_done());
    expect_heard(c, out);
    if (c.loop) {
        EXPECT_EQ(machine_.control() & 3, 3) << "still playing";
    } else {
        EXPECT_EQ(machine_.control() & 1, 0) << "play stops at the end";
        EXPECT_EQ(machine_.counter(), k_buffer) << "with the counter back at the frame start";
    }
}

INSTANTIATE_TEST_SUITE_P(EachRateAndMode, DmaSoundPlay, ::testing::ValuesIn(play_cases()), play_case_name);

class DmaSoundMachine : public ::testing::Test {
protected:
    // A looped mono ramp at the slowest rate, from what the buffer holds
    // beyond the ramp's length.
    void play_ramp(std::int32_t length)
    {
        for (std::int32_t k = 0; k < length; ++k)
            if (RomRun::byte(k_buffer + k) == 0)
                poke_byte(k_buffer + k, static_cast<std::uint8_t>(ramp(k)));
        machine_.send(frame_writes(k_buffer, k_buffer + length) + Writes{{0xFF8921, 1, 0x80}, {0xFF8901, 1, 3}});
    }

    SteMachine machine_;
};

// The start moved while the sound plays changes nothing until the frame's
// end is reached: then the loop goes on from the new start.
TEST_F(DmaSoundMachine, ALoopStartsAgainAtTheFrameStartOfTheMomentItEnds)
{
    const std::int32_t length = 300, moved = 100, last = 100;
    poke_byte(k_buffer + length - 1, last); // a last sample the ramp never has
    play_ramp(length);
    std::vector<std::int16_t> out = machine_.play(2);
    machine_.send(frame_writes(k_buffer + moved, k_buffer + length));
    const std::vector<std::int16_t> rest = machine_.play(12);
    out.insert(out.end(), rest.begin(), rest.end());

    std::size_t sounding = 0;
    const std::vector<std::int32_t> q = heard(out, 128, &sounding);
    // Cut the heard samples into rounds of the loop, at each end of the buffer.
    std::vector<std::vector<std::int32_t>> rounds(1);
    for (const std::int32_t v : q) {
        rounds.back().push_back(v);
        if (v == last)
            rounds.emplace_back();
    }
    rounds.pop_back(); // the round still playing
    ASSERT_GE(rounds.size(), 6u);
    std::vector<std::int32_t> whole, from_moved;
    for (std::int32_t k = 0; k < length; ++k)
        (k < moved ? whole : from_moved).push_back(k < length - 1 ? ramp(k) : last);
    whole.insert(whole.end(), from_moved.begin(), from_moved.end());
    bool moved_yet = false;
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        SCOPED_TRACE("round " + std::to_string(i));
        if (!moved_yet && rounds[i] != whole)
            moved_yet = true;
        EXPECT_EQ(rounds[i], moved_yet ? from_moved : whole);
        EXPECT_TRUE(i > 0 || !moved_yet) << "the first round plays the whole buffer";
    }
    EXPECT_TRUE(moved_yet) << "the later rounds play from the moved start";
}

// The counter as the 68000 reads it, again and again within frames: it
// moves on by a sample at a time (the counter shows even addresses, so two
// mono samples), not by a frame's worth at the frame end.
TEST_F(DmaSoundMachine, TheFrameCounterMovesOnWhileTheFrameRuns)
{
    // The readings start with the sound and end before the counter's middle
    // byte changes, so that no reading catches the two bytes apart.
    const std::uint32_t log = 0x40000, readings = 800;
    play_ramp(1300);
    machine_.log_counter(log, readings);
    machine_.frames(3);
    ASSERT_EQ(RomRun::long_at(k_log_left), 0u);
    int moves = 0;
    for (std::uint32_t i = 1; i < readings; ++i) {
        const int step = RomRun::word(log + 2 * i) - RomRun::word(log + 2 * (i - 1));
        ASSERT_TRUE(step == 0 || step == 2) << "reading " << i << " moved by " << step;
        moves += step != 0;
    }
    EXPECT_GT(moves, 40) << "the counter followed the sound between frame ends";
}

// A stereo pair of 60 and 20 at 50 kHz, looped: every output sample of a frame
// is 60 x the left volume + 20 x the right one. Each command acts on the state
// the earlier ones left.
TEST_F(DmaSoundMachine, MicrowireCommandsSetTheVolumesByTheirSteps)
{
    for (std::uint32_t a = k_buffer; a < k_buffer + 400; a += 2) {
        poke_byte(a, 60);
        poke_byte(a + 1, 20);
    }
    machine_.send(frame_writes(k_buffer, k_buffer + 400) + Writes{{0xFF8921, 1, 3}, {0xFF8901, 1, 3}});
    struct Case {
        const char* behaviour;
        Writes command;
        std::int32_t left, right;
    };
    const std::vector<Case> cases = {
        {"before any command both volumes are at their start", {}, 256, 256},
        {"left volume 20 is full volume", microwire_writes(0x0554), 128, 256},
        {"right volume 10 is half volume", microwire_writes(0x0500 | 10), 128, 64},
        {"the master volume changes nothing", microwire_writes(0x04C0 | 5), 128, 64},
        {"the bass changes nothing", microwire_writes(0x0440 | 2), 128, 64},
        {"the treble changes nothing", microwire_writes(0x0480 | 2), 128, 64},
        {"left volume 0 is silent", microwire_writes(0x0540), 0, 64},
        {"left volume 1 is one step up", microwire_writes(0x0541), 6, 64},
        {"right volume 19 is one step below full", microwire_writes(0x0500 | 19), 6, 121},
        {"a volume past 20 is full volume", microwire_writes(0x0540 | 31), 128, 121},
        {"a command for another device changes nothing", microwire_writes(0x0140 | 3), 128, 121},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        if (!c.command.empty())
            machine_.send(c.command);
        const std::vector<std::int16_t> out = machine_.play(2);
        ASSERT_TRUE(machine_.command_done());
        ASSERT_GE(out.size(), static_cast<std::size_t>(k_output_per_frame));
        const std::int32_t level = 60 * c.left + 20 * c.right;
        for (std::size_t i = out.size() - k_output_per_frame; i < out.size(); ++i)
            ASSERT_EQ(out[i], level) << "sample " << i;
    }
    // Mono plays each byte at the same level whatever the volumes.
    machine_.send(Writes{{0xFF8921, 1, 0x83}});
    const std::vector<std::int16_t> out = machine_.play(2);
    std::vector<std::int16_t> last(out.end() - k_output_per_frame, out.end());
    std::sort(last.begin(), last.end());
    last.erase(std::unique(last.begin(), last.end()), last.end());
    EXPECT_EQ(last, (std::vector<std::int16_t>{20 * 128, 60 * 128}));
}

// Two logged writes every 12 cycles fill the frame's log before the frame
// ends; the writes that find it full, the last among them, still take
// effect, in order.
TEST_F(DmaSoundMachine, WritesPastAFullLogStillTakeEffectAndTheLastOneStands)
{
    machine_.flood(0x00830554, 0x00810548); // then mono 12 kHz, left volume 8
    machine_.frames(3);
    ASSERT_TRUE(machine_.command_done());
    EXPECT_LE(g_dmasound.event_cursor, dma_sound_event_capacity);
    EXPECT_EQ(g_dmasound.regs[0x21], 0x81);
    EXPECT_EQ(g_dmasound.period, 640u);
    EXPECT_EQ(g_dmasound.volume_left, 8 * 128 / 20);
    EXPECT_EQ(g_dmasound.volume_right, 256) << "no right-volume command was sent";
}

// The frame's last instruction can write after the frame's 160,256 cycles;
// the frame end makes its write take effect rather than drop it with the
// log.
TEST_F(DmaSoundMachine, AWriteMadePastTheFrameEndStillTakesEffect)
{
    dmasound_write_byte(0xFF8921, 0x81, nullptr, frame_cycles + 40);
    machine_.frames(1);
    EXPECT_EQ(g_dmasound.regs[0x21], 0x81);
    EXPECT_EQ(g_dmasound.period, 640u);
}

} // namespace
