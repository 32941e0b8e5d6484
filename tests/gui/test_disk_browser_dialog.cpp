// The disk browser under Wine, driven through its controls: the tree of
// the host's drives opened on the folder last chosen, with its folders and
// archives; the images of a folder and of an archive in the list; a floppy
// made with mtools picked, inserted and booted by EmuTOS, as a file and
// inside an archive; the reset question answered No; an image that the
// probe does not recognise and one that does not load; a changed image
// that cannot be written back; list changes that are no selection; the
// reset, eject and setting boxes.
#include "tests/gui/page_harness.h"

#include <filesystem>
#include <fstream>

#include "floppy/disk.h"
#include "gui/disk_browser.h"
#include "gui/page_resource.h"
#include "machine/memory.h"
#include "tests/floppy/deflate_writer.h"
#include "tests/floppy/disk_fixtures.h"

namespace {

namespace fs = std::filesystem;
using Korvo = KorvoOnWine;

// The machine runs EmuTOS; the folder holds what the browser shows.
std::string start_files()
{
    // The stream is a temporary that closes at the end of this statement, so the settings file is
    // complete on disk before the function returns the ROM's path.
    std::ofstream("Korvo.ini") << "[Graphics]\r\nbAskFullscreen=0\r\n";
    return host_path(KORVO_ETOS_ROM);
}

// The initialiser of this variable registers the environment before the tests run. GoogleTest
// takes ownership of the object, so it must not be deleted here. One running program serves all
// the tests below, and its pages, settings and drive carry over from one to the next unless a test
// sets them.
auto* const korvo_environment = ::testing::AddGlobalTestEnvironment(new KorvoOnWine(start_files));

// The constructor rewrites the files and settings that a test may have changed, but removes no
// other files. A test that compares a whole listing therefore needs a folder without another
// test's extra images.
class DiskBrowserDialog : public ::testing::Test {
protected:
    DiskBrowserDialog()
    {
        // A hundred letters are no disk image of any kind. The names put these files in the list,
        // yet picking one ends in an unknown format and inserts nothing, even with auto-insert on.
        const fixture::Bytes junk(100, 'x');
        fs::create_directories("disks/sub");
        fs::create_directories("disks/.hidden");
        // The names are given out of order and in mixed case, so that the sorted list can be told
        // from the order of creation. The text file is there to be left out.
        for (const char* name : {"b.st", "A.msa", "d.fdi", "c.dim", "notes.txt"})
            fixture::write_file(std::string("disks/") + name, junk);
        fixture::write_file("disks/pack.zip",
                            fixture::zip_archive({fixture::stored_member("GAME.ST", junk),
                                                  fixture::stored_member("readme.txt", junk),
                                                  fixture::stored_member("games/BOOT.MSA", junk)}));
        std::snprintf(Directory, sizeof Directory, "%s\\", disks().c_str());
        // With both settings on, a single pick probes, inserts and asks about the reset. Tests
        // that want the probe alone switch auto-insert off before they pick.
        AutoInsertDiskA = 1;
        AutoAskReset = 1;
    }
    // The drive is a global of the running program, so an image left in it would make the next
    // test's pick of the same path count as already inserted.
    ~DiskBrowserDialog() override { disk_eject(g_drive_a); }

    // The folder the browser shows, as the program names it.
    static std::string disks() { return (fs::current_path() / "disks").string(); }

    // The page as it opens afresh.
    static HWND open_page()
    {
        // Going by way of another page makes the browser open again even if it is the current
        // page, so it reads Directory and the settings that the test has just changed.
        Korvo::open(page_snapshots);
        return Korvo::open(page_disk_browser);
    }

    static std::string item_text(HWND tree, HTREEITEM item)
    {
        // Zeroed, so that a call that fails gives an empty string. The size passed below counts
        // the terminator, which leaves room for 127 characters.
        char text[128] = {};
        TVITEMA tv = {};
        tv.mask = TVIF_TEXT | TVIF_HANDLE;
        tv.hItem = item;
        tv.pszText = text;
        tv.cchTextMax = sizeof text;
        TreeView_GetItem(tree, &tv);
        return text;
    }

