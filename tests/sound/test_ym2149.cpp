// The YM2149 as the frame driver renders it: register writes logged
// through the chip's ports with their cycle times, replayed against the
// sample clock at the frame end, each frame centred between its extremes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "media/snapshot.h"
#include "sound/ym2149.h"

namespace {

constexpr int frame_samples = 882; // a 50 Hz frame
constexpr std::int32_t full = 10922, level_10 = 1523, level_5 = 258, level_0 = 20;

struct Write {
    std::int32_t cycle;
    int reg;
    int value;
};
using Writes = std::vector<Write>;

class Chip : public ::testing::Test {
protected:
    Chip()
    {
        g_ym = Ym2149{};
    }

    // A register write through the ports, as the 68000 makes it at a cycle
    // of the running frame.
    static void write(const Write& w)
    {
        ym_port_select(0xFF8800, static_cast<std::uint32_t>(w.reg), nullptr, w.cycle);
        ym_port_write(0xFF8802, static_cast<std::uint32_t>(w.value), nullptr, w.cycle);
    }

    // The frame end: the list closed, the frame's samples rendered, the list
    // rewound for the next frame.
    static std::vector<std::int32_t> frame(const Writes& writes = {}, int n = frame_samples)
    {
        for (const Write& w : writes)
            write(w);
        g_ym.psg_events[g_ym.psg_event_cursor].delta = psg_event_end;
        std::vector<std::int32_t> out(static_cast<std::size_t>(n), 0x55555555);
        ym_render(g_ym.psg_events, out.data(), n);
        g_ym.psg_event_cursor = 0;
        g_ym.psg_event_time = 0;
        return out;
    }

