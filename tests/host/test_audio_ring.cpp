// The sound ring that paces the emulation: a frame waits until the card has
// played enough to leave it room, goes in at the right place, and neither a
// full ring taken for an empty one nor a card that stops can lose sound
// already queued or hang the program.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/audio_ring.h"
#include "host/headless/headless.h"
#include "tests/keyboard/behaviour_name.h"

namespace {

// Runs the audio ring functions against a fake sound buffer in plain memory, so waits, wraps and
// lost buffers need neither a sound card nor real time. A write case sets up a ring and a fresh
// buffer, makes one audio_ring_write, then compares the ring's fields, the time spent and the
// buffer's bytes. The fake moves the shared headless clock at each cursor reading, which is what
// lets a wait reach its limit. The other tests feed cursor positions straight to the counting
// functions. The figures in the tables rest on a ring of 8192 bytes.
constexpr std::uint8_t untouched = 0xEE;

// A looping buffer whose play cursor moves `step` bytes between two
// readings, on a clock that moves 1 ms with every reading.
class StandInBuffer : public AudioRingBuffer {
public:
    // The parentheses ask for audio_ring_bytes copies of the marker; braces would mean a list of
    // two elements.
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(audio_ring_bytes, untouched);
    std::uint32_t play = 0;
    std::uint32_t write = 0;
    std::uint32_t step = 0;
    bool cursors_fail = false;
    bool is_lost = false;
    bool restores = true;
    bool lock_fails = false;
    std::uint32_t played = 0; // bytes the cursor moved over

    // Hands out the positions as they were before this call's step, so the first reading shows the
    // case's starting cursors.
    bool cursors(std::uint32_t* p, std::uint32_t* w) override
    {
        // Comes before the failure check, so time passes even when the cursors cannot be read.
        // Without that, a wait on a failing cursor would never reach its time limit.
        ++g_headless_clock_ms;
        if (cursors_fail)
            return false;
        *p = play;
        *w = write;
        play = (play + step) % audio_ring_bytes;
        write = (write + step) % audio_ring_bytes;
        // Runs one step ahead of what the caller has seen: after readings of 0, 256, 512 and 768
        // it stands at 1024.
        played += step;
        return true;
    }

    // Splits a range that crosses the end of the ring in two. 1764 bytes at offset 7056 give 1136
    // bytes up to the end and 628 from the start; a range that fits leaves the second part null
    // with size 0.
    LockResult lock(std::uint32_t offset, std::uint32_t bytes, void** part1, std::uint32_t* size1, void** part2,
                    std::uint32_t* size2) override
    {
        // Lost is tested ahead of lock_fails, and neither error sets the out parameters, so a
        // caller may use them after ok alone.
        if (is_lost)
            return LockResult::lost;
        if (lock_fails)
            return LockResult::failed;
        *part1 = memory.data() + offset;
        *size1 = std::min(bytes, audio_ring_bytes - offset);
        *part2 = bytes > *size1 ? memory.data() : nullptr;
        *size2 = bytes - *size1;
        return LockResult::ok;
    }

    // Nothing to copy back, as lock hands out pointers into memory itself.
    void unlock(void*, std::uint32_t, void*, std::uint32_t) override {}
    void pause() override {}
    bool lost() override { return is_lost; }

