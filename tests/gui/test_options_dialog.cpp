// The options page under Wine, driven through its controls: ROM images
// added through the open-file dialog (with their warnings and columns),
// one made active, one deleted, and the list as the settings save and load
// it; the machine type and RAM switched at once; the frame-skip arrows;
// the notes that say a change waits for the next start.
#include "tests/gui/page_harness.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/settings_store.h"
#include "gui/options_page.h"
#include "gui/page_resource.h"
#include "m68k/ym_tune.h"
#include "machine/memory.h"

namespace {

namespace fs = std::filesystem;
using Korvo = KorvoOnWine;
using Bytes = std::vector<std::uint8_t>;

// The stream is a temporary, so the file is flushed and closed at the end of its statement, before
// the path goes back to the caller. The name is taken relative to the current folder and an
// existing file of that name is replaced; the returned path is absolute, which is what the dialogs
// and the ROM list are compared with.
std::string write_file(const char* name, const Bytes& bytes)
{
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return (fs::current_path() / name).string();
}

// The machine runs the YM tune; the settings come from a file of the
// program's own, so that nothing of the bench's registry is read.
std::string start_files()
{
    std::ofstream("Korvo.ini") << "[Graphics]\r\nbAskFullscreen=0\r\n";
    return write_file("tune.img", Bytes(k_m68k_ym_tune, k_m68k_ym_tune + k_m68k_ym_tune_size));
}

// googletest takes ownership of the environment and deletes it, so the pointer must not be deleted
// here. One environment serves all the tests of this program: settings, ROM list and machine carry
// over from one test to the next.
auto* const korvo_environment = ::testing::AddGlobalTestEnvironment(new KorvoOnWine(start_files));

// A TOS image's first 64 bytes (BRA.S, version, base, BCD date, country).
Bytes tos_image(std::uint8_t major, std::uint8_t minor, std::uint32_t base, std::uint16_t config)
{
    Bytes h(64, 0);
    h[0] = 0x60;
    // $60 $2E branches by $2E from the address after the opcode, so to 2 + $2E = $30, the same
    // place the reset PC below names.
    h[1] = 0x2E;
    h[2] = major;
    h[3] = minor;
    for (int i = 0; i < 4; ++i) {
        // Both longs are big-endian: base $FC0000 gives the bytes 00 FC 00 30 here and 00 FC 00 00
        // for the base on the next line.
        h[4 + i] = static_cast<std::uint8_t>((base + 0x30) >> (24 - 8 * i)); // the reset PC, inside the image
        h[8 + i] = static_cast<std::uint8_t>(base >> (24 - 8 * i));
    }
    // The date goes month, day, century, year in BCD: 11 20 19 85 is shown in the list as
    // 20/11/1985.
    h[0x18] = 0x11;
    h[0x19] = 0x20;
    h[0x1A] = 0x19;
    h[0x1B] = 0x85;
    // The low bit of the word is PAL and the bits above it the country: 1 reads as "USA (PAL)", 0
    // as "USA (NTSC)".
    h[0x1C] = static_cast<std::uint8_t>(config >> 8);
    h[0x1D] = static_cast<std::uint8_t>(config);
    return h;
}

class OptionsDialog : public ::testing::Test {
protected:
    ~OptionsDialog() override
    {
        // The registry outlives the program in the bench: leave no settings
        // for the next korvo.exe to find.
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Korvo");
    }
    // Made anew for each test, so it starts without boxes or files. A test queues in files the
    // paths the open-file dialog answers with, and reads from boxes the messages shown; it clears
    // boxes wherever it wants to judge one step by itself.
    DialogAnswers dialogs;
};

// Reads the row back from the control, so the test sees the texts as the list holds them. Index 0
// is the file's name and index 6 the Active column. A text of 64 characters or more would arrive
// cut short.
std::vector<std::string> row_of(HWND list, int row)
{
    std::vector<std::string> texts;
    for (int column = 0; column < rom_column_count; ++column) {
        char text[64] = {};
        ListView_GetItemText(list, row, column, text, sizeof text);
        texts.push_back(text);
    }
    return texts;
}

// The steps build on each other: the additions fix the row numbers, the activation and the
// deletion change the list, and the save and load must then bring back exactly that state.
TEST_F(OptionsDialog, TheRomListsEditsPersistThroughTheSettingsSaveAndLoad)
{
    ASSERT_TRUE(Korvo::started());
    const std::string tos100 = write_file("tos100.img", tos_image(1, 0, 0xFC0000, 1)); // USA, PAL
    const std::string tos206 = write_file("tos206.img", tos_image(2, 6, 0xE00000, 0));
    const std::string cartridge = write_file("cart.img", {0xAB, 0xCD, 0xEF, 0x42});
    HWND page = Korvo::open(page_options);
    ASSERT_NE(page, nullptr);
    HWND list = control(page, IDC_OPT_ROM_LIST);
    // The row numbers used below count on a list that starts empty.
    EXPECT_EQ(ListView_GetItemCount(list), 0);

    // The notes are the boxes expected for each addition, in the order they appear. Just TOS 1.00
    // is spared the TOS warning, and the last entry repeats tos206 to show that a duplicate brings
    // no box at all.
    const struct {
        std::string path;
        std::vector<std::string> notes;
    } additions[] = {
        {tos100, {optpage_activate_note.text}},
        {tos206, {optpage_tos_warning.text, optpage_activate_note.text}},
        {cartridge, {optpage_tos_warning.text, optpage_activate_note.text}},
        {tos206, {}}, // listed already: refused without a word
    };
    for (const auto& a : additions) {
        SCOPED_TRACE(a.path);
        // Without this the boxes of the earlier additions would be compared again with this one's
        // notes.
        dialogs.boxes.clear();
        // The answer has to be queued before the click, since the click itself opens the dialog
        // that takes it.
        dialogs.files.push_back(a.path);
        click(page, IDC_OPT_ROM_ADD);
        EXPECT_EQ(dialogs.texts(), a.notes);
    }
    // The images were added as tos100, tos206, cart, so this order can only come from sorting.
    // From here on row 0 is the cartridge, row 1 TOS 1.00 and row 2 TOS 2.06.
    ASSERT_EQ(list_texts(list), (std::vector<std::string>{"cart.img", "tos100.img", "tos206.img"}))
        << "one row each, sorted";
    EXPECT_EQ(row_of(list, 1),
              (std::vector<std::string>{"tos100.img", "TOS ROM", "$FC0000", "1.0", "20/11/1985", "USA (PAL)", ""}));
    EXPECT_EQ(row_of(list, 0), (std::vector<std::string>{"cart.img", "Application", "$FA0000", "", "", "", ""}));

    dialogs.boxes.clear();
    // Item -1 addresses all rows at once; a state of 0 under the LVIS_SELECTED mask takes the
    // selection away from each.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    click(page, IDC_OPT_ROM_ACTIVE);
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{optpage_select_note.text}) << "Set Active without a row";

