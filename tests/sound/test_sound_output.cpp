// The sound as a user hears it: a test ROM plays a score of sound-chip
// settings on the machine (or EmuTOS runs with keys typed), korvo_headless
// records the output with --wav-out, and sox reads the file back. Tones,
// noise, envelopes, the mixer and the volumes, the moment a write is heard
// and TOS's key click are checked in the samples. The output is what a user hears with the default settings:
// each frame centred on its own and then low-passed, so the first two
// samples of a frame still carry the last ones of the frame before, and a
// step in the chip's output takes two samples to settle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "m68k/score_player.h"
#include "tests/temp_path.h"

namespace {

namespace fs = std::filesystem;

constexpr int frame_samples = 882; // one 50 Hz frame at 44,100 Hz
constexpr int settled = 2;         // the low-pass's memory, in samples
constexpr double sample_rate = 44100;

// The chip's 16 output levels, as a third of its logarithmic curve.
constexpr std::int32_t k_levels[16] = {20,   53,   88,   125,  193,  258,  385,  525,
                                       753,  1029, 1523, 2077, 3110, 4395, 7073, 10922};

struct Write {
    std::uint8_t reg, value;
};

// One entry of the score player's score (see score_player.s): its writes
// fall in the VBL handler of its first frame, at cycle
// 328 + 12 x delay + 4 x nops (the VBL at 80, 56 cycles of interrupt entry,
// the handler's own instructions), each further write 48 cycles later.
struct Entry {
    std::uint16_t frames;
    std::vector<Write> writes;
    std::uint16_t delay = 0, nops = 0;
};

constexpr std::int32_t first_write_cycle = 328;

class SoundOutput : public ::testing::Test {
protected:
    SoundOutput()
    {
        folder_ = korvo_temp_path("sound");
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    ~SoundOutput() override { fs::remove_all(folder_); }

    // Plays the score for `frames` frames; the WAV's samples. Each entry's
    // first frame is in first_frames.
    std::vector<std::int16_t> play(const std::vector<Entry>& score, int frames)
    {
        std::vector<std::uint8_t> image(k_m68k_score_player, k_m68k_score_player + k_m68k_score_player_size);
        auto word = [&](std::uint16_t w) {
            image.push_back(static_cast<std::uint8_t>(w >> 8));
            image.push_back(static_cast<std::uint8_t>(w));
        };
        first_frames.clear();
        int frame = 0;
        for (const Entry& e : score) {
            first_frames.push_back(frame);
            frame += e.frames;
            word(e.frames);
            word(e.delay);
            word(e.nops);
            word(static_cast<std::uint16_t>(e.writes.size()));
            for (const Write& w : e.writes) {
                image.push_back(w.reg);
                image.push_back(w.value);
            }
        }
        word(0);
        std::ofstream(folder_ / "score.img", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));

        return record("--rom score.img --frames " + std::to_string(frames), frames);
    }

    // Runs korvo_headless with --wav-out; the WAV's samples, so many a frame.
    std::vector<std::int16_t> record(const std::string& arguments, int frames, int per_frame = frame_samples)
    {
        const int status = run(arguments + " --wav-out out.wav");
        EXPECT_EQ(status, 0) << read("stderr.txt");
        wav_ = (folder_ / "out.wav").string();
        // The file as sox reads it: 44,100 Hz, mono, 16 bits, every frame.
        EXPECT_EQ(shell("soxi -r '" + wav_ + "'"), "44100\n");
        EXPECT_EQ(shell("soxi -c '" + wav_ + "'"), "1\n");
        EXPECT_EQ(shell("soxi -b '" + wav_ + "'"), "16\n");
        EXPECT_EQ(shell("soxi -s '" + wav_ + "'"), std::to_string(frames * per_frame) + "\n");
        shell("sox '" + wav_ + "' -t raw -e signed-integer -b 16 --endian little '" + (folder_ / "out.raw").string() + "'");
        const std::string raw = read("out.raw");
        std::vector<std::int16_t> samples(raw.size() / 2);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(raw[2 * i]) |
                                                   static_cast<std::uint8_t>(raw[2 * i + 1]) << 8);
        return samples;
    }

