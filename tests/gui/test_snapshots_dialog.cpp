// The snapshots and recorders page under Wine, driven through its
// controls: a slot saved, its picture painted, loaded (which runs the
// machine), erased and failing to load; a screenshot written from its
// button; and a recording started and stopped from the page, which leaves
// its WAV file.
#include "tests/gui/page_harness.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "gui/page_resource.h"
#include "gui/snapshots_page.h"
#include "m68k/ym_tune.h"
#include "machine/memory.h"
#include "media/shot.h"
#include "media/snapshot.h"

namespace {

namespace fs = std::filesystem;
using Korvo = KorvoOnWine;

// The file is complete before its path is returned, as the temporary stream closes at the end of
// its statement. The path is absolute, so it does not depend on the current folder later on.
std::string write_rom()
{
    std::ofstream("tune.img", std::ios::binary)
        .write(reinterpret_cast<const char*>(k_m68k_ym_tune), k_m68k_ym_tune_size);
    return (fs::current_path() / "tune.img").string();
}

// The machine runs the YM tune.
auto* const korvo_environment = ::testing::AddGlobalTestEnvironment(new KorvoOnWine(write_rom));

class SnapshotsDialog : public ::testing::Test {
protected:
    // The slot picked is a global that outlives the page. Put back to -1, no slot, it lets the
    // next test open the page with nothing picked.
    ~SnapshotsDialog() override { nCurrentSlot = -1; }
    DialogAnswers dialogs;
};

// The colour in the middle of the picture area as the screen shows it.
COLORREF picture_middle(HWND page)
{
    // Reads from the window itself and not from the stored picture, so a slot whose picture was
    // loaded but not painted would fail the checks.
    HWND area = control(page, IDC_SNAP_PICTURE);
    RECT r;
    GetClientRect(area, &r);
    HDC dc = GetDC(area);
    const COLORREF c = GetPixel(dc, r.right / 2, r.bottom / 2);
    ReleaseDC(area, dc);
    return c;
}

// One slot goes through its whole life, each step starting from the last: empty, saved, picked
// again, loaded over a machine that has moved on, and erased.
TEST_F(SnapshotsDialog, ASlotIsSavedPreviewedLoadedAndErasedFromItsButtons)
{
    ASSERT_TRUE(Korvo::started());
    Korvo::run();
    Korvo::frames(4);
    // The picture a user leaves for the GUI with: pure red.
    std::fill(g_capture_image, g_capture_image + capture_pixels, 0x7C00);
    // Has to follow the fill and come before the page opens, since the title counts the colours of
    // the picture. $7C00 is red at its full five bits with green and blue at 0.
    shot_build_colours();
    HWND page = Korvo::open(page_snapshots);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(text_of(page, IDC_SNAP_TITLE), "Screen Shot Preview (2 colours) :") << "red, and black always";
    for (int id : {IDC_SNAP_OVERWRITE, IDC_SNAP_LOAD, IDC_SNAP_ERASE})
        EXPECT_FALSE(enabled(page, id)) << id << " before a slot is picked";

    // The slot buttons have consecutive ids and count from 0: index 4 is the slot the messages and
    // the file name call 5.
    click(page, IDC_SNAP_SLOT_1 + 4);
    EXPECT_EQ(nCurrentSlot, 4);
    EXPECT_TRUE(enabled(page, IDC_SNAP_OVERWRITE));
    EXPECT_FALSE(enabled(page, IDC_SNAP_LOAD)) << "an empty slot cannot be loaded";
    EXPECT_FALSE(enabled(page, IDC_SNAP_ERASE));
    EXPECT_EQ(picture_middle(page), RGB(0, 0, 0)) << "an empty slot shows black";

    // The tune counts its frames in the byte at $1000.
    const std::uint8_t saved_frame = g_ram_base[0x1000 ^ 1];
    // Overwrite also fills an empty slot, and Load and Erase become available without the slot
    // being picked again.
    click(page, IDC_SNAP_OVERWRITE);
    ASSERT_EQ(dialogs.texts(), std::vector<std::string>{"Slot 5 has been overwritten."});
    EXPECT_EQ(dialogs.boxes[0].caption, "Korvo v1.40b");
    const auto shows_the_saved_slot = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_TRUE(enabled(page, IDC_SNAP_LOAD));
        EXPECT_TRUE(enabled(page, IDC_SNAP_ERASE));
        // Near-red is accepted instead of one exact value, because the five-bit colour is widened
        // to eight on its way to the screen.
        const COLORREF painted = picture_middle(page);
        EXPECT_TRUE(GetRValue(painted) > 240 && GetGValue(painted) < 16 && GetBValue(painted) < 16)
            << "the slot's picture is painted: " << std::hex << painted;
    };
    shows_the_saved_slot("at once after the save");
    click(page, IDC_SNAP_SLOT_1 + 4);
    shows_the_saved_slot("picked again");