    // A mark in the ST's RAM: a cold reset clears the memory, so finding 0 after the click proves
    // that one took place.
    g_ram_base[0x30000] = 0x77;
    select_row(list, 1);
    click(page, IDC_OPT_ROM_ACTIVE);
    EXPECT_EQ(g_ram_base[0x30000], 0) << "a cold reset";
    EXPECT_EQ(std::string(g_rom_path), tos100) << "the TOS image is loaded";
    // The second TOS image stays without its "Yes", so the activation touched one row and not
    // both.
    EXPECT_EQ(row_of(list, 1)[6], "Yes");
    EXPECT_EQ(row_of(list, 2)[6], "");

    // Row 0 is the inactive cartridge. Once it is gone the rows move up, and the active TOS 1.00
    // is found at row 0.
    select_row(list, 0);
    click(page, IDC_OPT_ROM_DELETE);
    EXPECT_EQ(list_texts(list), (std::vector<std::string>{"tos100.img", "tos206.img"}));
    EXPECT_EQ(romlist_count(), 2);

    settings_save();
    // The list in memory is emptied between saving and loading; otherwise entries that were merely
    // still there could pass for loaded ones.
    romlist_clear();
    settings_load();
    ASSERT_EQ(romlist_count(), 2);
    for (std::int32_t i = 0; i < romlist_count(); ++i) {
        // Position and id are different things: the loop walks positions and asks for the id at
        // each. The order after a load is left open, so the path decides whether the entry should
        // be active.
        const std::int32_t id = romlist_id_at(i);
        const std::string path = romlist_path(id);
        EXPECT_TRUE(path == tos100 || path == tos206) << path;
        EXPECT_EQ(romlist_is_active(id) != 0, path == tos100) << path;
    }
    // Going to another page first makes the options page open again, filled from the loaded list.
    // The page and list handles are fetched anew for the same reason.
    Korvo::open(page_snapshots);
    page = Korvo::open(page_options);
    list = control(page, IDC_OPT_ROM_LIST);
    EXPECT_EQ(list_texts(list), (std::vector<std::string>{"tos100.img", "tos206.img"})) << "as the page opens again";
    EXPECT_EQ(row_of(list, 0)[6], "Yes");
}

