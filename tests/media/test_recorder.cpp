// The sound recorder on a running machine: a YM6 recording waits for the
// chip's first sound and holds, frame by frame, the registers the 68000
// program wrote; a WAV recording holds the frame's output samples; the
// numbering of the files; the sound output's shut-down finishing a
// recording; and a "sound" folder that cannot take a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/osd.h"
#include "app/version.h"
#include "host/headless/headless.h"
#include "m68k/ym_tune.h"
#include "media/recorder.h"
#include "sound/ym2149.h"
#include "tests/machine/rom_run.h"
#include "tests/media/media_folder.h"

namespace {

// Reads a big-endian number of up to four bytes, the YM6 header's order: 00 1E 84 80 gives
// 2000000. The index is not checked, so the file's size has to be tested before the call.
std::uint32_t be(const std::vector<std::uint8_t>& f, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | f[at + i];
    return v;
}

// Goes from the last byte down, because WAV fields are little-endian: 44 AC 00 00 gives 0xAC44,
// that is 44100. As with be(), the caller has to know that the bytes exist.
std::uint32_t le(const std::vector<std::uint8_t>& f, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | f[at + i];
    return v;
}

// Takes n bytes as they are, zeros and spaces included, so a tag such as "WAVEfmt " compares with
// its trailing space.
std::string tag(const std::vector<std::uint8_t>& f, std::size_t at, std::size_t n)
{
    return std::string(f.begin() + static_cast<std::ptrdiff_t>(at), f.begin() + static_cast<std::ptrdiff_t>(at + n));
}

// Puts a new recorder on the heap into the global pointer. A null ym asks for a WAV file,
// otherwise the chip is recorded as YM6. The old pointer is overwritten unread, so an earlier
// recording must have ended; recorder_stop_active() leaves the pointer null.
SoundRecorder* start_active(Ym2149* ym, bool wait)
{
    g_active_recorder = new SoundRecorder;
    return recorder_start(*g_active_recorder, ym, wait);
}

// A YM6 file read field by field: the registers of each frame.
struct Ym6File {
    std::vector<std::array<std::uint8_t, 16>> frames;
    std::vector<std::string> texts;
};

// Walks the file in order: a 34-byte header, three zero-terminated texts, 16 register rows and the
// end marker. A failed EXPECT does not leave the function, so the size tests are repeated as plain
// ifs that return before a read could pass the end.
Ym6File read_ym6(const std::vector<std::uint8_t>& f, std::uint32_t rate = 50)
{
    Ym6File y;
    EXPECT_GE(f.size(), 34u + 4u);
    if (f.size() < 38)
        return y;
    EXPECT_EQ(tag(f, 0, 4), "YM6!");
    EXPECT_EQ(tag(f, 4, 8), "LeOnArD!");
    const std::uint32_t n = be(f, 12, 4);
    EXPECT_EQ(be(f, 16, 4), 1u) << "interleaved register data";
    EXPECT_EQ(be(f, 20, 2), 0u) << "no digidrums";
    EXPECT_EQ(be(f, 22, 4), 2000000u) << "the chip's clock";
    EXPECT_EQ(be(f, 26, 2), rate) << "the player's frame rate";
    EXPECT_EQ(be(f, 28, 4), 0u) << "the loop frame";
    EXPECT_EQ(be(f, 32, 2), 0u) << "no additional data";
    std::size_t at = 34;
    // Both loops stop at the end of the file, so a missing terminator cannot run past it; the size
    // check that follows then reports the damage.
    for (int t = 0; t < 3 && at < f.size(); ++t) {
        std::string text;
        while (at < f.size() && f[at] != 0)
            text.push_back(static_cast<char>(f[at++]));
        ++at;
        y.texts.push_back(text);
    }
    EXPECT_EQ(f.size(), at + 16 * n + 4) << "the registers of " << n << " frames, then the end marker";
    if (f.size() != at + 16 * n + 4)
        return y;
    y.frames.resize(n);
    // Undoes the interleaving: the n values of register 0 come first, then the n of register 1.
    // With n = 12, register 7 of frame 3 lies at 7 * 12 + 3 = 87 bytes after the texts.
    for (int r = 0; r < 16; ++r)
        for (std::uint32_t j = 0; j < n; ++j)
            y.frames[j][r] = f[at + r * n + j];
    EXPECT_EQ(tag(f, at + 16 * n, 4), "End!");
    return y;
}

TEST(YmRecording, WaitsForTheChipsFirstSoundThenHoldsTheRegistersOfEveryFrame)
{
    // Declared before the machine and so destroyed after it: the folder is still there when the
    // machine shuts down. Relative names such as "sound" land inside it.
    MediaFolder folder;
    RomRun run(std::span(k_m68k_ym_tune, k_m68k_ym_tune_size));
    const SoundRecorder* r = start_active(&g_ym, true);
    EXPECT_EQ(r->path, "sound\\song_000.ym");
    EXPECT_EQ(r->state, recorder_waiting);
    run.frames(14);
    EXPECT_EQ(r->state, recorder_recording);
    // Has to come before the file is read, because a YM6 file is written at the stop and not while
    // frames arrive.
    recorder_stop_active();
    EXPECT_EQ(g_active_recorder, nullptr);

    const Ym6File y = read_ym6(MediaFolder::read(folder.path() / "sound" / "song_000.ym"));
    EXPECT_EQ(y.texts, (std::vector<std::string>{"sound\\song_000.ym", "Unknown.", "Generated with Korvo v1.40b"}));
    // Fourteen frames ran but the silent ones at the start are not recorded. Ten is enough for the
    // loop below to reach recorded frame 3, the one with the shape write.
    ASSERT_GE(y.frames.size(), 10u);
    for (std::size_t j = 0; j < y.frames.size(); ++j) {
        SCOPED_TRACE("recorded frame " + std::to_string(j));
        const auto& regs = y.frames[j];
        // The program puts its own frame number into register 0, so recorded frame 0 holds 3 and
        // recorded frame 3 holds 6. A lost or doubled frame would shift each later value.
        EXPECT_EQ(regs[0], 3 + j) << "the first frame heard is the program's third, the mixer off and volume 0 before";
        EXPECT_EQ(regs[7], 0x3E) << "tone A on";
        EXPECT_EQ(regs[8], 0x0F) << "at full volume";
        // Writing register 13 restarts the envelope even with an unchanged value, so a frame
        // without a write needs a mark of its own: 10 at recorded frame 3, where register 0 is 6,
        // and 0xFF elsewhere.
        EXPECT_EQ(regs[13], regs[0] == 6 ? 10 : 0xFF) << "the shape in the frame that wrote it, else no restart";
        for (int quiet : {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 14, 15})
            EXPECT_EQ(regs[quiet], 0) << "register " << quiet;
    }
}

// The tune with its display in 60 Hz mode: the sync mode byte of its first
// write to the shifter ($FF820A) is 0 in place of 2.
std::vector<std::uint8_t> tune_at_60_hz()
{
    std::vector<std::uint8_t> rom(k_m68k_ym_tune, k_m68k_ym_tune + k_m68k_ym_tune_size);
    // The instruction is searched for by its bytes, so the patch does not depend on its place in
    // the ROM. The short address 820A is sign-extended by the 68000 and reaches $FF820A.
    const std::uint8_t sync_write[] = {0x11, 0xFC, 0x00, 0x02, 0x82, 0x0A}; // MOVE.B #2,$FF820A.W
    const auto at = std::search(rom.begin(), rom.end(), std::begin(sync_write), std::end(sync_write));
    EXPECT_NE(at, rom.end()) << "the tune sets the sync mode";
    // Byte 3 is the low half of the immediate word, so 00 02 becomes 00 00. The search stops at
    // the first match; a later write of the same kind stays as it is.
    if (at != rom.end())
        at[3] = 0;
    return rom;
}

// Runs the same tune twice with just the sync mode changed, so a rate fixed at 50 would pass the
// first case and fail the second.
TEST(YmRecording, ThePlayerRateIsTheDisplaysRateOfTheFramesRecorded)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> rom;
        std::uint32_t rate;
    };
    const Case cases[] = {
        {"50 Hz display", std::vector<std::uint8_t>(k_m68k_ym_tune, k_m68k_ym_tune + k_m68k_ym_tune_size), 50},
        {"60 Hz display", tune_at_60_hz(), 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaFolder folder;
        RomRun run(std::span(c.rom.data(), c.rom.size()));
        start_active(&g_ym, true);
        run.frames(20);
        recorder_stop_active();
        const Ym6File y = read_ym6(MediaFolder::read(folder.path() / "sound" / "song_000.ym"), c.rate);
        EXPECT_GE(y.frames.size(), 10u);
    }
}