    // Leaves memory and cursors as they are, so a test can still tell which bytes the write after
    // a restore touched.
    bool restore() override
    {
        if (restores)
            is_lost = false;
        return restores;
    }
};

// The table names these fields in designated initialisers, which must follow the order of
// declaration; a field that is moved here has to move in the cases too.
struct WriteCase {
    // Becomes the test's name through BehaviourName, so two texts must still differ once spaces
    // and punctuation are dropped.
    const char* behaviour;
    AudioRing ring;          // before the write
    std::uint32_t play = 0;  // the card's cursors when the write begins
    std::uint32_t write = 0;
    std::uint32_t step = 0;
    bool cursors_fail = false;
    bool lost = false;
    bool restores = true;
    bool lock_fails = false;
    std::uint32_t bytes = 1764;
    bool wait = true;
    // After the write.
    bool written = true;
    std::uint32_t write_offset = 0;
    // Includes the new frame if it was written. It is 0 after a wait that ran out, because the
    // ring then starts over.
    std::uint32_t queued = 0;
    std::uint32_t played_at_least = 0; // the card played this much before the frame went in
};

AudioRing ring_at(std::uint32_t write_offset, std::uint32_t queued, std::uint32_t play_cursor)
{
    AudioRing ring;
    ring.write_offset = write_offset;
    ring.queued = queued;
    ring.play_cursor = play_cursor;
    return ring;
}

// In the waiting case 8192 - 7056 leaves 1136 bytes free, 628 short of a frame. The readings 0,
// 256 and 512 are not enough; 768 is, so 7056 - 768 + 1764 bytes are queued and the offset wraps
// to 7056 + 1764 - 8192 = 628. In the dry case the cursor moved 3000 bytes with 1764 queued, so
// the frame goes in at the write cursor, 3528, and the 528 bytes between the two cursors count as
// queued.
const WriteCase write_cases[] = {
    {.behaviour = "an empty ring takes a frame at once", .ring = {}, .write_offset = 1764, .queued = 1764},
    {.behaviour = "a ring filled up to the play cursor is full and keeps what it holds",
     .ring = ring_at(0, audio_ring_bytes, 0), .written = false, .write_offset = 0, .queued = 0},
    {.behaviour = "a frame waits until the card has played its room and wraps at the ring's end",
     .ring = ring_at(7056, 7056, 0), .step = 256, .write_offset = 628, .queued = 7056 - 768 + 1764,
     .played_at_least = 628},
    {.behaviour = "a play cursor that wrapped from 8000 to 200 played 392 bytes",
     .ring = ring_at(1200, 1392, 8000), .play = 200, .write = 300, .bytes = 7000, .write_offset = 8,
     .queued = 1000 + 7000},
    {.behaviour = "a card that ran dry takes the next frame where it reads next", .ring = ring_at(1764, 1764, 0),
     .play = 3000, .write = 3528, .write_offset = 3528 + 1764, .queued = 528 + 1764},
    {.behaviour = "without the wait a frame goes in at once", .ring = ring_at(0, audio_ring_bytes, 0), .wait = false,
     .write_offset = 1764, .queued = audio_ring_bytes},
    {.behaviour = "a lost buffer is restored and takes the frame at its write cursor",
     .ring = ring_at(2000, 1900, 100), .play = 100, .write = 600, .lost = true, .write_offset = 600 + 1764,
     .queued = 1764},
    {.behaviour = "a buffer that stays lost costs the frame", .ring = ring_at(2000, 1900, 100), .play = 100,
     .write = 600, .lost = true, .restores = false, .written = false, .write_offset = 2000, .queued = 1900},
    {.behaviour = "another lock error costs the frame and keeps the write offset", .ring = ring_at(2000, 1900, 100),
     .play = 100, .write = 600, .lock_fails = true, .written = false, .write_offset = 2000, .queued = 1900},
    {.behaviour = "a play cursor that cannot be read ends the wait at its limit and the ring starts over",
     .ring = ring_at(7056, 7056, 0), .cursors_fail = true, .written = false, .write_offset = 7056, .queued = 0},
    {.behaviour = "a buffer lost while the card stood still is restored after the wait and takes the frame",
     .ring = ring_at(7056, 7056, 0), .play = 0, .write = 0, .lost = true, .write_offset = 1764, .queued = 1764},
};

class RingWrite : public ::testing::TestWithParam<WriteCase> {
protected:
    void SetUp() override
    {
        headless_reset();
        // Set after the reset, so the clock starts from 1000 whatever the reset leaves in it.
        g_headless_clock_ms = 1000;
    }
    void TearDown() override { headless_reset(); }
};

TEST_P(RingWrite, PutsTheFrameAheadOfThePlayCursorOrDropsIt)
{
    const WriteCase& c = GetParam();
    StandInBuffer buffer;
    buffer.play = c.play;
    buffer.write = c.write;
    buffer.step = c.step;
    buffer.cursors_fail = c.cursors_fail;
    buffer.is_lost = c.lost;
    buffer.restores = c.restores;
    buffer.lock_fails = c.lock_fails;
    std::vector<std::int16_t> frame(c.bytes / 2);
    // Neighbouring samples differ, so a frame that is shifted or cut shows up in the comparison.
    // The largest case has 3500 samples and ends at 4660 + 7 * 3499 = 29153, which still fits 16
    // bits.
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::int16_t>(0x1234 + 7 * i);

    // A copy, because the write changes the ring and the case itself is const.
    AudioRing ring = c.ring;
    const std::int64_t start_ms = g_headless_clock_ms;
    const std::uint32_t played_before = buffer.played;
    EXPECT_EQ(audio_ring_write(ring, buffer, frame.data(), c.bytes, c.wait), c.written);
    EXPECT_EQ(ring.write_offset, c.write_offset);
    EXPECT_EQ(ring.queued, c.queued);
    EXPECT_GE(buffer.played - played_before, c.played_at_least);
    // The clock moves 1 ms per reading, so the 2 ms of slack allow for readings around the edge of
    // the limit.
    EXPECT_LE(g_headless_clock_ms - start_ms, std::int64_t{audio_wait_limit_ms} + 2) << "the wait is bounded";

    // The frame lies in the ring up to the new write offset, the rest of the
    // ring as it was.
    std::vector<std::uint8_t> expected(audio_ring_bytes, untouched);
    if (c.written) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(frame.data());
        // Steps back from the end of the frame to its start; adding the ring size first keeps the
        // difference from going below 0. For the waiting case: 628 + 8192 - 1764 = 7056.
        const std::uint32_t first = (c.write_offset + audio_ring_bytes - c.bytes) % audio_ring_bytes;
        for (std::uint32_t i = 0; i < c.bytes; ++i)
            expected[(first + i) % audio_ring_bytes] = bytes[i];
    }
    // Compares the whole ring, so a dropped frame must have left every byte at the marker value.
    EXPECT_TRUE(buffer.memory == expected);
}

