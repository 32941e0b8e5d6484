// The snapshots and recorders page's decisions on a running machine: which
// slot buttons can act after each pick and operation, the slot picture
// (black for a slot without one, never an earlier slot's), the messages
// that report the slot operations, the screenshot's result line, and the
// recorder toggle with the file it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "app/settings.h"
#include "gui/snapshots_page.h"
#include "m68k/ym_tune.h"
#include "media/recorder.h"
#include "media/shot.h"
#include "media/snapshot.h"
#include "tests/machine/rom_run.h"
#include "tests/media/media_folder.h"

namespace {

namespace fs = std::filesystem;

// A machine running the YM tune in a folder of the test's own, where the
// "MemoryShot", "shot" and "sound" folders are made.
class SnapshotsPage : public ::testing::Test {
protected:
    // These settings are globals, so they are put back for the next test even when this one ended
    // early at a failed assertion: no slot picked, no recording, WAV and GIF as the formats.
    ~SnapshotsPage() override
    {
        nCurrentSlot = -1;
        g_snappage_recording = 0;
        g_record_wav = 1;
        g_screenshot_gif = 1;
    }

    // The captured picture, all of one colour.
    static void capture(std::uint16_t colour)
    {
        // The colours are built from the filled picture, so the order of these two steps matters.
        std::fill(g_capture_image, g_capture_image + capture_pixels, colour);
        shot_build_colours();
    }
    // Compares every pixel of the preview, so a single one left over from an earlier picture makes
    // it false.
    static bool preview_is(std::uint16_t colour)
    {
        return std::all_of(g_slot_preview, g_slot_preview + capture_pixels, [&](std::uint16_t p) { return p == colour; });
    }