TEST(YmRecording, AStopWhileTheChipIsSilentWritesNothing)
{
    MediaFolder folder;
    RomRun run(std::span(k_m68k_ym_tune, k_m68k_ym_tune_size));
    start_active(&g_ym, true);
    // Two frames end just before the program's third, the first one heard in the test above.
    run.frames(2);
    EXPECT_EQ(g_active_recorder->state, recorder_waiting) << "mixer all off, then volume 0";
    recorder_stop_active();
    EXPECT_TRUE(folder.files("sound").empty());
    EXPECT_TRUE(g_headless_messages.empty());
}

TEST(WavRecording, HoldsEveryFrameOfTheOutputWithItsHeader)
{
    for (const int frames : {1, 5}) {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        MediaFolder folder;
        RomRun run(std::span(k_m68k_ym_tune, k_m68k_ym_tune_size));
        // Lets the output fill before the recording starts, so that `before` is not simply zero
        // and the comparison also proves where the recording begins.
        run.frames(3);
        const std::size_t before = g_headless_sound.size();
        start_active(nullptr, true);
        run.frames(frames);
        recorder_stop_active();

        const std::vector<std::uint8_t> f = MediaFolder::read(folder.path() / "sound" / "song_000.wav");
        // One frame at 50 Hz is 44100 / 50 = 882 samples of two bytes. Five frames give n = 4410:
        // 8820 bytes of data, a RIFF size of 8856 and a file of 8864.
        const std::uint32_t n = 882u * frames;
        ASSERT_EQ(f.size(), 44 + 2 * n);
        EXPECT_EQ(tag(f, 0, 4), "RIFF");
        EXPECT_EQ(le(f, 4, 4), 36 + 2 * n);
        EXPECT_EQ(tag(f, 8, 8), "WAVEfmt ");
        EXPECT_EQ(le(f, 16, 4), 16u);
        EXPECT_EQ(le(f, 20, 2), 1u) << "PCM";
        EXPECT_EQ(le(f, 22, 2), 1u) << "mono";
        EXPECT_EQ(le(f, 24, 4), 44100u);
        EXPECT_EQ(le(f, 28, 4), 88200u);
        EXPECT_EQ(le(f, 32, 2), 2u);
        EXPECT_EQ(le(f, 34, 2), 16u);
        EXPECT_EQ(tag(f, 36, 4), "data");
        EXPECT_EQ(le(f, 40, 4), 2 * n);
        ASSERT_EQ(g_headless_sound.size(), before + n);
        // The cast brings back the sign that le() drops: bytes FF FF read as 65535 and compare as
        // -1.
        for (std::uint32_t i = 0; i < n; ++i)
            ASSERT_EQ(static_cast<std::int16_t>(le(f, 44 + 2 * i, 2)), g_headless_sound[before + i]) << "sample " << i;
    }
}