    // How often the output changes from one sample to the next.
    static int changes(const std::vector<std::int32_t>& samples)
    {
        int count = 0;
        for (std::size_t i = 1; i < samples.size(); ++i)
            count += samples[i] != samples[i - 1];
        return count;
    }
};

// Channel A alone sounds its level: tones and noises off, B and C at 0.
const Writes k_levels_only = {{0, 7, 0x3F}, {0, 8, 10}};

TEST_F(Chip, AWriteIsHeardFromTheSampleWhoseSpanHoldsItsCycle)
{
    // 882 samples span the frame's first 160,243 cycles, 181.68 cycles each.
    // Frame 1 sets channel A to level 10; frame 2 changes it to 15 at the
    // case's cycle and to 5 at cycle 120,000 (sample 660), frame 3 back to
    // 10 at cycle 120,000. A frame's output
    // is only known up to its centring, so the differences between its
    // samples are checked against the levels played.
    struct Case {
        const char* behaviour;
        std::int32_t cycle;
        int heard_in_frame; // 2, or 3 for the next frame
        int heard_from_sample;
    };
    const Case cases[] = {
        {"a write at cycle 0 is in the first sample", 0, 2, 0},
        {"the first sample spans cycles 0 to 181", 181, 2, 0},
        {"cycle 182 is in the second sample", 182, 2, 1},
        {"cycle 60,000 is in sample 330", 60000, 2, 330},
        {"cycle 160,242 is in the last sample", 160242, 2, 881},
        {"a write after the last sample is heard at the next frame's start", 160243, 3, 0},
        {"a write in the frame's last cycle is heard at the next frame's start", 160255, 3, 0},
        {"a write of an instruction that overshoots the frame is not lost", 160300, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        g_ym = Ym2149{};
        const Write change{c.cycle, 8, 15}, back{120000, 8, 5};
        std::vector<std::vector<std::int32_t>> frames;
        frames.push_back(frame(k_levels_only));
        frames.push_back(frame(c.cycle < back.cycle ? Writes{change, back} : Writes{back, change}));
        frames.push_back(frame({{120000, 8, 10}}));

        // The level each sample plays: the changes in the order they are heard.
        struct Heard {
            int frame, sample;
            std::int32_t level;
        };
        std::vector<Heard> heard = {
            {1, 0, level_10}, {2, 660, level_5}, {3, 660, level_10}, {c.heard_in_frame, c.heard_from_sample, full}};
        std::stable_sort(heard.begin(), heard.end(), [](const Heard& a, const Heard& b) {
            return a.frame != b.frame ? a.frame < b.frame : a.sample < b.sample;
        });
        auto level_at = [&](int f, int i) {
            std::int32_t level = 0;
            for (const Heard& h : heard)
                if (h.frame < f || (h.frame == f && h.sample <= i))
                    level = h.level;
            return level;
        };
        for (int f = 1; f <= 3; ++f) {
            const std::vector<std::int32_t>& out = frames[static_cast<std::size_t>(f - 1)];
            for (int i = 0; i < frame_samples; ++i)
                ASSERT_EQ(out[static_cast<std::size_t>(i)] - out[0], level_at(f, i) - level_at(f, 0))
                    << "frame " << f << " sample " << i;
        }
    }
}

TEST_F(Chip, TheSamplesOfA60HzFrameSpanTheSameCycles)
{
    // 735 samples of 218.02 cycles each, over the frame's first 160,243.
    struct Case {
        const char* behaviour;
        std::int32_t cycle;
        int heard_from_sample; // -1: after the frame's last sample
    };
    const Case cases[] = {
        {"cycle 80,000 is in sample 366", 80000, 366},
        {"cycle 160,242 is in the last sample", 160242, 734},
        {"cycle 160,243 is after it", 160243, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        g_ym = Ym2149{};
        frame(k_levels_only, 735);
        const std::vector<std::int32_t> out = frame({{c.cycle, 8, 15}}, 735);
        std::vector<int> steps;
        for (int i = 1; i < 735; ++i)
            if (out[static_cast<std::size_t>(i)] != out[static_cast<std::size_t>(i) - 1])
                steps.push_back(i);
        EXPECT_EQ(steps, c.heard_from_sample < 0 ? std::vector<int>{} : std::vector<int>{c.heard_from_sample});
    }
}

TEST_F(Chip, RegistersAreTakenAsTheChipTakesThem)
{
    // Frame 1 sets the chip up, frame 2 is checked: how often its output
    // changes (a 20.9 kHz tone changes at almost every sample, a 490 Hz one
    // about 20 times a frame).
    struct Case {
        const char* behaviour;
        Writes setup;
        Writes in_frame;
        int fewest, most;
    };
    const Writes tone_a = {{0, 7, 0x3E}, {0, 8, 15}};
    const Writes noise_a = {{0, 7, 0x37}, {0, 8, 15}};
    auto with = [](Writes w, const Writes& more) {
        w.insert(w.end(), more.begin(), more.end());
        return w;
    };
    const Case cases[] = {
        {"a tone period of 5 holds the channel high: its level plays as a constant", with(tone_a, {{0, 0, 5}, {0, 1, 0}}),
         {}, 0, 0},
        {"a tone period of 6 is a tone of 2,005,312 / 96 Hz", with(tone_a, {{0, 0, 6}, {0, 1, 0}}), {}, 828, 843},
        {"the coarse period keeps its low four bits", with(tone_a, {{0, 0, 0}, {0, 1, 0xF1}}), {}, 18, 21},
        {"channel B's tone is its own", {{0, 7, 0x3D}, {0, 9, 15}, {0, 2, 0}, {0, 3, 1}}, {}, 18, 21},
        {"channel C's tone is its own", {{0, 7, 0x3B}, {0, 10, 15}, {0, 4, 0}, {0, 5, 1}}, {}, 18, 21},
        {"a tone the mixer turns off plays its level as a constant", {{0, 7, 0x3F}, {0, 8, 15}, {0, 0, 0}, {0, 1, 1}},
         {}, 0, 0},
        {"a noise period of 2 leaves the noise high", with(noise_a, {{0, 6, 2}}), {}, 0, 0},
        {"a noise period of 3 starts the noise", with(noise_a, {{0, 6, 3}}), {}, 300, 560},
        {"the noise period keeps its low five bits", with(noise_a, {{0, 6, 0xE2}}), {}, 0, 0},
        {"a volume with bit 4 follows the envelope", {{0, 7, 0x3F}, {0, 8, 0x10}, {0, 11, 16}, {0, 13, 8}}, {}, 140,
         170},
        {"an envelope period of 0 holds the envelope on its step", {{0, 7, 0x3F}, {0, 8, 0x10}, {0, 11, 16}, {0, 13, 8}},
         {{0, 11, 0}}, 0, 0},
        {"a volume without bit 4 ignores the envelope", {{0, 7, 0x3F}, {0, 8, 0x0F}, {0, 11, 16}, {0, 13, 8}}, {}, 0,
         0},
        {"ports A and B make no sound", {{0, 7, 0x3F}, {0, 8, 15}}, {{100, 14, 0x05}, {9000, 15, 0xFF}}, 0, 0},
        {"a selection above 15 takes no data", {{0, 7, 0x3F}}, {{100, 16, 15}, {100, 0x88, 15}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        g_ym = Ym2149{};
        frame(c.setup);
        const int n = changes(frame(c.in_frame));
        EXPECT_GE(n, c.fewest);
        EXPECT_LE(n, c.most);
    }
}

TEST_F(Chip, PortsAreStoredAndLoggedForTheFloppyControllerAndSelectionsAbove15StoreNothing)
{
    write({40, 14, 0x05});
    write({120, 15, 0xA0});
    write({160, 16, 0x77});
    EXPECT_EQ(g_ym.psg_regs[14], 0x05) << "drive A selected, side 0";
    EXPECT_EQ(g_ym.psg_regs[15], 0xA0);
    ASSERT_EQ(g_ym.psg_event_cursor, 2) << "the write to register 16 is not logged";
    EXPECT_EQ(g_ym.psg_events[0].delta, 40);
    EXPECT_EQ(g_ym.psg_events[0].reg, 14);
    EXPECT_EQ(g_ym.psg_events[1].delta, 80) << "counted from the previous write";
    EXPECT_EQ(g_ym.psg_events[1].reg, 15);
    EXPECT_EQ(g_ym.psg_events[1].value, 0xA0);
    EXPECT_EQ(ym_port_read_data(0xFF8800, nullptr, 0), 0xFFu) << "register 16 selected";
}

TEST_F(Chip, EveryFrameIsCentredBetweenItsExtremes)
{
    struct Case {
        const char* behaviour;
        Writes setup;
        Writes in_frame;
        std::vector<std::int32_t> values; // what the frame's samples may be
        std::optional<std::int32_t> first; // what its first sample is
    };
    const Case cases[] = {
        {"a frame whose sum never changes is silent whatever the volumes",
         {{0, 7, 0x3F}, {0, 8, 15}, {0, 9, 7}, {0, 10, 3}}, {}, {0}, 0},
        {"a square wave at full level swings evenly about zero", {{0, 7, 0x3E}, {0, 8, 15}, {0, 0, 0}, {0, 1, 1}}, {},
         {-full / 2, full / 2}, std::nullopt},
        {"a frame whose first sample is its loudest is centred too", {{0, 7, 0x3F}, {0, 8, 15}}, {{200, 8, 0}},
         {-(full - level_0) / 2, (full - level_0) / 2}, (full - level_0) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        g_ym = Ym2149{};
        frame(c.setup);
        const std::vector<std::int32_t> out = frame(c.in_frame);
        for (const std::int32_t s : out)
            ASSERT_NE(std::find(c.values.begin(), c.values.end(), s), c.values.end()) << s;
        if (c.first) {
            EXPECT_EQ(out[0], *c.first);
        }
    }
}

TEST_F(Chip, AFrameThatFillsTheEventListSoundsRightUpToItsLastLoggedWriteAndEndsOnTheNewestValues)
{
    // A program hammering the chip: channel A's tone with its volume stepped
    // every 500 writes, more writes than the list holds; the last ones raise
    // the volume to 15 and restart the envelope, which channel B follows.
    Writes hammering;
    for (int k = 0; k < psg_event_capacity + 300; ++k)
        hammering.push_back({6 * k, k % 500 == 0 ? 8 : 14, k % 500 == 0 ? (k / 500) % 14 : k & 0xFF});
    hammering.push_back({6 * (psg_event_capacity + 300), 8, 15});
    hammering.push_back({6 * (psg_event_capacity + 301), 13, 13});
    const Writes setup = {{0, 7, 0x3C}, {0, 0, 0}, {0, 1, 1}, {0, 2, 0}, {0, 3, 2}, {0, 9, 0x10}, {0, 11, 0xFF},
                          {0, 12, 0x0F}, {0, 13, 9}};
    const Writes logged(hammering.begin(), hammering.begin() + psg_event_capacity);

    frame(setup);
    const std::vector<std::int32_t> full_frame = frame(hammering);
    EXPECT_EQ(g_ym.psg_regs[8], 15) << "the shadow holds every write";
    const std::vector<std::int32_t> after = frame();
    std::uint8_t regs[14];
    ym_read_registers(regs);
    EXPECT_EQ(regs[8], 15);
    EXPECT_EQ(regs[13], 13);

    // The same frame with only the writes the list held, and then the
    // newest values written in the next frame's first cycle.
    g_ym = Ym2149{};
    frame(setup);
    EXPECT_EQ(frame(logged), full_frame);
    EXPECT_EQ(frame({{0, 8, 15}, {0, 13, 13}}), after);
}

TEST_F(Chip, AMachineResetBetweenFramesSilencesTheChipAndTheNextFramesWritesAreHeard)
{
    // Channel A's tone plays; the machine is reset; the program then starts
    // channel B's tone at cycle 80,000 (sample 440).
    frame({{0, 7, 0x3E}, {0, 8, 15}, {0, 0, 0}, {0, 1, 1}});
    ym_request_reset();
    const std::vector<std::int32_t> next = frame({{80000, 7, 0x3D}, {80000, 9, 15}, {80000, 2, 0}, {80000, 3, 1}});
    EXPECT_EQ(changes(std::vector<std::int32_t>(next.begin(), next.begin() + 440)), 0) << "silent from the reset on";
    EXPECT_GT(changes(std::vector<std::int32_t>(next.begin() + 440, next.end())), 8) << "channel B sounds";
    std::uint8_t regs[14];
    ym_read_registers(regs);
    EXPECT_EQ(regs[7], 0x3D) << "written after the reset";
    EXPECT_EQ(regs[8], 0) << "reset";
    EXPECT_EQ(regs[1], 1) << "the periods stay";
    EXPECT_GT(changes(frame()), 8) << "channel B plays on";
}

TEST_F(Chip, TheRecorderSeesTheRegistersAsTheChipTookThemAndWhetherTheShapeWasWritten)
{
    frame({{0, 1, 0xF3}, {0, 6, 0xFF}, {0, 8, 0x3F}, {0, 13, 0xFA}});
    std::uint8_t regs[14];
    bool shape_written = false;
    ym_read_registers(regs, &shape_written);
    EXPECT_TRUE(shape_written);
    EXPECT_EQ(regs[1], 0x03);
    EXPECT_EQ(regs[6], 0x1F);
    EXPECT_EQ(regs[8], 0x1F);
    EXPECT_EQ(regs[13], 0x0A);
    ym_read_registers(regs, &shape_written);
    EXPECT_FALSE(shape_written) << "the first look cleared it";
}

TEST_F(Chip, ASnapshotBringsTheRegistersBackAndRestartsTheEnvelope)
{
    const Writes setup = {{0, 0, 0x34}, {0, 1, 0x02}, {0, 6, 0x11}, {0, 7, 0x38}, {0, 8, 0x10},
                          {0, 9, 0x0C}, {0, 11, 0x20}, {0, 12, 0x01}, {0, 13, 0x0E}};
    frame(setup);
    // What the 68000 reads back: the noise period written again with bits
    // the chip drops, port A's drive selection, register 14 selected.
    frame({{0, 6, 0xF1}, {0, 14, 0x25}});
    std::vector<std::uint8_t> saved;
    SnapshotFile out;
    out.out = &saved;
    ASSERT_TRUE(ym_save_state(out));
    ASSERT_EQ(saved.size(), 4u + 14u + 16u + 4u + 4u)
        << "a version, fourteen registers, the sixteen as written, the selection and the waiting reset";
    bool shape_written = true;
    std::uint8_t regs[14];
    ym_read_registers(regs, &shape_written);
    EXPECT_FALSE(shape_written) << "saving cleared the flag";

    struct Case {
        const char* behaviour;
        std::size_t bytes; // of the saved payload
        bool loads;
    };
    const Case cases[] = {
        {"the whole payload loads", saved.size(), true},
        {"a payload cut short loads nothing", saved.size() - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        g_ym = Ym2149{};
        frame({{0, 7, 0x3F}, {0, 8, 3}, {0, 11, 0x10}, {0, 13, 8}, {0, 14, 0x07}}); // an envelope on its way
        ym_request_reset(); // the start-up's reset, before the load
        ym_read_registers(regs);
        SnapshotFile in;
        in.data = saved.data();
        in.end = c.bytes;
        EXPECT_EQ(ym_load_state(in) && !in.failed, c.loads);
        ym_read_registers(regs, &shape_written);
        EXPECT_EQ(shape_written, c.loads);
        EXPECT_EQ(regs[7], c.loads ? 0x38 : 0x3F);
        EXPECT_EQ(regs[8], c.loads ? 0x10 : 3);
        EXPECT_EQ(g_ym.psg_regs[7], c.loads ? 0x38 : 0x3F) << "what the 68000 reads";
        EXPECT_EQ(g_ym.psg_regs[6], c.loads ? 0xF1 : 0) << "as written";
        EXPECT_EQ(g_ym.psg_regs[14], c.loads ? 0x25 : 0x07) << "port A";
        EXPECT_EQ(g_ym.psg_selected, 14);
        EXPECT_EQ(g_ym.reset_requested, c.loads ? 0 : 1) << "the saved chip had no reset waiting";
        if (c.loads) {
            // The chip plays as a fresh one does after the same writes at the
            // frame's start, its envelope from its first step.
            const std::vector<std::int32_t> loaded = frame();
            g_ym = Ym2149{};
            EXPECT_EQ(loaded, frame(setup));
        }
    }
}

// A state of version 1 holds only the chip's fourteen registers: the
// 68000 then reads those back, and the ports and the selection stay.
TEST_F(Chip, AnOlderSnapshotGivesThe68000TheChipsRegisters)
{
    std::vector<std::uint8_t> v1 = {1, 0, 0, 0};
    for (int r = 0; r < 14; ++r)
        v1.push_back(static_cast<std::uint8_t>(r == 7 ? 0xC0 : r));
    frame({{0, 14, 0x25}, {0, 7, 0x3F}});
    SnapshotFile in;
    in.data = v1.data();
    in.end = v1.size();
    ASSERT_TRUE(ym_load_state(in));
    EXPECT_EQ(in.pos, in.end);
    EXPECT_EQ(g_ym.psg_regs[7], 0xC0);
    EXPECT_EQ(g_ym.psg_regs[13], 13);
    EXPECT_EQ(g_ym.psg_regs[14], 0x25);
    EXPECT_EQ(g_ym.psg_selected, 7);
}

} // namespace