    // korvo_headless in the test's folder; its exit status.
    int run(const std::string& arguments) const
    {
        const std::string command = "cd '" + folder_.string() + "' && '" KORVO_HEADLESS "' " + arguments +
                                    " >stdout.txt 2>stderr.txt";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    // What a command prints.
    std::string shell(const std::string& command) const
    {
        std::string out;
        if (std::FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
            char buffer[512];
            while (std::fgets(buffer, sizeof buffer, pipe))
                out += buffer;
            pclose(pipe);
        }
        return out;
    }

    std::string read(const char* name) const
    {
        std::ifstream file(folder_ / name, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // The swing between the highest and the lowest sample of a stretch, as
    // sox's stat reports them.
    std::int32_t swing(std::int64_t first, std::int64_t count) const
    {
        const std::string stat = shell("sox '" + wav_ + "' -n trim " + std::to_string(first) + "s " +
                                       std::to_string(count) + "s stat");
        auto field = [&](const char* name) {
            const std::size_t at = stat.find(name);
            EXPECT_NE(at, std::string::npos) << stat;
            return at == std::string::npos ? 0.0 : std::atof(stat.c_str() + at + std::strlen(name));
        };
        return static_cast<std::int32_t>(
            std::lround((field("Maximum amplitude:") - field("Minimum amplitude:")) * 32768.0));
    }

    std::vector<int> first_frames;
    fs::path folder_;
    std::string wav_;
};

// The frequency of a square wave over a stretch of samples: the whole
// half periods between its first and its last zero crossing.
double frequency(const std::vector<std::int16_t>& s, std::size_t first, std::size_t count)
{
    std::size_t first_crossing = 0, last_crossing = 0, crossings = 0;
    for (std::size_t i = first + 1; i < first + count; ++i)
        if ((s[i] < 0) != (s[i - 1] < 0)) {
            if (crossings++ == 0)
                first_crossing = i;
            last_crossing = i;
        }
    return crossings < 2 ? 0 : (crossings - 1) / 2.0 * sample_rate / double(last_crossing - first_crossing);
}

// Sign changes a second.
double crossing_rate(const std::vector<std::int16_t>& s, std::size_t first, std::size_t count)
{
    std::size_t crossings = 0;
    for (std::size_t i = first + 1; i < first + count; ++i)
        crossings += (s[i] < 0) != (s[i - 1] < 0);
    return crossings * sample_rate / double(count);
}

std::uint8_t lo(int period) { return static_cast<std::uint8_t>(period & 0xFF); }
std::uint8_t hi(int period) { return static_cast<std::uint8_t>(period >> 8); }

TEST_F(SoundOutput, EachChannelsToneHasTheFrequencyOfItsPeriod)
{
    struct Case {
        int channel, period;
    };
    const Case cases[] = {{0, 100}, {0, 1000}, {0, 4095}, {1, 50}, {1, 700}, {2, 31}, {2, 2000}};
    std::vector<Entry> score;
    for (const Case& c : cases) {
        const auto r = static_cast<std::uint8_t>(2 * c.channel);
        score.push_back({52,
                         {{7, static_cast<std::uint8_t>(0x3F & ~(1 << c.channel))},
                          {8, 0},
                          {9, 0},
                          {10, 0},
                          {static_cast<std::uint8_t>(8 + c.channel), 15},
                          {r, lo(c.period)},
                          {static_cast<std::uint8_t>(r + 1), hi(c.period)}}});
    }
    const std::vector<std::int16_t> wav = play(score, 52 * 7 + 1);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(testing::Message() << "channel " << "ABC"[c.channel] << ", period " << c.period);
        const double expected = 2000000.0 / (16 * c.period);
        const std::size_t first = (first_frames[k] + 1) * frame_samples;
        EXPECT_NEAR(frequency(wav, first, 50 * frame_samples), expected, expected * 0.005) << "over a second";
    }
}

TEST_F(SoundOutput, NoiseChangesAsOftenAsItsPeriodSays)
{
    // The noise register shifts 2,000,000 / (16 x period) times a second,
    // and the output flips at about every other shift. From period 8 on a
    // flip lasts at least two samples, which the low-pass keeps.
    struct Case {
        const char* behaviour;
        int period;
        double rate; // sign changes a second
    };
    const Case cases[] = {
        {"a period below 3 stops the noise high", 2, 0},
        {"period 8", 8, 2000000.0 / (32 * 8)},
        {"period 16", 16, 2000000.0 / (32 * 16)},
        {"period 31, the longest", 31, 2000000.0 / (32 * 31)},
        {"the period's low five bits count", 0xF0 | 16, 2000000.0 / (32 * 16)},
    };
    std::vector<Entry> score;
    for (const Case& c : cases)
        score.push_back({52, {{7, 0x2F}, {8, 0}, {10, 0}, {9, 15}, {6, static_cast<std::uint8_t>(c.period)}}});
    const std::vector<std::int16_t> wav = play(score, 52 * std::size(cases) + 1);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.behaviour);
        const std::size_t first = (first_frames[k] + 1) * frame_samples;
        const double rate = crossing_rate(wav, first, 50 * frame_samples);
        EXPECT_NEAR(rate, c.rate, c.rate * 0.15);
        if (c.rate == 0) {
            EXPECT_EQ(swing(first + settled, 50 * frame_samples - settled), 0)
                << "the channel plays its level as a constant";
        }
    }
}

