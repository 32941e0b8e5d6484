// The drive's noises as the frame mix adds them (the clips, their chains
// across and within frames), and the low-pass filter and the clamp that
// turn the mix into 16-bit output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "sound/drivenoise.h"
#include "sound/mixer.h"

namespace {

// The drive as the program starts: every clip at its start, none playing.
const DriveNoise k_silent_drive = g_drivenoise;

class DriveNoiseMix : public ::testing::Test {
protected:
    // A plain copy is enough to reset the drive: the saved next pointers refer to the clips inside
    // g_drivenoise itself, so they are right again once copied back. The destructor also drops any
    // pointer to a test's local clips.
    DriveNoiseMix() { g_drivenoise = k_silent_drive; }
    ~DriveNoiseMix() override { g_drivenoise = k_silent_drive; }
};

// A stretch of a clip's samples, as the mix should have added them.
struct Stretch {
    // A stretch never wraps: it reads count samples straight on from from, so a loop has to be
    // written as two stretches.
    const DriveNoiseClip* clip;
    std::uint32_t from, count;
};

TEST_F(DriveNoiseMix, ClipsHandOverToTheirNextClipWithoutAGap)
{
    // The expected counts come from the clips' own lengths. A spin-up of 17420 samples in 20
    // frames of 882 (17640) leaves 220 for the motor.
    const std::uint32_t spin_up = g_drivenoise.spin_up.length, motor = g_drivenoise.motor.length;
    const std::uint32_t step = g_drivenoise.step.length, seek = g_drivenoise.seek.length, spin_down = g_drivenoise.spin_down.length;
    struct Case {
        const char* behaviour;
        std::function<void()> before; // what the floppy controller and the frame driver did
        // Chosen so that the hand-over falls inside the last frame: 2 frames are 1764 samples,
        // short of the 2211 of a step, and 3 are 2646.
        int frames;                   // mixed 882 samples at a time
        std::vector<Stretch> heard;   // then the rest of the mix is untouched
        const DriveNoiseClip* playing_after;
        std::uint32_t position_after;
    };
    const Case cases[] = {
        {"a spin-up started in the running motor restarts from its first sample and goes into the motor loop",
         [] {
             drivenoise_start(&g_drivenoise.motor);
             // Leaves the motor in mid-clip, so that the expected motor stretch from sample 0
             // proves that the hand-over does not pick up this old position.
             g_drivenoise.motor.position = 1234;
             drivenoise_start(&g_drivenoise.spin_up);
         },
         20, {{&g_drivenoise.spin_up, 0, spin_up}, {&g_drivenoise.motor, 0, 20 * 882 - spin_up}}, &g_drivenoise.motor, 20 * 882 - spin_up},
        {"the running motor loops without a gap",
         [&] {
             drivenoise_start(&g_drivenoise.motor);
             // 100 samples before the end, so a frame of 882 takes those 100 and then 782 from the
             // start.
             g_drivenoise.motor.position = motor - 100;
         },
         1, {{&g_drivenoise.motor, motor - 100, 100}, {&g_drivenoise.motor, 0, 782}}, &g_drivenoise.motor, 782},
        {"a step goes on into the running motor", [] { drivenoise_start(&g_drivenoise.step); }, 3,
         {{&g_drivenoise.step, 0, step}, {&g_drivenoise.motor, 0, 3 * 882 - step}}, &g_drivenoise.motor, 3 * 882 - step},
        {"a seek goes on into the running motor", [] { drivenoise_start(&g_drivenoise.seek); }, 16,
         {{&g_drivenoise.seek, 0, seek}, {&g_drivenoise.motor, 0, 16 * 882 - seek}}, &g_drivenoise.motor, 16 * 882 - seek},
        {"a spin-down that ends within a frame leaves the rest of it without drive noise",
         [&] {
             g_drivenoise.current = &g_drivenoise.spin_down;
             // 300 samples remain and no clip follows, so the other 582 samples of the frame must
             // stay as they were.
             g_drivenoise.spin_down.position = spin_down - 300;
         },
         1, {{&g_drivenoise.spin_down, spin_down - 300, 300}}, nullptr, 0},
        {"a spin-down made current after it was cut short plays on from where it stopped",
         [] {
             drivenoise_start(&g_drivenoise.spin_down);
             g_drivenoise.spin_down.position = 5000;
             drivenoise_start(&g_drivenoise.step);
             // Setting current directly touches no position, so the 5000 from before the step
             // still holds, and one frame later the clip is at 5882.
             g_drivenoise.current = &g_drivenoise.spin_down;
         },
         1, {{&g_drivenoise.spin_down, 5000, 882}}, &g_drivenoise.spin_down, 5882},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // The case before leaves its clip playing and positions moved on, so each case has to
        // begin from the silent drive.
        g_drivenoise = k_silent_drive;
        c.before();
        // The filler is not 0 so that adding can be told from overwriting: a touched sample is the
        // clip's plus -3, an untouched one is still -3.
        std::vector<std::int32_t> mix(static_cast<std::size_t>(c.frames) * 882, -3);
        // One call per frame, so a clip longer than 882 samples is right only if its position
        // carries over from call to call.
        for (int f = 0; f < c.frames; ++f)
            drivenoise_mix(mix.data() + 882 * f, 882);
        std::vector<std::int32_t> expected;
        for (const Stretch& s : c.heard)
            for (std::uint32_t i = 0; i < s.count; ++i)
                expected.push_back(s.clip->samples[s.from + i] - 3);
        // Pads what lies after the last stretch with the bare filler, which matters for the
        // spin-down that stops early.
        expected.resize(mix.size(), -3);
        EXPECT_EQ(mix, expected);
        EXPECT_EQ(g_drivenoise.current, c.playing_after);
        // With no clip playing there is no position to compare.
        if (c.playing_after) {
            EXPECT_EQ(c.playing_after->position, c.position_after);
        }
    }
    // The last clip ending exactly with a frame is handed over then, not in
    // the next frame.
    drivenoise_start(&g_drivenoise.step);
    // Exactly as long as the clip, so the call ends on its last sample with nothing left over for
    // the motor.
    std::vector<std::int32_t> mix(step, 0);
    drivenoise_mix(mix.data(), static_cast<std::int32_t>(step));
    EXPECT_EQ(g_drivenoise.current, &g_drivenoise.motor);
    // The finished clip is rewound as well, so it would be heard from its start if it were made
    // current again.
    EXPECT_EQ(g_drivenoise.step.position, 0u);
    EXPECT_EQ(g_drivenoise.motor.position, 0u);
}

TEST_F(DriveNoiseMix, NothingIsMixedForNoClipOrNoSamplesAndEmptyClipsCannotHangTheMix)
{
    // Not 0, so that a sample wrongly read from an empty clip would show in the mix.
    const std::int16_t one[] = {5};
    DriveNoiseClip empty_loop = {one, 0, 0, nullptr};
    // The loops are closed after construction because a clip's address is needed first. An empty
    // clip uses up none of the count, so a mix that simply followed next would go round these
    // forever.
    empty_loop.next = &empty_loop;
    DriveNoiseClip empty_b = {one, 0, 0, nullptr};
    DriveNoiseClip empty_a = {one, 0, 0, &empty_b};
    empty_b.next = &empty_a;
    // One sample and no next clip: after the empty clip hands over, the mix gets a single 5 and
    // then silence.
    DriveNoiseClip single = {one, 1, 0, nullptr};
    DriveNoiseClip empty_then_single = {one, 0, 0, &single};
    struct Case {
        const char* behaviour;
        DriveNoiseClip* playing;
        std::int32_t n;
        std::vector<std::int32_t> mixed; // the first samples after the mix
        const DriveNoiseClip* playing_after;
    };
    const Case cases[] = {
        {"no clip plays: silence", nullptr, 4, {0, 0, 0, 0}, nullptr},
        {"a count of 0 mixes nothing", &g_drivenoise.motor, 0, {0}, &g_drivenoise.motor},
        {"a negative count mixes nothing", &g_drivenoise.motor, -5, {0}, &g_drivenoise.motor},
        {"an empty clip looping on itself is silence", &empty_loop, 4, {0, 0, 0, 0}, nullptr},
        {"empty clips looping on each other are silence", &empty_a, 4, {0, 0, 0, 0}, nullptr},
        {"an empty clip hands over at once", &empty_then_single, 3, {5, 0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // Set directly, which allows for null and for clips that are not part of g_drivenoise.
        g_drivenoise.current = c.playing;
        // Longer than any count in the table, so the samples compared below are there even for a
        // count of 0 or -5.
        std::vector<std::int32_t> mix(8, 0);
        drivenoise_mix(mix.data(), c.n);
        EXPECT_TRUE(std::equal(c.mixed.begin(), c.mixed.end(), mix.begin()));
        EXPECT_EQ(g_drivenoise.current, c.playing_after);
        // Counts of 0 and -5 must not move the motor, forwards or backwards.
        EXPECT_EQ(g_drivenoise.motor.position, 0u);
    }
}

// The level of a stretch of samples.
double rms(const std::int16_t* s, std::uint32_t n)
{
    // A double, since the squares would soon overflow an int: fifteen samples of 12000 already sum
    // to more than 2^31. The count n must not be 0, as the sum is divided by it.
    double sum = 0;
    for (std::uint32_t i = 0; i < n; ++i)
        sum += double(s[i]) * s[i];
    return std::sqrt(sum / n);
}

// Where the samples change fast: the clicks of the head, over the hum of
// the motor.
int clicks(const std::int16_t* s, std::uint32_t n, std::uint32_t window)
{
    int count = 0;
    // Starts at 1 because each sample is compared with the one before it. Windows do not overlap,
    // and a tail shorter than a window is left out: 2211 samples give 16 windows of 132, and the
    // last 98 are not looked at.
    for (std::uint32_t w = 1; w + window <= n; w += window) {
        int steepest = 0;
        for (std::uint32_t i = w; i < w + window; ++i)
            steepest = std::max(steepest, std::abs(s[i] - s[i - 1]));
        // Adds 1 at most per window, however many steep steps it has, so the result counts windows
        // and not single clicks. The seek has 102 windows, of which 75 to 100 must click.
        count += steepest > 600;
    }
    return count;
}

TEST_F(DriveNoiseMix, EachClipSoundsLikeWhatItNames)
{
    struct Case {
        const char* name;
        const DriveNoiseClip* clip;
        std::uint32_t length;
        const DriveNoiseClip* next;
        int fewest_clicks, most_clicks; // 3 ms windows with a click
    };
    const Case cases[] = {
        {"spin-up", &g_drivenoise.spin_up, 17420, &g_drivenoise.motor, 0, 0},
        {"running motor", &g_drivenoise.motor, 43252, &g_drivenoise.motor, 0, 0},
        {"head step", &g_drivenoise.step, 2211, &g_drivenoise.motor, 1, 6},
        {"seek", &g_drivenoise.seek, 13539, &g_drivenoise.motor, 75, 100},
        {"spin-down", &g_drivenoise.spin_down, 13182, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An assertion that stops the test, because the checks below read c.length samples and
        // would run past the end of a shorter clip.
        ASSERT_EQ(c.clip->length, c.length);
        EXPECT_EQ(c.clip->next, c.next);
        const std::int16_t* s = c.clip->samples;
        // Finds the sample of largest magnitude but keeps its sign, hence the abs in the check
        // below.
        const int peak = *std::max_element(s, s + c.length, [](int a, int b) { return std::abs(a) < std::abs(b); });
        EXPECT_LT(std::abs(peak), 12000) << "well inside 16 bits";
        EXPECT_GT(rms(s, c.length), 300) << "not silent";
        // 132 samples are about 3 ms at 44100 a second, the rate that gives 882 samples in a 50 Hz
        // frame.
        const int n = clicks(s, c.length, 132);
        EXPECT_GE(n, c.fewest_clicks);
        EXPECT_LE(n, c.most_clicks);
    }
    // The spin-up rises and the spin-down falls into silence.
    const std::uint32_t quarter_up = g_drivenoise.spin_up.length / 4, quarter_down = g_drivenoise.spin_down.length / 4;
    EXPECT_GT(rms(g_drivenoise.spin_up.samples + 3 * quarter_up, quarter_up), 2 * rms(g_drivenoise.spin_up.samples, quarter_up));
    EXPECT_GT(rms(g_drivenoise.spin_down.samples, quarter_down), 4 * rms(g_drivenoise.spin_down.samples + 3 * quarter_down, quarter_down));
    // The very last sample is checked by itself: no clip follows, so a large value here would be a
    // jump to silence. The quarters, rounded down to 3295, stop two samples short of it.
    EXPECT_LT(std::abs(g_drivenoise.spin_down.samples[g_drivenoise.spin_down.length - 1]), 4);

    // Where one clip runs into the next, the step between the samples is no
    // larger than the steps inside the motor's own hum.
    const std::int16_t* motor = g_drivenoise.motor.samples;
    int steepest = 0;
    for (std::uint32_t i = 1; i < g_drivenoise.motor.length; ++i)
        steepest = std::max(steepest, std::abs(motor[i] - motor[i - 1]));
    // The motor is in the list because it follows itself; the spin-down is not, as it has no next
    // clip.
    for (const DriveNoiseClip* clip : {&g_drivenoise.motor, &g_drivenoise.spin_up, &g_drivenoise.step, &g_drivenoise.seek}) {
        SCOPED_TRACE(clip == &g_drivenoise.motor ? "the motor's end into its start" : "a clip's end into the motor");
        EXPECT_LE(std::abs(motor[0] - clip->samples[clip->length - 1]), steepest);
    }
}

TEST(LowPass, EachOutputIsAQuarterOfTheInputsTwiceTheOneBeforeAndTheOneBeforeThat)
{
    // The mixer is global, so the history the cases write into it is put back at the end for other
    // tests.
    const Mixer saved = g_mixer;
    struct Case {
        const char* behaviour;
        // The inputs before the frame, prev1 the newer. With 8 and 4 and an input of 0, the first
        // output is (0 + 2*4 + 8) / 4 = 4 and the second (0 + 2*0 + 4) / 4 = 1.
        std::int32_t prev2, prev1;
        std::vector<std::int32_t> input, output;
        std::int32_t prev2_after, prev1_after;
    };
    // Two cases depend on the arithmetic. For -1 the quarter is -0.25, which must become -1, where
    // a truncating division would give 0. For the loud samples the sum is 8000000000 before the
    // division, too large for 32 bits.
    const Case cases[] = {
        {"a constant is itself from the third sample on", 0, 0, {100, 100, 100, 100}, {25, 75, 100, 100}, 100, 100},
        {"a 4-unit impulse becomes 1, 2, 1", 0, 0, {4, 0, 0, 0}, {1, 2, 1, 0}, 0, 0},
        {"each output is made from the input, not from the filtered samples", 0, 0, {8, 8, 0, 0}, {2, 6, 6, 2}, 0, 0},
        {"the history of the last frame carries into this one", 8, 4, {0, 0}, {4, 1}, 0, 0},
        {"a one-sample frame moves the history by one", 4, 12, {0}, {7}, 12, 0},
        {"rounding goes toward minus infinity", 0, 0, {-1, 0, 0, 0}, {-1, -1, -1, 0}, 0, 0},
        {"loud samples do not overflow the sum", 2000000000, 2000000000, {2000000000, -2000000000},
         {2000000000, 1000000000}, 2000000000, -2000000000},
        {"a frame of no samples leaves the history", 3, 5, {}, {}, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        g_mixer.low_pass_prev2 = c.prev2;
        g_mixer.low_pass_prev1 = c.prev1;
        // The filter works in place, so it gets a copy. As outputs overwrite inputs, the history
        // has to keep the raw values: for 8, 8 the second output is (8 + 2*8) / 4 = 6, where the
        // filtered 2 would give 3.
        std::vector<std::int32_t> x = c.input;
        mixer_low_pass(x.data(), static_cast<std::int32_t>(x.size()));
        EXPECT_EQ(x, c.output);
        EXPECT_EQ(g_mixer.low_pass_prev2, c.prev2_after);
        EXPECT_EQ(g_mixer.low_pass_prev1, c.prev1_after);
    }
    g_mixer = saved;
}

TEST(Clamp, SamplesBeyond16BitsAreLimitedToTheEnds)
{
    // Holds both limits, the values one beyond them and values far beyond. Cut to 16 bits without
    // a clamp, 32768 would wrap round to -32768, a loud click.
    const std::int32_t mix[] = {40000, -40000, 32767, -32768, 32768, -32769, 0, -1};
    const std::int16_t expected[] = {32767, -32768, 32767, -32768, 32767, -32768, 0, -1};
    std::int16_t out[8];
    mixer_clamp(mix, out, 8);
    EXPECT_TRUE(std::equal(out, out + 8, expected));
}

} // namespace