    // The folder is declared first, so it is in place before the machine is built and is removed
    // after the machine has gone.
    MediaFolder folder;
    RomRun run{std::span(k_m68k_ym_tune, k_m68k_ym_tune_size)};
};

void expect_buttons(const SlotButtons& b, bool overwrite, bool load, bool erase)
{
    EXPECT_EQ(b.overwrite, overwrite) << "Overwrite Slot";
    EXPECT_EQ(b.load, load) << "Load && Run Slot !";
    EXPECT_EQ(b.erase, erase) << "Erase Slot";
}

// Needs no machine or folder, since the title depends on the count alone. Zero takes the plural,
// so a test for "more than one" would be wrong there.
TEST(SnapshotsPageTitle, TheColourCountReadsInTheSingularOnlyForOneColour)
{
    const struct {
        std::uint32_t count;
        const char* title;
    } cases[] = {
        {0, "Screen Shot Preview (0 colours) :"},
        {1, "Screen Shot Preview (1 colour) :"},
        {2, "Screen Shot Preview (2 colours) :"},
        {301, "Screen Shot Preview (301 colours) :"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(snappage_colour_title(c.count), c.title);
}

TEST_F(SnapshotsPage, ASlotGoesFromEmptyToSavedLoadedAndErased)
{
    nCurrentSlot = -1;
    SCOPED_TRACE("the page opened after a start");
    expect_buttons(snappage_opening_buttons(), false, false, false);
    // With nCurrentSlot at -1 the load returns "nothing", a result of its own that differs from
    // "failed": there was no slot to try.
    EXPECT_EQ(snappage_load_slot().result, SlotResult::nothing) << "no slot is picked";

    {
        SCOPED_TRACE("an empty slot picked");
        // Fills the preview with a colour other than black, so that the black found after the pick
        // was put there by the pick.
        std::fill(g_slot_preview, g_slot_preview + capture_pixels, 0x1234);
        // Slots count from 0 here and from 1 in messages and file names: index 2 is "Slot 3" and
        // KorvoMemoryShot_3. An empty slot can be written but neither loaded nor erased.
        expect_buttons(snappage_pick_slot(2), true, false, false);
        EXPECT_EQ(nCurrentSlot, 2);
        EXPECT_TRUE(preview_is(0)) << "an empty slot shows black";
    }
    // The capture has to be in place before the slot is overwritten, because it is the picture
    // saved along with the machine.
    capture(0x7C00);
    run.frames(5);
    // The tune's frame counter, remembered as the mark of the saved moment. The machine runs 7
    // frames more after the save, so finding this value again shows that the load brought the
    // memory back.
    const std::uint32_t marked = RomRun::long_at(0x1000);
    {
        SCOPED_TRACE("the slot overwritten");
        const SlotOutcome saved = snappage_overwrite_slot();
        EXPECT_EQ(saved.result, SlotResult::done);
        EXPECT_EQ(saved.message, "Slot 3 has been overwritten.");
        EXPECT_TRUE(fs::exists("MemoryShot/KorvoMemoryShot_3.Korvo"));
    }
    {
        SCOPED_TRACE("the slot picked again");
        expect_buttons(snappage_pick_slot(2), true, true, true);
        EXPECT_TRUE(preview_is(0x7C00)) << "the slot's picture is the capture it was saved with";
    }
    run.frames(7);
    ASSERT_NE(RomRun::long_at(0x1000), marked) << "the tune counts its frames on";
    {
        SCOPED_TRACE("the slot loaded");
        const SlotOutcome loaded = snappage_load_slot();
        EXPECT_EQ(loaded.result, SlotResult::done);
        EXPECT_EQ(loaded.message, "");
        EXPECT_EQ(RomRun::long_at(0x1000), marked) << "the machine is back where it was saved";
    }
    {
        SCOPED_TRACE("the slot erased");
        const SlotOutcome erased = snappage_erase_slot();
        EXPECT_EQ(erased.result, SlotResult::done);
        EXPECT_TRUE(preview_is(0)) << "the picture is cleared";
        EXPECT_FALSE(fs::exists("MemoryShot/KorvoMemoryShot_3.Korvo"));
    }
    {
        SCOPED_TRACE("the erased slot loaded");
        // Lets the counter run on, so that the 0 read after the failed load comes from a reset. A
        // load that fails therefore does not leave the machine as it was: the state before it is
        // lost.
        run.frames(3);
        const SlotOutcome failed = snappage_load_slot();
        EXPECT_EQ(failed.result, SlotResult::failed);
        EXPECT_EQ(failed.message, "ERROR: Unable to load slot 3");
        EXPECT_EQ(RomRun::long_at(0x1000), 0u) << "the machine stays reset cold";
    }
}

TEST_F(SnapshotsPage, ASlotWhosePictureDoesNotUnpackShowsNothingOfAnEarlierSlot)
{
    capture(0x03E0);
    // The slot is set directly instead of through snappage_pick_slot, as saving needs just the
    // index. Both slots get the same green picture, 0x03E0.
    nCurrentSlot = 0;
    ASSERT_EQ(snappage_overwrite_slot().result, SlotResult::done);
    nCurrentSlot = 1;
    ASSERT_EQ(snappage_overwrite_slot().result, SlotResult::done);

    // The second slot's picture claims more than the preview holds, which
    // its reader passes over.
    const fs::path second = "MemoryShot/KorvoMemoryShot_2.Korvo";
    std::vector<std::uint8_t> file = MediaFolder::read(second);
    // The string literal ends in a zero byte that the file need not have after the tag; the - 1
    // leaves it out of the search, so four bytes are matched.
    const auto shot = std::search(file.begin(), file.end(), std::begin("SHOT"), std::end("SHOT") - 1);
    ASSERT_NE(shot, file.end());
    // The length stands 12 bytes after the start of the tag, low byte first. Setting its third
    // byte to 0x10 makes it at least 0x100000, or 1048576 bytes, whatever the two bytes below it
    // hold.
    const std::size_t raw_length = static_cast<std::size_t>(shot - file.begin()) + 12;
    file[raw_length + 2] = 0x10;
    std::FILE* out = std::fopen(second.string().c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, file.size(), out);
    // Closing writes out what is still buffered; the changed file has to be complete before the
    // slot is picked.
    std::fclose(out);

    expect_buttons(snappage_pick_slot(0), true, true, true);
    // The preview must really hold the first slot's green at this point, or the black after the
    // next pick would not show that anything was cleared.
    ASSERT_TRUE(preview_is(0x03E0));
    snappage_pick_slot(1);
    EXPECT_TRUE(preview_is(0)) << "the first slot's picture is gone";
}

TEST_F(SnapshotsPage, EachFailedSlotOperationSaysSoWithTheSlotsNumber)
{
    const struct {
        const char* behaviour;
        std::function<SlotOutcome()> operation;
        const char* message;
    } cases[] = {
        {"a slot that cannot be written", snappage_overwrite_slot, "ERROR: Unable to owerwrite slot 10"},
        {"a slot without a file to erase", snappage_erase_slot, "ERROR: Unable to erase slot 10"},
        {"a slot without a file to load", snappage_load_slot, "ERROR: Unable to load slot 10"},
    };
    // No folder for the slot files: a file of that name is in the way.
    fs::remove_all("MemoryShot");
    // The folder has to be removed first: fopen cannot open a directory for writing and would
    // return null, which fclose does not accept. The empty file then keeps a folder of that name
    // from being made.
    std::fclose(std::fopen("MemoryShot", "wb"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // Index 9 is the slot that the messages call 10. It is set anew in each round, so no
        // operation depends on what the one before it did to the selection.
        nCurrentSlot = 9;
        const SlotOutcome outcome = c.operation();
        EXPECT_EQ(outcome.result, SlotResult::failed);
        EXPECT_EQ(outcome.message, c.message);
    }
}

TEST_F(SnapshotsPage, AScreenshotNamesItsFileOrWhyItCouldNotBeMade)
{
    capture(0x001F);
    // The rows build on each other. The second GIF becomes 001 because 000 exists, while the TGA
    // starts at 000, as numbers are counted for each format. The row without the folder comes last
    // since it deletes the earlier files, which also brings the GIF number back to 000.
    const struct {
        const char* behaviour;
        std::int32_t gif;
        bool shot_folder;
        const char* text;
        const char* file;
    } cases[] = {
        {"a GIF is written", 1, true, "shot\\Korvo_000.gif saved.", "shot/Korvo_000.gif"},
        {"the next GIF takes the next number", 1, true, "shot\\Korvo_001.gif saved.", "shot/Korvo_001.gif"},
        {"a TGA is written", 0, true, "shot\\Korvo_000.tga saved.", "shot/Korvo_000.tga"},
        {"without its folder nothing is written", 1, false, "ERROR: Unable to create shot\\Korvo_000.gif !",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        if (!c.shot_folder)
            fs::remove_all("shot");
        g_screenshot_gif = c.gif;
        EXPECT_EQ(snappage_save_screenshot(), c.text);
        if (c.file) {
            EXPECT_TRUE(fs::exists(c.file));
        }
    }
}

TEST_F(SnapshotsPage, TheRecordingButtonStartsAndStopsOneFileOfTheChosenFormat)
{
    // The rows share one sound folder, so the third finds song_000.ym already there and takes 001,
    // while the WAV file does not affect the YM numbers.
    const struct {
        const char* behaviour;
        std::int32_t wav;
        int frames;
        const char* start_status;
        const char* stop_status;
        const char* file; // what is left, none for nothing
    } cases[] = {
        {"a WAV recording holds the frames it ran", 1, 10, "Recording music file sound\\song_000.wav ...",
         "Music file sound\\song_000.wav saved.", "sound/song_000.wav"},
        {"a YM recording begins with the tune's first sound", 0, 10, "Recording music file sound\\song_000.ym ...",
         "Music file sound\\song_000.ym saved.", "sound/song_000.ym"},
        {"a YM recording stopped before any sound leaves no file", 0, 1,
         "Recording music file sound\\song_001.ym ...", "Recording canceled.", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // A cold reset starts the tune from its beginning for each recording. The last row relies
        // on this: its single frame ends before the tune has made a sound, so the recording is
        // canceled.
        machine_reset(true);
        g_record_wav = c.wav;
        const RecorderTexts started = snappage_toggle_recording();
        EXPECT_STREQ(started.button, "Stop Recording");
        EXPECT_EQ(started.status, c.start_status);
        EXPECT_NE(g_active_recorder, nullptr);
        // Asks for the texts without toggling, as the page does when it opens, so the recording
        // goes on.
        EXPECT_EQ(snappage_recorder_texts().status, "SOUND is actually recording !") << "as the page reopens";
        // Switching the format while recording changes only the next one.
        g_record_wav = 1 - c.wav;
        run.frames(c.frames);
        const RecorderTexts stopped = snappage_toggle_recording();
        EXPECT_STREQ(stopped.button, "Start Recording");
        // The status names the file with the extension it was started with, although g_record_wav
        // has held the other format since.
        EXPECT_EQ(stopped.status, c.stop_status);
        EXPECT_EQ(g_active_recorder, nullptr);
        if (c.file) {
            // A WAV header alone takes 44 bytes, so a larger file holds samples as well; the YM
            // file is held to the same limit.
            EXPECT_GT(fs::file_size(c.file), 44u);
        }
    }
    // Counts the WAV and the first YM file. The canceled recording was given the name song_001.ym
    // but must not leave a file under it.
    EXPECT_EQ(folder.files("sound").size(), 2u) << "one file for each recording that was heard";
}

TEST_F(SnapshotsPage, AWavRecordingWhoseFileCannotBeMadeIsNotReportedSaved)
{
    // Without its folder the file cannot be created. The test looks for the error in the text
    // returned by the second toggle, the one that stops the recording, where a saved file would
    // otherwise be reported.
    fs::remove_all("sound");
    g_record_wav = 1;
    snappage_toggle_recording();
    run.frames(3);
    EXPECT_EQ(snappage_toggle_recording().status, "ERROR: Unable to create sound\\song_000.wav !");
    // The failed recording must not bring the folder back either.
    EXPECT_FALSE(fs::exists("sound"));
}

} // namespace