    // The floppy made with mtools, in the folder the browser shows and
    // inside an archive there; false when the build could not make it.
    static bool place_boot_disks()
    {
        // An empty result stands for a floppy image that could not be read. The callers then skip
        // their test and do not fail it.
        const fixture::Bytes disk = fixture::read_file(host_path(KORVO_BOOT_DISK));
        if (disk.empty())
            return false;
        fixture::write_file("disks/BOOT.ST", disk);
        // The archive holds the same floppy compressed and inside a folder, so booting from it
        // exercises both the unpacking and a member name that contains a slash.
        fixture::write_file("disks/boot.zip", fixture::zip_archive({fixture::deflated_member(
                                                  "games/BOOT.ST", disk, fixture::deflate_fixed(disk))}));
        return true;
    }

    // Picks an image in the list, in the folder or in one of its archives.
    static void pick(HWND page, const char* archive, const char* image)
    {
        HWND tree = control(page, IDC_DISK_TREE);
        if (archive) {
            const HTREEITEM folder = TreeView_GetSelection(tree);
            // The expansion comes first because child() finds only items that are already in the
            // tree.
            TreeView_Expand(tree, folder, TVE_EXPAND);
            TreeView_SelectItem(tree, child(tree, folder, archive));
        }
        // The list is searched after the tree selection has changed, since that selection decides
        // which images it holds.
        HWND list = control(page, IDC_DISK_LIST);
        select_row(list, list_row(list, image));
    }

    // A null parent stands for the top of the tree, where the drives are. The texts come back in
    // the order shown, so callers can check the sorting too.
    static std::vector<std::string> children(HWND tree, HTREEITEM parent)
    {
        std::vector<std::string> texts;
        for (HTREEITEM i = parent ? TreeView_GetChild(tree, parent) : TreeView_GetRoot(tree); i;
             i = TreeView_GetNextSibling(tree, i))
            texts.push_back(item_text(tree, i));
        return texts;
    }

    // Looks at direct children only and compares the exact text, case included. The result is null
    // when there is no such item.
    static HTREEITEM child(HWND tree, HTREEITEM parent, const std::string& text)
    {
        for (HTREEITEM i = TreeView_GetChild(tree, parent); i; i = TreeView_GetNextSibling(tree, i))
            if (item_text(tree, i) == text)
                return i;
        return nullptr;
    }