INSTANTIATE_TEST_SUITE_P(AudioRing, RingWrite, ::testing::ValuesIn(write_cases), BehaviourName{});

struct Reading {
    bool ok;
    std::uint32_t play;
    std::int32_t samples;
};

struct PlayedCase {
    const char* behaviour;
    std::vector<Reading> readings; // in order, from a restarted ring
};

// A sample is two bytes: 1764 bytes make 882 samples, and the wrap from 8000 to 200 makes (200 +
// 8192 - 8000) / 2 = 196. After the failed reading, 1864 is a new starting point and counts 0;
// 2864 then gives 1000 / 2 = 500.
const PlayedCase played_cases[] = {
    {"the first count after a start is 0 and the next counts the samples in between",
     {{true, 0, 0}, {true, 1764, 882}, {true, 3528, 882}}},
    {"a play cursor that wrapped from 8000 to 200 played 196 samples", {{true, 8000, 0}, {true, 200, 196}}},
    {"a cursor that cannot be read gives 0 and the count starts again",
     {{true, 100, 0}, {false, 0, 0}, {true, 1864, 0}, {true, 2864, 500}}},
};

class RingPlayed : public ::testing::TestWithParam<PlayedCase> {};

TEST_P(RingPlayed, CountsTheSamplesTheCardPlayedSinceThePreviousCount)
{
    AudioRing ring;
    // A stale but valid cursor that the restart has to discard. If it survived, the first reading
    // at 0 would count the way from 4321 round to 0 instead of giving 0.
    ring.last_play_cursor = 4321;
    ring.cursor_valid = 1;
    audio_ring_restart(ring);
    for (std::size_t i = 0; i < GetParam().readings.size(); ++i) {
        const Reading& r = GetParam().readings[i];
        EXPECT_EQ(audio_ring_samples_played(ring, r.ok, r.play), r.samples) << "reading " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(AudioRing, RingPlayed, ::testing::ValuesIn(played_cases), BehaviourName{});

// The pacing test holds the frames against this count.
TEST(AudioRingTotal, AddsUpWhatTheCardPlayedOverWrapsAndRestarts)
{
    AudioRing ring;
    audio_ring_observe(ring, 1764, 2000);
    audio_ring_observe(ring, 8000, 100);
    audio_ring_observe(ring, 200, 300); // wrapped: 392 more
    EXPECT_EQ(ring.played_total, 8000u + 392);
    // The restart keeps the total but measures from 0 again, so the cursor at 1000 adds 1000 and
    // not the distance from 200.
    audio_ring_restart(ring);
    audio_ring_observe(ring, 1000, 1200);
    EXPECT_EQ(ring.played_total, 8000u + 392 + 1000);
}

} // namespace