// The level of each of the first 64 steps of an envelope shape, from the
// shape's four bits as the chip's documentation gives them: Attack (bit 2)
// starts with a rise, else with a fall, over 16 steps; without Continue
// (bit 3) the level then drops to 0 and stays; with it, Hold (bit 0) keeps
// the last level of that first ramp, or its opposite when Alternate (bit 1)
// is set; without Hold the ramps repeat, each one turned round when
// Alternate is set.
std::vector<int> documented_shape(int shape)
{
    const bool cont = shape & 8, attack = shape & 4, alternate = shape & 2, hold = shape & 1;
    std::vector<int> levels;
    for (int k = 0; k < 64; ++k) {
        const int ramp = k / 16, step = k % 16;
        int level;
        if (ramp == 0) {
            level = attack ? step : 15 - step;
        } else if (!cont) {
            level = 0;
        } else if (hold) {
            level = attack != alternate ? 15 : 0;
        } else {
            const bool rising = attack != (alternate && ramp % 2 == 1);
            level = rising ? step : 15 - step;
        }
        levels.push_back(level);
    }
    return levels;
}

std::vector<int> without_repeats(const std::vector<int>& levels)
{
    std::vector<int> runs;
    for (const int l : levels)
        if (runs.empty() || runs.back() != l)
            runs.push_back(l);
    return runs;
}

TEST_F(SoundOutput, EachEnvelopeShapePlaysItsDocumentedCourse)
{
    // Channel A's tone at 3.1 kHz (7 samples high, 7 low) carries the
    // envelope, so that the level shows as the swing of every 16 samples.
    // An envelope period of 228 makes a step 16 x 228 / 2,005,312 s, about
    // 80 samples: the 64 steps of four ramps in six frames of the seven
    // each shape plays.
    constexpr std::size_t window = 16, step = 80;
    std::vector<Entry> score = {{1, {{7, 0x3E}, {0, 40}, {1, 0}, {11, 228}, {12, 0}, {8, 0x10}}}};
    for (int shape = 0; shape < 16; ++shape)
        score.push_back({7, {{13, static_cast<std::uint8_t>(shape)}}});
    const std::vector<std::int16_t> wav = play(score, 1 + 7 * 16 + 1);
    for (int shape = 0; shape < 16; ++shape) {
        SCOPED_TRACE(testing::Message() << "shape " << shape);
        // The shape, written at cycle 328, is heard from the second sample of
        // its frame on. A window within one frame, past the low-pass's
        // memory of the frame before, whose swing is one of the chip's
        // levels shows that level; where the level moves on, a window or
        // two between the steps swing by neither.
        std::vector<int> heard;
        const std::size_t start = first_frames[static_cast<std::size_t>(1 + shape)] * frame_samples;
        for (std::size_t i = start + 1; i + window <= start + 64 * step; ++i) {
            const std::size_t in_frame = i % frame_samples;
            if (in_frame < settled || in_frame + window > frame_samples)
                continue;
            const auto [low, high] = std::minmax_element(wav.begin() + static_cast<std::ptrdiff_t>(i),
                                                         wav.begin() + static_cast<std::ptrdiff_t>(i + window));
            const auto* level = std::find(std::begin(k_levels), std::end(k_levels), *high - *low);
            if (level != std::end(k_levels))
                heard.push_back(static_cast<int>(level - std::begin(k_levels)));
        }
        // A level held for fewer than three windows is a passing one.
        std::vector<int> runs;
        for (std::size_t i = 0, j = 0; i < heard.size(); i = j) {
            for (j = i; j < heard.size() && heard[j] == heard[i];)
                ++j;
            if (j - i >= 3 && (runs.empty() || runs.back() != heard[i]))
                runs.push_back(heard[i]);
        }
        const std::vector<int> expected = without_repeats(documented_shape(shape));
        ASSERT_GE(expected.size(), runs.size());
        EXPECT_EQ(runs, std::vector<int>(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(runs.size())));
        EXPECT_GE(runs.size() + 2, expected.size()) << "the whole course was heard but for its last steps";
    }
}

