// The disk browser under Wine, driven through its controls: the tree of
// the host's drives opened on the folder last chosen, with its folders and
// archives; the images of a folder and of an archive in the list; an image
// that the probe does not recognise; list changes that are no selection;
// the reset, eject and setting boxes.
#include "tests/gui/page_harness.h"

#include <filesystem>
#include <fstream>

#include "cpu/memory.h"
#include "floppy/disk.h"
#include "gui/disk_browser.h"
#include "gui/page_resource.h"
#include "tests/floppy/deflate_writer.h"

namespace {

namespace fs = std::filesystem;
using Korvo = KorvoOnWine;

// The machine runs EmuTOS; the folder holds what the browser shows.
std::string start_files()
{
    std::ofstream("Korvo.ini") << "[Graphics]\r\nbAskFullscreen=0\r\n";
    return host_path(KORVO_ETOS_ROM);
}

auto* const korvo_environment = ::testing::AddGlobalTestEnvironment(new KorvoOnWine(start_files));

class DiskBrowserDialog : public ::testing::Test {
protected:
    DiskBrowserDialog()
    {
        const fixture::Bytes junk(100, 'x');
        fs::create_directories("disks/sub");
        fs::create_directories("disks/.hidden");
        for (const char* name : {"b.st", "A.msa", "d.fdi", "c.dim", "notes.txt"})
            fixture::write_file(std::string("disks/") + name, junk);
        fixture::write_file("disks/pack.zip",
                            fixture::zip_archive({fixture::stored_member("GAME.ST", junk),
                                                  fixture::stored_member("readme.txt", junk),
                                                  fixture::stored_member("games/BOOT.MSA", junk)}));
        std::snprintf(Directory, sizeof Directory, "%s\\", disks().c_str());
        AutoInsertDiskA = 1;
        AutoAskReset = 1;
    }
    ~DiskBrowserDialog() override { disk_eject(g_drive_a); }

    // The folder the browser shows, as the program names it.
    static std::string disks() { return (fs::current_path() / "disks").string(); }

    // The page as it opens afresh.
    static HWND open_page()
    {
        Korvo::open(page_snapshots);
        return Korvo::open(page_disk_browser);
    }

    static std::string item_text(HWND tree, HTREEITEM item)
    {
        char text[128] = {};
        TVITEMA tv = {};
        tv.mask = TVIF_TEXT | TVIF_HANDLE;
        tv.hItem = item;
        tv.pszText = text;
        tv.cchTextMax = sizeof text;
        TreeView_GetItem(tree, &tv);
        return text;
    }

    static std::vector<std::string> children(HWND tree, HTREEITEM parent)
    {
        std::vector<std::string> texts;
        for (HTREEITEM i = parent ? TreeView_GetChild(tree, parent) : TreeView_GetRoot(tree); i;
             i = TreeView_GetNextSibling(tree, i))
            texts.push_back(item_text(tree, i));
        return texts;
    }

    static HTREEITEM child(HWND tree, HTREEITEM parent, const std::string& text)
    {
        for (HTREEITEM i = TreeView_GetChild(tree, parent); i; i = TreeView_GetNextSibling(tree, i))
            if (item_text(tree, i) == text)
                return i;
        return nullptr;
    }

    DialogAnswers dialogs;
};

TEST_F(DiskBrowserDialog, TheTreeReopensTheFolderLastChosenAndListsItsImagesSorted)
{
    ASSERT_TRUE(Korvo::started());
    HWND page = open_page();
    ASSERT_NE(page, nullptr);
    HWND tree = control(page, IDC_DISK_TREE);
    for (const std::string& drive : children(tree, nullptr)) {
        SCOPED_TRACE(drive);
        EXPECT_EQ(drive.size(), 2u);
        EXPECT_GE(drive[0], 'C') << "the floppy drives are the emulated machine's";
    }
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
    TreeView_Expand(tree, sub, TVE_EXPAND);
    TVITEMA tv = {};
    tv.mask = TVIF_CHILDREN | TVIF_HANDLE;
    tv.hItem = sub;
    TreeView_GetItem(tree, &tv);
    EXPECT_EQ(tv.cChildren, 0) << "an empty folder loses its expand button";

    const HTREEITEM pack = child(tree, folder, "pack.zip");
    ASSERT_NE(pack, nullptr);
    TreeView_SelectItem(tree, pack);
    EXPECT_EQ(list_texts(control(page, IDC_DISK_LIST)), (std::vector<std::string>{"GAME.ST", "games/BOOT.MSA"}));
    EXPECT_EQ(std::string(Directory), disks() + "\\pack.zip\\");
}

TEST_F(DiskBrowserDialog, AnImageThatFailsToProbeShowsUnknownFormatAndIsNotInserted)
{
    ASSERT_TRUE(Korvo::started());
    HWND page = open_page();
    ASSERT_NE(page, nullptr);
    HWND list = control(page, IDC_DISK_LIST);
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
    EXPECT_EQ(std::string(g_diskpage_selected_path), disks() + "\\b.st");
}

TEST_F(DiskBrowserDialog, AChangeOfTheListThatIsNoSelectionPicksNothing)
{
    ASSERT_TRUE(Korvo::started());
    HWND page = open_page();
    HWND list = control(page, IDC_DISK_LIST);
    const int row = list_row(list, "c.dim");
    select_row(list, row);
    ASSERT_EQ(text_of(page, IDC_DISK_NAME), "c.dim");
    SetDlgItemTextA(page, IDC_DISK_NAME, "untouched");
    ListView_SetItemState(list, row, 0, LVIS_SELECTED);
    EXPECT_EQ(text_of(page, IDC_DISK_NAME), "untouched") << "a deselection";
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
        g_ram_base[0x40000] = 0x99;
        click(page, c.id);
        EXPECT_EQ(g_ram_base[0x40000], c.clears_ram ? 0 : 0x99);
        Korvo::pump();
        EXPECT_EQ(g_current_page, page_disk_browser);
        EXPECT_EQ(g_page_window, page);
        EXPECT_EQ(g_run_state, run_gui);
    }
}

TEST_F(DiskBrowserDialog, TheBoxesWriteTheirSettingsAndEjectEmptiesDriveA)
{
    ASSERT_TRUE(Korvo::started());
    std::snprintf(DriveA, sizeof DriveA, "C:\\old\\GAME.ST");
    FloppyAProtected = 1;
    HWND page = open_page();
    EXPECT_TRUE(ticked(page, IDC_DISK_AUTO_INSERT));
    EXPECT_TRUE(ticked(page, IDC_DISK_ASK_RESET));
    click(page, IDC_DISK_AUTO_INSERT);
    EXPECT_EQ(AutoInsertDiskA, 0);
    click(page, IDC_DISK_ASK_RESET);
    EXPECT_EQ(AutoAskReset, 0);
    EXPECT_EQ(text_of(page, IDC_DISK_VERSION), "Korvo v1.40b");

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