TEST(WavRecording, TheSoundOutputsShutDownFinishesARecordingStillRunning)
{
    MediaFolder folder;
    {
        // The inner block destroys the machine while the recording is still active and the folder
        // still exists; no stop is called.
        RomRun run(std::span(k_m68k_ym_tune, k_m68k_ym_tune_size));
        start_active(nullptr, true);
        run.frames(3);
    }
    EXPECT_EQ(g_active_recorder, nullptr);
    const std::vector<std::uint8_t> f = MediaFolder::read(folder.path() / "sound" / "song_000.wav");
    ASSERT_EQ(f.size(), 44u + 2 * 3 * 882);
    EXPECT_EQ(le(f, 40, 4), 2u * 3 * 882);
}

struct NamingCase {
    const char* name;
    std::vector<const char*> present;
    bool ym;
    const char* chosen;
};

TEST(Recording, TheFirstFreeNumberOfItsKind)
{
    const NamingCase cases[] = {
        {"the first WAV recording", {}, false, "sound\\song_000.wav"},
        {"WAV 000 and 001 present: the next is 002", {"song_000.wav", "song_001.wav"}, false, "sound\\song_002.wav"},
        {"YM and WAV numbers are counted apart", {"song_000.wav", "song_001.wav"}, true, "sound\\song_000.ym"},
        {"a YM after a YM", {"song_000.ym"}, true, "sound\\song_001.ym"},
    };
    for (const NamingCase& c : cases) {
        SCOPED_TRACE(c.name);
        MediaFolder folder;
        std::filesystem::create_directory("sound");
        for (const char* present : c.present)
            std::ofstream(folder.path() / "sound" / present) << "x";
        // A local recorder, apart from g_active_recorder: the name is chosen by recorder_start()
        // itself, before there is a sound to write.
        SoundRecorder r;
        recorder_start(r, c.ym ? &g_ym : nullptr, true);
        EXPECT_EQ(r.path, c.chosen);
        recorder_stop(r);
    }
}