TEST_F(SoundOutput, TheMixerBitsAndTheVolumesSetWhatEachChannelPlays)
{
    // R7 bits 0-2 turn the tones of A, B and C off, bits 3-5 their noises;
    // the frame's swing is the level of what plays.
    struct Case {
        const char* behaviour;
        std::uint8_t mixer;
        std::uint8_t volume_a, volume_b, volume_c;
        std::int32_t swing;
    };
    const Case cases[] = {
        {"tone A at volume 15", 0x3E, 15, 0, 0, k_levels[15]},
        {"tone A at volume 11", 0x3E, 11, 0, 0, k_levels[11]},
        {"tone A at volume 7", 0x3E, 7, 0, 0, k_levels[7]},
        {"tone A at volume 3", 0x3E, 3, 0, 0, k_levels[3]},
        {"tone A at volume 0", 0x3E, 0, 15, 15, k_levels[0]},
        {"tone B at volume 13", 0x3D, 0, 13, 0, k_levels[13]},
        {"tone C at volume 9", 0x3B, 0, 0, 9, k_levels[9]},
        {"three tones at full volume", 0x38, 15, 15, 15, 3 * k_levels[15]},
        {"everything off is silence whatever the volumes", 0x3F, 15, 15, 15, 0},
        {"noise alone on channel B", 0x2F, 0, 12, 0, k_levels[12]},
        {"tone and noise together on channel C", 0x1B, 0, 0, 14, k_levels[14]},
        {"a volume of 0 mutes nothing but leaves level 0", 0x38, 0, 0, 0, 3 * k_levels[0]},
    };
    std::vector<Entry> score;
    for (const Case& c : cases)
        score.push_back({12,
                         {{0, lo(300)}, {1, hi(300)}, {2, lo(457)}, {3, hi(457)}, {4, lo(611)}, {5, hi(611)},
                          {6, 9}, {7, c.mixer}, {8, c.volume_a}, {9, c.volume_b}, {10, c.volume_c}}});
    play(score, 12 * std::size(cases) + 1);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.behaviour);
        // One frame at a time, as each frame is centred on its own; the tones
        // all high and all low together at least once.
        std::int32_t widest = 0;
        for (int f = 1; f < 12; ++f)
            widest = std::max(widest, swing((first_frames[k] + f) * frame_samples + settled, frame_samples - settled));
        EXPECT_EQ(widest, c.swing);
    }
}