    // Records the message boxes and replies to them from a queue. An answer has to be queued
    // before the click or pick that raises its box, because the box is answered while that call is
    // still running.
    DialogAnswers dialogs;
};

TEST_F(DiskBrowserDialog, TheTreeReopensTheFolderLastChosenAndListsItsImagesSorted)
{
    ASSERT_TRUE(Korvo::started());
    HWND page = open_page();
    ASSERT_NE(page, nullptr);
    HWND tree = control(page, IDC_DISK_TREE);
    // The top items are drives written as a letter and a colon, hence two characters. A and B must
    // not appear among them.
    for (const std::string& drive : children(tree, nullptr)) {
        SCOPED_TRACE(drive);
        EXPECT_EQ(drive.size(), 2u);
        EXPECT_GE(drive[0], 'C') << "the floppy drives are the emulated machine's";
    }
    // The test has not touched the tree yet, so this selection comes from the page itself, which
    // walked down the stored Directory while opening.
    const HTREEITEM folder = TreeView_GetSelection(tree);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(item_text(tree, folder), "disks");
    EXPECT_EQ(std::string(Directory), disks() + "\\");
    EXPECT_EQ(list_texts(control(page, IDC_DISK_LIST)),
              (std::vector<std::string>{"A.msa", "b.st", "c.dim", "d.fdi"}));

    TreeView_Expand(tree, folder, TVE_EXPAND);
    EXPECT_EQ(children(tree, folder), (std::vector<std::string>{"pack.zip", "sub"})) << "no folder beginning with a dot";
    const HTREEITEM sub = child(tree, folder, "sub");
    ASSERT_NE(sub, nullptr);
    // The button can only go away now: expanding is the moment at which the folder turns out to
    // have nothing to show.
    TreeView_Expand(tree, sub, TVE_EXPAND);
    TVITEMA tv = {};
    // Only the child count is asked for, so no text buffer is needed.
    tv.mask = TVIF_CHILDREN | TVIF_HANDLE;
    tv.hItem = sub;
    TreeView_GetItem(tree, &tv);
    EXPECT_EQ(tv.cChildren, 0) << "an empty folder loses its expand button";

    const HTREEITEM pack = child(tree, folder, "pack.zip");
    ASSERT_NE(pack, nullptr);
    // Selecting an archive treats it as a folder: its images fill the list, and its path, ended by
    // a backslash, becomes the new Directory.
    TreeView_SelectItem(tree, pack);
    EXPECT_EQ(list_texts(control(page, IDC_DISK_LIST)), (std::vector<std::string>{"GAME.ST", "games/BOOT.MSA"}));
    EXPECT_EQ(std::string(Directory), disks() + "\\pack.zip\\");
}

// The long that TEST.PRG leaves at $3F0 once it ran from the AUTO folder.
std::uint32_t boot_mark()
{
    std::uint32_t v = 0;
    // Memory keeps the two bytes of each 16-bit word swapped, so the address is flipped in its
    // lowest bit. The bytes at $3F0 to $3F3 are read from offsets 3F1, 3F0, 3F3 and 3F2 and joined
    // with the highest first, as the 68000 stores a long.
    for (std::uint32_t a = 0x3F0; a < 0x3F4; ++a)
        v = v << 8 | g_ram_base[a ^ 1];
    return v;
}

TEST_F(DiskBrowserDialog, AFloppyPickedInTheBrowserIsInsertedAndBootsAfterTheResetQuestion)
{
    ASSERT_TRUE(Korvo::started());
    // The boot needs both the ROM and the floppy image. Either may be absent on a given machine,
    // which skips the test and does not count as a failure.
    if (!fs::exists(KORVO_ETOS_ROM))
        GTEST_SKIP() << "no EmuTOS image at " KORVO_ETOS_ROM;
    if (!place_boot_disks())
        GTEST_SKIP() << "no floppy made by mtools at " KORVO_BOOT_DISK;
    const struct {
        const char* behaviour;
        const char* archive;
        const char* image;
        const char* write_flush;
    } cases[] = {
        {"a floppy image file", nullptr, "BOOT.ST", "Supported"},
        {"a floppy inside an archive's folder", "boot.zip", "games/BOOT.ST", "Not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // The first round's box is still recorded, and it would spoil both the count of one and
        // the look at box 0 in the second round.
        dialogs.boxes.clear();
        HWND page = open_page();
        pick(page, c.archive, c.image);
        EXPECT_EQ(text_of(page, IDC_DISK_FORMAT), "Standard ST Disk Image.");
        EXPECT_EQ(text_of(page, IDC_DISK_SIZE), "720KB");
        EXPECT_EQ(text_of(page, IDC_DISK_TRACKS) + "/" + text_of(page, IDC_DISK_SIDES) + "/" +
                      text_of(page, IDC_DISK_SECTORS),
                  "80/2/9");
        EXPECT_EQ(text_of(page, IDC_DISK_COMPLETE), "100.00%");
        EXPECT_EQ(text_of(page, IDC_DISK_WRITE_FLUSH), c.write_flush);
        // Built after the pick, because choosing an archive changes Directory. In the second case
        // it ends in boot.zip and a backslash, and the image adds games/BOOT.ST.
        const std::string path = std::string(Directory) + c.image;
        ASSERT_EQ(dialogs.boxes.size(), 1u) << "one pick inserts and asks";
        EXPECT_EQ(dialogs.boxes[0].text, "Do you want to RESET and run the ST ?");
        EXPECT_EQ(dialogs.boxes[0].caption, path);
        EXPECT_TRUE(g_drive_a.loaded);
        EXPECT_EQ(std::string(DriveA), path);

        // The GUI is left only once the waiting messages have been handled, so the page and the
        // run state are checked after this. No answer was queued, and the box is taken as answered
        // Yes.
        Korvo::pump();
        EXPECT_EQ(g_current_page, page_none) << "Yes leaves the GUI";
        EXPECT_EQ(g_run_state, run_running);
        // Booting takes an unknown number of frames, so the mark is polled every 25 and the wait
        // ends as soon as it appears. At most 36 rounds, or 900 frames, are run.
        for (int frames = 0; frames < 900 && boot_mark() != ~0x12345678u; frames += 25)
            Korvo::frames(25);
        EXPECT_EQ(boot_mark(), ~0x12345678u) << "EmuTOS ran the floppy's AUTO program";
    }
}

TEST_F(DiskBrowserDialog, InsertAnsweredNoKeepsTheImageInAndTheGuiOpen)
{
    ASSERT_TRUE(Korvo::started());
    if (!place_boot_disks())
        GTEST_SKIP() << "no floppy made by mtools at " KORVO_BOOT_DISK;
    // Off, so that picking and inserting can be seen apart: the pick must leave the drive empty
    // and ask nothing, and the button does the rest.
    AutoInsertDiskA = 0;
    FloppyAProtected = 1;
    HWND page = open_page();
    pick(page, nullptr, "BOOT.ST");
    EXPECT_FALSE(g_drive_a.loaded) << "without auto-insert a pick only probes";
    EXPECT_TRUE(dialogs.boxes.empty());

    dialogs.answers.push_back(IDNO);
    click(page, IDC_DISK_INSERT);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    // Handles whatever the answer may have queued, so that a GUI about to close would show it
    // before the checks below.
    Korvo::pump();
    EXPECT_EQ(g_current_page, page_disk_browser) << "No keeps the GUI";
    EXPECT_EQ(g_run_state, run_gui);
    EXPECT_TRUE(g_drive_a.loaded);
    EXPECT_TRUE(visible(page, IDC_DISK_DRIVE_FULL));
    EXPECT_FALSE(visible(page, IDC_DISK_DRIVE_EMPTY));
    EXPECT_TRUE(enabled(page, IDC_DISK_PROTECT));
    EXPECT_TRUE(ticked(page, IDC_DISK_PROTECT)) << "the box shows the setting again";
    EXPECT_EQ(text_of(page, IDC_DISK_IMAGE), "BOOT.ST");

    // Auto-insert is on again, so only the check for the image already in the drive can keep this
    // pick from inserting and asking a second time.
    AutoInsertDiskA = 1;
    HWND list = control(page, IDC_DISK_LIST);
    // Index -1 applies the change to all rows. The row has to lose its selection first, as
    // selecting a row that is already selected changes nothing and would not reach the page.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    SetDlgItemTextA(page, IDC_DISK_FORMAT, "untouched");
    pick(page, nullptr, "BOOT.ST");
    EXPECT_EQ(text_of(page, IDC_DISK_FORMAT), "untouched") << "the image in drive A is not probed again";
    EXPECT_EQ(dialogs.boxes.size(), 1u) << "nor inserted again";
}

TEST_F(DiskBrowserDialog, AnImageThatDoesNotLoadShowsTheEmptyDrive)
{
    ASSERT_TRUE(Korvo::started());
    const fixture::Bytes st = fixture::st_image({80, 2, 9});
    fixture::ZipMember damaged = fixture::deflated_member("BAD.ST", st, fixture::deflate_fixed(st));
    damaged.crc ^= 1; // the probe reads the member's start; the load finds the fault
    fixture::write_file("disks/bad.zip", fixture::zip_archive({damaged}));
    // A name left from before, so that the empty DriveA below shows that the failed load cleared
    // it.
    std::snprintf(DriveA, sizeof DriveA, "C:\\old\\GAME.ST");
    HWND page = open_page();
    // Auto-insert is on from the constructor, so this one pick runs the probe, which succeeds, and
    // then the load, which fails.
    pick(page, "bad.zip", "BAD.ST");
    EXPECT_EQ(text_of(page, IDC_DISK_FORMAT), "Standard ST Disk Image.") << "the probe knows it";
    EXPECT_FALSE(g_drive_a.loaded);
    EXPECT_STREQ(DriveA, "");
    EXPECT_TRUE(dialogs.boxes.empty()) << "no question";
    EXPECT_TRUE(visible(page, IDC_DISK_DRIVE_EMPTY));
    EXPECT_FALSE(visible(page, IDC_DISK_DRIVE_FULL));
    EXPECT_FALSE(enabled(page, IDC_DISK_PROTECT));
    EXPECT_EQ(text_of(page, IDC_DISK_IMAGE), "");
}

TEST_F(DiskBrowserDialog, AnImageThatFailsToProbeShowsUnknownFormatAndIsNotInserted)
{
    ASSERT_TRUE(Korvo::started());
    HWND page = open_page();
    ASSERT_NE(page, nullptr);
    HWND list = control(page, IDC_DISK_LIST);
    // Text is planted in the fields so that empty ones afterwards prove that the page cleared
    // them, and not that they had never been filled.
    for (int id : {IDC_DISK_SIZE, IDC_DISK_TRACKS, IDC_DISK_SECTORS, IDC_DISK_SIDES, IDC_DISK_COMPLETE})
        SetDlgItemTextA(page, id, "stale");
    select_row(list, list_row(list, "b.st"));
    EXPECT_EQ(text_of(page, IDC_DISK_NAME), "b.st");
    EXPECT_EQ(text_of(page, IDC_DISK_FORMAT), "Unknown image format.");
    for (int id : {IDC_DISK_SIZE, IDC_DISK_TRACKS, IDC_DISK_SECTORS, IDC_DISK_SIDES, IDC_DISK_COMPLETE})
        EXPECT_EQ(text_of(page, id), "") << id;
    EXPECT_FALSE(g_drive_a.loaded);
    EXPECT_TRUE(visible(page, IDC_DISK_DRIVE_EMPTY));
    EXPECT_FALSE(visible(page, IDC_DISK_DRIVE_FULL));
    EXPECT_TRUE(dialogs.boxes.empty()) << "no question, even with auto-insert";
    // The path is kept although the format is unknown, so the page knows which file was picked
    // even when it does not insert it.
    EXPECT_EQ(std::string(g_diskpage_selected_path), disks() + "\\b.st");
}

// The width of a field's text in the field's font, and the field's own.
struct TextFit {
    int text;
    int field;
};
TextFit fit_of(HWND page, int id)
{
    HWND field = control(page, id);
    const std::string text = text_of(page, id);
    HDC dc = GetDC(field);
    // The text is measured in the font selected into the device context, which is not the field's
    // own to begin with. The old font is put back before the context is released, since the
    // field's font still belongs to the dialog.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(field, WM_GETFONT, 0, 0)));
    SIZE size = {};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(field, dc);
    RECT r;
    GetClientRect(field, &r);
    // A client rectangle starts at 0, so its right edge is the field's width in pixels, the same
    // unit as the measured text.
    return {size.cx, r.right};
}

TEST_F(DiskBrowserDialog, EachInformationFieldHoldsTheWholeTextOfEveryKindOfImage)
{
    ASSERT_TRUE(Korvo::started());
    // The images here are real, so with auto-insert on each pick would insert one and raise the
    // reset question. Only the probe's texts are wanted.
    AutoInsertDiskA = 0;
    const fixture::Geometry g{80, 2, 9};
    const fixture::Bytes flat = fixture::st_image(g);
    std::vector<fixture::FdiTrack> tracks;
    // A full disk of 80 x 2 = 160 tracks, so the FDI fields show numbers as wide as those of the
    // other kinds.
    for (int t = 0; t < g.tracks; ++t)
        for (int h = 0; h < g.sides; ++h)
            tracks.push_back(fixture::fdi_plain_track(t, h, g.sectors));
    struct Image {
        const char* name;
        fixture::Bytes bytes;
    };
    const Image images[] = {
        {"kind.st", flat},
        {"kind.msa", fixture::msa_file(flat, g, true)},
        {"kind.dim", fixture::dim_file(flat, g)},
        {"kind.fdi", fixture::fdi_file(g.tracks, g.sides, tracks)},
    };
    for (const Image& image : images)
        fixture::write_file(std::string("disks/") + image.name, image.bytes);
    HWND page = open_page();
    ASSERT_NE(page, nullptr);
    HWND list = control(page, IDC_DISK_LIST);
    // The junk file b.st comes last to bring the message for an unknown format into the
    // measurement.
    for (const char* name : {"kind.st", "kind.msa", "kind.dim", "kind.fdi", "b.st"}) {
        SCOPED_TRACE(name);
        select_row(list, list_row(list, name));
        // Makes sure that the pick has reached the page. Otherwise the texts of the image before
        // would be measured again and pass unnoticed.
        ASSERT_EQ(text_of(page, IDC_DISK_NAME), name);
        for (int id : {IDC_DISK_NAME, IDC_DISK_SIZE, IDC_DISK_FORMAT, IDC_DISK_TRACKS, IDC_DISK_SECTORS,
                       IDC_DISK_SIDES, IDC_DISK_COMPLETE, IDC_DISK_WRITE_FLUSH}) {
            const TextFit f = fit_of(page, id);
            EXPECT_LE(f.text, f.field) << "\"" << text_of(page, id) << "\" in field " << id;
        }
    }
    // Removed so that these names do not turn up in another test's listing of the same folder.
    for (const Image& image : images)
        fs::remove(std::string("disks/") + image.name);
}

TEST_F(DiskBrowserDialog, AChangeOfTheListThatIsNoSelectionPicksNothing)
{
    ASSERT_TRUE(Korvo::started());
    HWND page = open_page();
    HWND list = control(page, IDC_DISK_LIST);
    const int row = list_row(list, "c.dim");
    select_row(list, row);
    ASSERT_EQ(text_of(page, IDC_DISK_NAME), "c.dim");
    // The marker stands in for the name. A pick would overwrite it, so it tells whether a change
    // of the list was taken for one.
    SetDlgItemTextA(page, IDC_DISK_NAME, "untouched");
    // State 0 under the selected mask clears the selection and leaves the row's other states
    // alone.
    ListView_SetItemState(list, row, 0, LVIS_SELECTED);
    EXPECT_EQ(text_of(page, IDC_DISK_NAME), "untouched") << "a deselection";
    // The focus moves to another row without selecting it. The list reports this as a change of
    // state too, and the page has to tell the two apart.
    ListView_SetItemState(list, list_row(list, "d.fdi"), LVIS_FOCUSED, LVIS_FOCUSED);
    EXPECT_EQ(text_of(page, IDC_DISK_NAME), "untouched") << "the focus alone";
    select_row(list, row);
    EXPECT_EQ(text_of(page, IDC_DISK_NAME), "c.dim") << "a selection again";
}

TEST_F(DiskBrowserDialog, TheResetButtonsResetTheMachineAndKeepTheGui)
{
    ASSERT_TRUE(Korvo::started());
    HWND page = open_page();
    const struct {
        int id;
        bool clears_ram;
    } cases[] = {{IDC_DISK_WARM_RESET, false}, {IDC_DISK_COLD_RESET, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Written again in each round, so that neither result depends on the reset before it. A
        // warm reset keeps the byte at 0x99 and a cold one clears it to 0.
        g_ram_base[0x40000] = 0x99;
        click(page, c.id);
        EXPECT_EQ(g_ram_base[0x40000], c.clears_ram ? 0 : 0x99);
        Korvo::pump();
        EXPECT_EQ(g_current_page, page_disk_browser);
        // The same window handle means that the page stayed open and was not closed and built
        // again.
        EXPECT_EQ(g_page_window, page);
        EXPECT_EQ(g_run_state, run_gui);
    }
}

TEST_F(DiskBrowserDialog, AChangedImageThatCannotBeWrittenBackIsToldBeforeTheResetQuestionAndAtEject)
{
    ASSERT_TRUE(Korvo::started());
    AutoInsertDiskA = 0;
    fixture::write_file("disks/SECOND.ST", fixture::st_image({80, 2, 9}));
    HWND page = open_page();
    const std::string first = disks() + "\\gone\\FIRST.ST";
    // An image whose changes cannot go back: written to, then its folder
    // went away.
    const auto insert_changed_image = [&] {
        fs::create_directories("disks/gone");
        fixture::write_file("disks/gone/FIRST.ST", fixture::st_image({80, 2, 9}));
        std::snprintf(g_diskpage_selected_path, sizeof g_diskpage_selected_path, "%s", first.c_str());
        dialogs.answers.push_back(IDNO);
        click(page, IDC_DISK_INSERT);
        ASSERT_TRUE(g_drive_a.loaded);
        g_drive_a.modified = true;
        fs::remove_all("disks/gone");
        dialogs.boxes.clear();
    };
    const auto expect_told = [&](std::size_t box) {
        // Checked before the box is indexed, because reading past the recorded boxes would crash
        // the run and hide the real failure.
        ASSERT_GT(dialogs.boxes.size(), box);
        EXPECT_EQ(dialogs.boxes[box].caption, "Disk Error !");
        EXPECT_EQ(dialogs.boxes[box].text.rfind("ERROR: Unable to create " + first + " ! ", 0), 0u)
            << dialogs.boxes[box].text;
        EXPECT_NE(dialogs.boxes[box].text.find("the changes made to the disk are lost."), std::string::npos);
    };

    insert_changed_image();
    std::snprintf(g_diskpage_selected_path, sizeof g_diskpage_selected_path, "%s\\SECOND.ST", disks().c_str());
    // The answers are taken in the order of the boxes: OK for the message about the lost changes,
    // then No for the reset question. Queued the other way round, each would go to the wrong box.
    dialogs.answers.push_back(IDOK);
    dialogs.answers.push_back(IDNO);
    click(page, IDC_DISK_INSERT);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    expect_told(0);
    EXPECT_EQ(dialogs.boxes[1].text, "Do you want to RESET and run the ST ?") << "after the failure was told";
    EXPECT_EQ(text_of(page, IDC_DISK_IMAGE), "SECOND.ST") << "the drive as it is";

    // SECOND.ST leaves the drive unchanged here and so raises no message. The changed image is
    // then ejected, with no new image and no reset question to follow.
    insert_changed_image();
    click(page, IDC_DISK_EJECT);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    expect_told(0);
    EXPECT_TRUE(visible(page, IDC_DISK_DRIVE_EMPTY));
    // A second report that was still waiting would come up while the messages are handled, so the
    // count is checked again afterwards.
    Korvo::pump();
    EXPECT_EQ(dialogs.boxes.size(), 1u) << "told once";
}

TEST_F(DiskBrowserDialog, TheBoxesWriteTheirSettingsAndEjectEmptiesDriveA)
{
    ASSERT_TRUE(Korvo::started());
    std::snprintf(DriveA, sizeof DriveA, "C:\\old\\GAME.ST");
    // Set to 1 so that the two can be told apart at the end: after the eject the box is empty and
    // disabled, while the setting behind it is unchanged.
    FloppyAProtected = 1;
    HWND page = open_page();
    EXPECT_TRUE(ticked(page, IDC_DISK_AUTO_INSERT));
    EXPECT_TRUE(ticked(page, IDC_DISK_ASK_RESET));
    // Each click turns a ticked box off, and the setting follows at once, without a button to
    // confirm it.
    click(page, IDC_DISK_AUTO_INSERT);
    EXPECT_EQ(AutoInsertDiskA, 0);
    click(page, IDC_DISK_ASK_RESET);
    EXPECT_EQ(AutoAskReset, 0);
    EXPECT_EQ(text_of(page, IDC_DISK_VERSION), "Korvo v1.40b");

    // No image is loaded, only named. Eject still has to clear the name and show the empty drive.
    click(page, IDC_DISK_EJECT);
    EXPECT_STREQ(DriveA, "");
    EXPECT_EQ(FloppyAProtected, 1) << "the setting keeps its value";
    EXPECT_FALSE(enabled(page, IDC_DISK_PROTECT));
    EXPECT_FALSE(ticked(page, IDC_DISK_PROTECT));
    EXPECT_TRUE(visible(page, IDC_DISK_DRIVE_EMPTY));
    EXPECT_FALSE(visible(page, IDC_DISK_DRIVE_FULL));
    EXPECT_EQ(text_of(page, IDC_DISK_IMAGE), "");
}

} // namespace