TEST(Recording, ASoundFolderThatCannotTakeAFileIsReportedAndLeavesNoFile)
{
    struct Case {
        const char* name;
        bool ym;
        const char* message;
    };
    const Case cases[] = {
        {"a WAV file is created at the start", false, "ERROR: Unable to create sound\\song_000.wav !"},
        {"a YM6 file is written at the stop", true, "ERROR: Unable to create sound\\song_000.ym !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaFolder folder;
        // An ordinary file takes the name "sound", so neither the folder nor a file within it can
        // be created.
        std::ofstream("sound") << "a file where the folder should be";
        // Run per case, so that the count of one message below covers this case alone.
        headless_reset();
        // No machine runs here to make a sound, so the recording is started without waiting; a YM6
        // recording still waiting would have nothing to write at its stop.
        start_active(c.ym ? &g_ym : nullptr, false);
        const std::int16_t silence[882] = {};
        recorder_feed(silence, 882);
        SoundRecorder* r = g_active_recorder;
        // The recorder is taken out of the global so that recorder_stop() can be called directly
        // for its result. The test then owns it and deletes it.
        g_active_recorder = nullptr;
        EXPECT_FALSE(recorder_stop(*r)) << "not reported as saved";
        delete r;
        // Start, feed and stop together give a single message, whichever of them met the error.
        ASSERT_EQ(g_headless_messages.size(), 1u);
        EXPECT_EQ(g_headless_messages[0].text, c.message);
        EXPECT_EQ(g_headless_messages[0].caption, g_version_text);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "only the file in the folder's place";
    }
}

// The texts of the status lines in use.
std::vector<std::string> status_lines()
{
    std::vector<std::string> texts;
    for (const OsdLine& line : g_osd_lines)
        if (line.active)
            texts.push_back(line.text);
    return texts;
}

TEST(Recording, ItsStatusLineCountsTheRecordedTimeAndTheStopTellsWhatBecameOfIt)
{
    MediaFolder folder;
    std::filesystem::create_directory("sound");
    // The status lines are global and outlast a test, so they are emptied first, and again below
    // before the second recording, to keep "Recording canceled." out of its list.
    for (OsdLine& line : g_osd_lines)
        line = {};
    const std::int16_t silence[882] = {};

    start_active(&g_ym, true);
    EXPECT_EQ(status_lines(), std::vector<std::string>{"Waiting for YM Chip access..."});
    recorder_stop_active();
    EXPECT_EQ(status_lines(), std::vector<std::string>{"Recording canceled."});
    for (OsdLine& line : g_osd_lines)
        line = {};

    start_active(nullptr, true);
    recorder_feed(silence, 882);
    EXPECT_EQ(status_lines(), std::vector<std::string>{"Recording WAV file. (0:00)"});
    // With the feed above this makes 65 * 50 = 3250 frames. The line shows the time before the
    // frame just fed: 3249 / 50 gives 64 seconds, 1:04, and one more feed gives 1:05.
    for (int frame = 1; frame < 65 * 50; ++frame)
        recorder_feed(silence, 882);
    EXPECT_EQ(status_lines(), std::vector<std::string>{"Recording WAV file. (1:04)"});
    recorder_feed(silence, 882);
    EXPECT_EQ(status_lines(), std::vector<std::string>{"Recording WAV file. (1:05)"}) << "after 65 seconds";
    recorder_stop_active();
    EXPECT_EQ(status_lines(), std::vector<std::string>{"sound\\song_000.wav is saved."});
}

} // namespace