// The file must exist while it is added, because its header is read then, and be gone before Set
// Active reads it again. The entry stays in the list in between.
TEST_F(OptionsDialog, ATosImageThatNoLongerLoadsSaysSoWhenMadeActive)
{
    ASSERT_TRUE(Korvo::started());
    const std::string gone = write_file("gone.img", tos_image(1, 4, 0xFC0000, 0));
    HWND page = Korvo::open(page_options);
    dialogs.files.push_back(gone);
    click(page, IDC_OPT_ROM_ADD);
    fs::remove(gone);
    HWND list = control(page, IDC_OPT_ROM_LIST);
    // Looked up by name, since rows added by an earlier test may still be in the list and shift
    // the numbers.
    select_row(list, list_row(list, "gone.img"));
    // The addition of a TOS 1.4 image has brought its own notes; with them cleared, the one box
    // counted below is the load error.
    dialogs.boxes.clear();
    click(page, IDC_OPT_ROM_ACTIVE);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "ERROR: " + gone + " cannot be read.");
    EXPECT_EQ(dialogs.boxes[0].caption, optpage_load_error_caption);
}

TEST_F(OptionsDialog, TheMachineAndItsRamSwitchAtOnce)
{
    ASSERT_TRUE(Korvo::started());
    HWND page = Korvo::open(page_options);
    ASSERT_NE(page, nullptr);
    // The test expects to find an STFM and leaves one behind, since the machine is shared with the
    // other tests.
    EXPECT_TRUE(ticked(page, IDC_OPT_STFM));
    EXPECT_FALSE(enabled(page, IDC_OPT_DAC)) << "no STE DAC on an STFM";
    EXPECT_FALSE(enabled(page, IDC_OPT_RAM_4MB));

    click(page, IDC_OPT_STE);
    EXPECT_EQ(dialogs.texts(), std::vector<std::string>{"Korvo STE mode is far to be perfect. Use STFM mode with TOS "
                                                        "1.0 if you encounter compatibility problem."});
    // Machine is 0 for an STFM and 1 for an STE; the DAC box follows it in both directions without
    // the page being reopened.
    EXPECT_EQ(Machine, 1);
    EXPECT_TRUE(enabled(page, IDC_OPT_DAC));
    click(page, IDC_OPT_STFM);
    EXPECT_EQ(Machine, 0);
    EXPECT_FALSE(enabled(page, IDC_OPT_DAC));

    click(page, IDC_OPT_RAM_512K);
    // RAMSize is a code and g_ram_size the bytes in use: code 0 stands for 512 * 1024. The later
    // click on 1MB also takes the machine back from the small size.
    EXPECT_EQ(RAMSize, 0);
    EXPECT_EQ(g_ram_size, 512u * 1024);
    EXPECT_FALSE(ticked(page, IDC_OPT_RAM_1MB)) << "the radios of a group exclude each other";
    click(page, IDC_OPT_RAM_1MB);
    EXPECT_EQ(g_ram_size, 1024u * 1024);
    click(page, IDC_OPT_ULTRA_FAST);
    EXPECT_EQ(FastDisk, 1);
    click(page, IDC_OPT_REAL_TIME);
    EXPECT_EQ(FastDisk, 0);
}

// The brightest pixel of a box's or radio's label (right of its box) as the
// control draws itself, from 0 to 255.
int label_brightness(HWND button)
{
    RECT r;
    GetClientRect(button, &r);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = r.right;
    // A negative height makes the bitmap top-down, so that row y starts at y * width. At 32 bits a
    // pixel the rows need no padding, which the index arithmetic below relies on.
    info.bmiHeader.biHeight = -r.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP picture = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, picture);
    // Started from black, a pixel the control does not draw counts as 0 and cannot raise the
    // result.
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The control is asked to draw into the memory DC, so the result does not depend on whether
    // another window covers it on the screen.
    SendMessageA(button, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    // GDI may hold drawing back in a batch; the bitmap's memory may be read directly only after a
    // flush.
    GdiFlush();
    int brightest = 0;
    const auto* pixels = static_cast<const std::uint8_t*>(bits);
    // The columns start 2 pixels past the width of a check mark, so the box or radio circle
    // itself, which may be bright on a disabled control too, is left out.
    for (int y = 0; y < r.bottom; ++y)
        for (int x = GetSystemMetrics(SM_CXMENUCHECK) + 2; x < r.right; ++x) {
            const std::uint8_t* p = pixels + 4 * (y * r.right + x);
            // The mean of blue, green and red; the fourth byte is unused. A grey of 192, 192, 192
            // gives 192.
            brightest = std::max(brightest, (p[0] + p[1] + p[2]) / 3);
        }
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(picture);
    DeleteDC(dc);
    return brightest;
}