    // Six more frames move the tune's counter on; without that the load below could not be told
    // from doing nothing.
    Korvo::run();
    Korvo::frames(6);
    // The RAM keeps the two bytes of each 16-bit word swapped, so the ST's byte $1000 is found at
    // index $1001, which is what ^ 1 gives.
    ASSERT_NE(g_ram_base[0x1000 ^ 1], saved_frame);
    page = Korvo::open(page_snapshots);
    click(page, IDC_SNAP_LOAD);
    Korvo::pump();
    EXPECT_EQ(g_current_page, page_none) << "the GUI is left";
    EXPECT_EQ(g_run_state, run_running) << "the machine runs";
    EXPECT_EQ(g_ram_base[0x1000 ^ 1], saved_frame) << "from where the slot was saved";

    Korvo::frames(2);
    page = Korvo::open(page_snapshots);
    EXPECT_TRUE(ticked(page, IDC_SNAP_SLOT_1 + 4)) << "the page opens on the slot picked";
    click(page, IDC_SNAP_ERASE);
    // The file carries the number shown to the user, so index 4 gives 5.
    EXPECT_FALSE(fs::exists("MemoryShot/KorvoMemoryShot_5.Korvo"));
    EXPECT_EQ(picture_middle(page), RGB(0, 0, 0)) << "the erased slot's picture is cleared";
    EXPECT_FALSE(enabled(page, IDC_SNAP_LOAD)) << "an empty slot, as a pick shows it";
    EXPECT_FALSE(enabled(page, IDC_SNAP_ERASE));
    EXPECT_TRUE(enabled(page, IDC_SNAP_OVERWRITE)) << "it can be filled again";
    EXPECT_EQ(g_current_page, page_snapshots) << "the GUI stays";
}

TEST_F(SnapshotsDialog, TheScreenshotButtonNamesTheFileItWrote)
{
    ASSERT_TRUE(Korvo::started());
    HWND page = Korvo::open(page_snapshots);
    ASSERT_NE(page, nullptr);
    // The format is a global shared with the other tests, so the last click below puts GIF back.
    EXPECT_TRUE(ticked(page, IDC_SNAP_GIF));
    click(page, IDC_SNAP_TGA);
    EXPECT_EQ(g_screenshot_gif, 0);
    click(page, IDC_SNAP_SCREENSHOT);
    // The first picture takes number 000; the name's ending follows the format radio just clicked.
    EXPECT_EQ(text_of(page, IDC_SNAP_TITLE), "shot\\Korvo_000.tga saved.");
    EXPECT_TRUE(fs::exists("shot/Korvo_000.tga"));
    click(page, IDC_SNAP_GIF);
    EXPECT_EQ(g_screenshot_gif, 1);
}

TEST_F(SnapshotsDialog, ARecordingStartedAndStoppedFromThePageWritesItsFile)
{
    ASSERT_TRUE(Korvo::started());
    HWND page = Korvo::open(page_snapshots);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(ticked(page, IDC_SNAP_WAV));
    EXPECT_EQ(text_of(page, IDC_SNAP_RECORD), "Start Recording");
    click(page, IDC_SNAP_RECORD);
    EXPECT_EQ(text_of(page, IDC_SNAP_RECORD), "Stop Recording");
    EXPECT_EQ(text_of(page, IDC_SNAP_STATUS), "Recording music file sound\\song_000.wav ...");

    // The recording goes on after the GUI is left: the 25 frames run between its start and its
    // stop, and the page opened again must offer the stop.
    Korvo::run();
    Korvo::frames(25);
    page = Korvo::open(page_snapshots);
    EXPECT_EQ(text_of(page, IDC_SNAP_STATUS), "SOUND is actually recording !") << "as the page opens again";
    click(page, IDC_SNAP_RECORD);
    EXPECT_EQ(text_of(page, IDC_SNAP_RECORD), "Start Recording");
    EXPECT_EQ(text_of(page, IDC_SNAP_STATUS), "Music file sound\\song_000.wav saved.");
    // Read only after the stop, when the page has said that the file is saved.
    const std::vector<std::uint8_t> wav = MediaFolder::read("sound/song_000.wav");
    // 44 + 2 * 882 * 20 = 35324 bytes, the sound of 20 frames where 25 were run, which leaves room
    // for a few frames lost at the start or end.
    ASSERT_GT(wav.size(), 44u + 2 * 882 * 20) << "a header and the frames that ran";
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");

    // A single click clears this box, so it is expected to be ticked at the start; the format
    // radios after it end on WAV, as the test found them.
    click(page, IDC_SNAP_WAIT_YM);
    EXPECT_EQ(g_wait_ym_write, 0);
    click(page, IDC_SNAP_YM);
    EXPECT_EQ(g_record_wav, 0);
    click(page, IDC_SNAP_WAV);
    EXPECT_EQ(g_record_wav, 1);
}

} // namespace