TEST_F(SoundOutput, AWriteIsHeardFromTheSampleItsCycleMapsTo)
{
    // 882 samples span a frame's first 160,243 cycles: sample k holds cycles
    // k x 181.68 to (k + 1) x 181.68. Channel A plays its level alone, so a
    // change of volume is a step in the samples, which begins at the sample
    // the write is heard from; a write after the last sample's span is heard
    // from the next frame's first sample.
    struct Case {
        const char* behaviour;
        std::uint16_t delay, nops; // the write's cycle: 328 + 12 x delay + 4 x nops
        std::uint8_t volume;
        bool heard_in_next_frame;
        int heard_from_sample;
    };
    const Case cases[] = {
        {"cycle 18,260 is in sample 100", 1494, 1, 10, false, 100},
        {"cycle 120,000 is in sample 660", 9972, 2, 15, false, 660},
        {"cycle 159,792 is in sample 879", 13288, 2, 3, false, 879},
        {"cycle 160,248, after the last sample, is heard at the next frame's start", 13326, 2, 12, true, 0},
    };
    // Each case has a frame of its own; the frame after it changes the
    // volume to 6 at cycle 120,000 (sample 660), so that the level it
    // starts with shows.
    std::vector<Entry> score = {{2, {{7, 0x3F}, {9, 0}, {10, 0}, {8, 5}}}};
    for (const Case& c : cases) {
        score.push_back({1, {{8, c.volume}}, c.delay, c.nops});
        score.push_back({1, {{8, 6}}, 9972, 2});
    }
    const std::vector<std::int16_t> wav = play(score, 2 + 2 * std::size(cases) + 1);

    // Where a frame's output begins to change, past the low-pass's memory of
    // the frame before, and by how much it has changed two samples later.
    struct Step {
        int from;
        int by;
        bool operator==(const Step&) const = default;
    };
    auto steps = [&](int frame) {
        std::vector<Step> found;
        const std::int16_t* s = wav.data() + static_cast<std::size_t>(frame) * frame_samples;
        for (int i = settled + 1; i < frame_samples; ++i)
            if (s[i] != s[i - 1]) {
                found.push_back({i, s[std::min(i + settled, frame_samples - 1)] - s[i - 1]});
                i += settled;
            }
        return found;
    };
    std::int32_t before = k_levels[5];
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.behaviour);
        const int frame = first_frames[1 + 2 * k];
        const std::int32_t level = k_levels[c.volume];
        if (c.heard_in_next_frame) {
            EXPECT_EQ(steps(frame), std::vector<Step>{}) << "not heard in its own frame";
        } else {
            EXPECT_EQ(steps(frame), (std::vector<Step>{{c.heard_from_sample, level - before}}));
        }
        EXPECT_EQ(steps(frame + 1), (std::vector<Step>{{660, k_levels[6] - level}}))
            << "the next frame starts at the new level";
        before = k_levels[6];
    }
}

TEST_F(SoundOutput, EmuTosClicksForEveryKeyPressedOnItsDesktop)
{
    if (!fs::exists(KORVO_ETOS_ROM))
        GTEST_SKIP() << "no EmuTOS image at " KORVO_ETOS_ROM;
    // The desktop is up long before frame 1,200. TOS sounds its key click
    // through the sound chip when a key goes down, not while it is held
    // (for less than the repeat's delay) or when it comes up.
    std::ofstream(folder_ / "keys.txt") << "1200 key down A\n1210 key up A\n1300 key down SPACE\n1302 key up SPACE\n";
    // Without a disk EmuTOS keeps trying drive A, whose motor and head noise
    // would cover the clicks: the drive's noise is left out of the mix.
    std::ofstream(folder_ / "quiet.ini", std::ios::binary) << "[Machine]\r\nDiskSound=0\r\n";
    // The US image runs its display at 60 Hz: 735 samples a frame.
    constexpr int per_frame = 735;
    record(std::string("--rom '") + KORVO_ETOS_ROM + "' --ini quiet.ini --frames 1400 --input keys.txt", 1400,
           per_frame);
    auto loudest = [&](int from, int to) {
        std::int32_t widest = 0;
        for (int f = from; f < to; ++f)
            widest = std::max(widest, swing(f * per_frame + settled, per_frame - settled));
        return widest;
    };
    EXPECT_LT(loudest(1100, 1200), k_levels[2]) << "the desktop is silent while no key is pressed";
    EXPECT_GT(loudest(1200, 1203), k_levels[12]) << "the first key's click";
    EXPECT_LT(loudest(1204, 1300), k_levels[2]) << "the click is over, and none while the key is held or released";
    EXPECT_GT(loudest(1300, 1303), k_levels[12]) << "the second key's click";
}

TEST_F(SoundOutput, AWavFileThatCannotBeMadeIsAnErrorAndNoFileIsLeft)
{
    {
        std::ofstream rom(folder_ / "score.img", std::ios::binary);
        rom.write(reinterpret_cast<const char*>(k_m68k_score_player),
                  static_cast<std::streamsize>(k_m68k_score_player_size));
        rom.write("\0\0", 2); // an empty score
    }
    struct Case {
        const char* behaviour;
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {"a folder that does not exist", "no/such/folder/out.wav",
         "korvo_headless: no/such/folder/out.wav: cannot be created (no folder no/such/folder)\n"},
        {"a disk that is full", "/dev/full", "korvo_headless: /dev/full: cannot be written (No space left on device)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        EXPECT_EQ(run("--rom score.img --frames 3 --wav-out " + c.path), 2);
        EXPECT_EQ(read("stderr.txt"), c.message);
        EXPECT_FALSE(fs::exists(folder_ / "no")) << "nothing made";
    }
    EXPECT_TRUE(fs::exists("/dev/full")) << "a device is never removed";
}

} // namespace