TEST_F(OptionsDialog, DisabledBoxesAndRadiosAreDrawnDimOnTheBlackPage)
{
    ASSERT_TRUE(Korvo::started());
    HWND page = Korvo::open(page_options);
    ASSERT_NE(page, nullptr);
    // Sets a known machine whatever the test before left, because the DAC box's state depends on
    // it.
    click(page, IDC_OPT_STFM);
    struct Case {
        const char* name;
        int id;
        bool enabled;
    };
    // An ASSERT inside the lambda leaves the lambda alone, so the remaining cases still run. The
    // limits of 140 and 180 lie apart on purpose: a label between them fits neither state.
    const auto check = [&](const Case& c) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(enabled(page, c.id), c.enabled);
        const int brightness = label_brightness(control(page, c.id));
        if (c.enabled)
            EXPECT_GT(brightness, 180) << "in the pages' text colour";
        else
            EXPECT_LT(brightness, 140) << "dimmer than the enabled labels";
    };
    for (const Case& c : {Case{"the 4MB radio, never enabled", IDC_OPT_RAM_4MB, false},
                          Case{"the 512K radio", IDC_OPT_RAM_512K, true},
                          Case{"the STE DAC box on an STFM", IDC_OPT_DAC, false}})
        check(c);
    // The same box is measured enabled and then disabled again, which shows that its dimming
    // follows its state and not the look it had when the page opened.
    click(page, IDC_OPT_STE);
    check({"the STE DAC box, enabled on an STE", IDC_OPT_DAC, true});
    click(page, IDC_OPT_STFM);
    check({"the STE DAC box, disabled again", IDC_OPT_DAC, false});
}

TEST_F(OptionsDialog, TheFrameSkipArrowsAndTheNotesOfChangesForTheNextStart)
{
    ASSERT_TRUE(Korvo::started());
    HWND page = Korvo::open(page_options);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(enabled(page, IDC_OPT_FRAME_SKIP_ARROWS)) << "only in full screen with the video sync";
    EXPECT_EQ(text_of(page, IDC_OPT_FRAME_SKIP), "");

    click(page, IDC_OPT_VBL_SYNC);
    EXPECT_EQ(ForceVBLSync, 1);
    EXPECT_TRUE(enabled(page, IDC_OPT_FRAME_SKIP_ARROWS)) << "the box brings the arrows along until the page reopens";
    // Set after the box is ticked, so the sequence below starts from 0 whatever value the setting
    // had.
    FrameSkip = 0;
    // The delta is subtracted: -1 takes 0 to 1 and +1 takes it back. The second +1 at 0 stays at
    // 0, and -20 would give 20 but is held at 9.
    const struct {
        int delta;
        const char* shown;
    } arrows[] = {{-1, "1"}, {-1, "2"}, {1, "1"}, {1, "0"}, {1, "0"}, {-20, "9"}};
    for (const auto& a : arrows) {
        // The notification the arrows would send is built by hand and sent to the page. An answer
        // of 0 to UDN_DELTAPOS lets the control's own position change go ahead.
        NMUPDOWN move = {};
        move.hdr.hwndFrom = control(page, IDC_OPT_FRAME_SKIP_ARROWS);
        move.hdr.idFrom = IDC_OPT_FRAME_SKIP_ARROWS;
        move.hdr.code = UDN_DELTAPOS;
        move.iDelta = a.delta;
        EXPECT_EQ(SendMessageA(page, WM_NOTIFY, IDC_OPT_FRAME_SKIP_ARROWS, reinterpret_cast<LPARAM>(&move)), 0);
        EXPECT_EQ(text_of(page, IDC_OPT_FRAME_SKIP), a.shown);
    }
    click(page, IDC_OPT_VBL_SYNC);
    EXPECT_EQ(text_of(page, IDC_OPT_FRAME_SKIP), "");

    dialogs.boxes.clear();
    // Ticking and clearing each bring the restart note, hence two boxes, and the setting ends at 0
    // as the next line checks.
    click(page, IDC_OPT_STICKY_SOUND);
    click(page, IDC_OPT_STICKY_SOUND);
    EXPECT_EQ(bSoundStickyFocus, 0);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].text, optpage_restart_note.text);
    EXPECT_EQ(dialogs.boxes[0].caption, "Korvo Message");

    click(page, IDC_OPT_PROFILE);
    EXPECT_EQ(bProfile, 1);
    click(page, IDC_OPT_PROFILE);
    EXPECT_EQ(bProfile, 0);
    // Still the two boxes from before: both clicks on the profile box added none.
    EXPECT_EQ(dialogs.boxes.size(), 2u) << "a box acting at once takes no note";
}

} // namespace
