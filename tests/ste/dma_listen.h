// A buffer played by the DMA sound and what a listener hears of it: the
// cases (each rate, mono and stereo, once and looped), the buffer and the
// register writes that play it, and the check of the sound output.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/ste/ste_machine.h"

inline constexpr std::uint32_t k_buffer = 0x10000;
inline constexpr std::int32_t k_output_per_frame = 882; // 44,100 Hz at 50 Hz frames

// The samples a frame makes at each rate: its 160,256 cycles over the
// cycles per sample, 1,227, 640, 320 and 160.
inline constexpr std::int32_t k_per_frame[4] = {130, 250, 500, 1001};

// The buffer's samples ramp 1, 2, ... 60 and round again, so that no two
// neighbours (also across the loop) are alike and each output sample names
// the one it came from.
inline std::int32_t ramp(std::int32_t k) { return 1 + k % 60; }

struct PlayCase {
    std::string behaviour;
    int rate;
    bool stereo;
    bool loop;

    // Samples, over three frames, an even count of bytes.
    std::int32_t length() const { return (3 * k_per_frame[rate] + 38) & ~1; }
    std::int32_t frames() const
    {
        return loop ? 8 * length() / k_per_frame[rate] + 2 : length() / k_per_frame[rate] + 3;
    }

    // The buffer's bytes: each sample, twice for a stereo pair.
    std::vector<std::uint8_t> bytes() const
    {
        std::vector<std::uint8_t> b;
        for (std::int32_t k = 0; k < length(); ++k)
            for (int channel = 0; channel < (stereo ? 2 : 1); ++channel)
                b.push_back(static_cast<std::uint8_t>(ramp(k)));
        return b;
    }

    // The frame around the buffer, the rate and the mode, and play.
    Writes writes() const
    {
        const auto end = k_buffer + static_cast<std::uint32_t>(bytes().size());
        const auto mode = static_cast<std::uint16_t>(rate | (stereo ? 0 : 0x80));
        return frame_writes(k_buffer, end) +
               Writes{{0xFF8921, 1, mode}, {0xFF8901, 1, static_cast<std::uint16_t>(loop ? 3 : 1)}};
    }
};

inline std::vector<PlayCase> play_cases()
{
    static const char* const rates[4] = {"6kHz", "12kHz", "25kHz", "50kHz"};
    std::vector<PlayCase> cases;
    for (int rate = 0; rate < 4; ++rate)
        for (const bool stereo : {false, true})
            for (const bool loop : {false, true})
                cases.push_back({std::string(stereo ? "Stereo" : "Mono") + (loop ? "Looped" : "Once") + "At" +
                                     rates[rate],
                                 rate, stereo, loop});
    return cases;
}

inline std::string play_case_name(const ::testing::TestParamInfo<PlayCase>& info) { return info.param.behaviour; }

// The output with the runs of equal samples taken as one, each turned back
// into the buffer's sample it came from, from the first sound to the last.
inline std::vector<std::int32_t> heard(const std::vector<std::int16_t>& out, std::int32_t scale,
                                       std::size_t* sounding)
{
    std::vector<std::int32_t> q;
    *sounding = 0;
    for (const std::int16_t s : out) {
        if (s == 0)
            continue;
        ++*sounding;
        EXPECT_EQ(s % scale, 0) << "a sample that no buffer byte makes: " << s;
        const std::int32_t v = s / scale;
        if (q.empty() || q.back() != v)
            q.push_back(v);
    }
    return q;
}

// How far into the looped buffer the heard samples reach, when they follow
// it in order with at most `skip` of its samples left out between two.
inline std::int64_t follow(const std::vector<std::int32_t>& q, std::int32_t length, int skip)
{
    std::int64_t j = 0;
    for (std::size_t i = 0; i < q.size(); ++i) {
        int skipped = 0;
        while (ramp(static_cast<std::int32_t>(j % length)) != q[i]) {
            ++j;
            if (++skipped > skip) {
                ADD_FAILURE() << "heard sample " << i << " (" << q[i] << ") is not the next of the buffer";
                return j;
            }
        }
        ++j;
    }
    return j;
}

// The buffer is heard in order, round and round when looped, else once and
// for as long as the rate makes it last, then silence.
inline void expect_heard(const PlayCase& c, const std::vector<std::int16_t>& out)
{
    // Mono plays a byte at 128 times its value; a stereo pair adds both bytes
    // at the start volume, 256.
    std::size_t sounding = 0;
    const std::vector<std::int32_t> q = heard(out, c.stereo ? 512 : 128, &sounding);
    ASSERT_FALSE(q.empty()) << "nothing was heard";
    // Up to 25 kHz every sample of the buffer is heard; at 50 kHz the output's
    // 44.1 kHz leaves out at most one between two.
    const std::int64_t reached = follow(q, c.length(), c.rate == 3 ? 1 : 0);
    if (c.loop) {
        EXPECT_GE(reached, 2 * c.length()) << "the loop goes round and round";
        return;
    }
    EXPECT_GE(reached, c.length() - 1) << "the whole buffer is heard";
    EXPECT_LE(reached, c.length()) << "and only once";
    // The frame that set the rate began at the fastest one, so it fits a
    // few more samples into its output.
    const double expected = static_cast<double>(c.length()) * k_output_per_frame / k_per_frame[c.rate];
    EXPECT_NEAR(static_cast<double>(sounding), expected, 0.02 * expected)
        << "the buffer lasts its length at the rate's samples per frame";
    EXPECT_EQ(out.back(), 0) << "silence after the end";
}
