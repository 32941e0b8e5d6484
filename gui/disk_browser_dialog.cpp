// The disk browser page (dialog 105): the host's drives, folders and zip
// archives in a tree, the floppy images of the chosen one in a list, what
// the picked image holds, and drive A with its insert, eject and reset
// buttons. What the page decides lives in gui/disk_browser.cpp.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/version.h"
#include "gui/disk_browser.h"
#include "gui/page_common.h"
#include "gui/page_resource.h"
#include "gui/page_text.h"
#include "gui/pages.h"
#include "machine/machine.h"
#include "machine/sched.h"

namespace {

HWND g_tree = nullptr;
HWND g_list = nullptr;
HIMAGELIST g_images = nullptr;

// Tree texts are read with at most 127 characters, list texts with 255.
constexpr int tree_text_capacity = 128;
constexpr int list_text_capacity = 256;

std::string tree_text(HTREEITEM item)
{
    char text[tree_text_capacity] = {};
    TVITEMA tv = {};
    tv.mask = TVIF_TEXT | TVIF_HANDLE;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = sizeof text;
    SendMessageA(g_tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
    return text;
}

// The item's path: its ancestors' texts and its own, each with a
// backslash; false when it would not fit the path buffers.
bool item_path(HTREEITEM item, char* out)
{
    std::vector<std::string> texts;
    for (; item; item = TreeView_GetParent(g_tree, item))
        texts.insert(texts.begin(), tree_text(item));
    return diskpage_item_path(texts, out, diskpage_path_capacity);
}

HTREEITEM add_tree_item(HTREEITEM parent, const char* text)
{
    TVINSERTSTRUCTA insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_SORT;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    insert.item.pszText = const_cast<char*>(text);
    insert.item.iImage = 0;
    insert.item.iSelectedImage = 0;
    insert.item.cChildren = 1;
    return reinterpret_cast<HTREEITEM>(SendMessageA(g_tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

void set_item_state(HTREEITEM item, UINT state, UINT mask)
{
    TVITEMA tv = {};
    tv.mask = TVIF_STATE | TVIF_HANDLE;
    tv.hItem = item;
    tv.state = state;
    tv.stateMask = mask;
    SendMessageA(g_tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
}

void set_no_children(HTREEITEM item)
{
    TVITEMA tv = {};
    tv.mask = TVIF_CHILDREN | TVIF_HANDLE;
    tv.hItem = item;
    tv.cChildren = 0;
    SendMessageA(g_tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
}

// Each entry of the folder search "PATH" + pattern, by name and whether it
// is a folder.
template <typename Visit>
void search_folder(const char* path, const char* pattern, Visit visit)
{
    char query[diskpage_path_capacity];
    if (!gui_join(query, sizeof query, path, pattern))
        return;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(query, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do
        visit(found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    while (FindNextFileA(search, &found));
    FindClose(search);
}

// Fills an item's children the first time it opens: its folders and its
// archives. An item that gets none loses its expand button.
void expand_item(HTREEITEM item)
{
    set_item_state(item, TVIS_EXPANDEDONCE, TVIS_EXPANDEDONCE);
    char path[diskpage_path_capacity];
    int added = 0;
    if (item_path(item, path))
        search_folder(path, "*.*", [&](const char* name, bool folder) {
            if (diskpage_is_tree_entry(name, folder) && add_tree_item(item, name))
                ++added;
        });
    if (added == 0)
        set_no_children(item);
}

void add_list_item(const char* text)
{
    LVITEMA lv = {};
    lv.mask = LVIF_TEXT;
    lv.iItem = INT_MAX;
    lv.pszText = const_cast<char*>(text);
    SendMessageA(g_list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&lv));
}

// A tree item was selected: it becomes "Directory" and the list shows its
// images (the list sorts them).
void list_images(HTREEITEM item)
{
    char path[diskpage_path_capacity];
    const bool fits = item_path(item, path);
    ListView_DeleteAllItems(g_list);
    if (!fits)
        return;
    std::snprintf(Directory, sizeof Directory, "%s", path);
    if (diskpage_is_archive_path(path)) {
        for (const std::string& name : diskpage_archive_images(path))
            add_list_item(name.c_str());
        return;
    }
    for (const char* pattern : {"*.msa", "*.st", "*.dim", "*.fdi"})
        search_folder(path, pattern, [](const char* name, bool folder) {
            if (!folder)
                add_list_item(name);
        });
}

void show_drive(HWND page)
{
    const DriveView view = diskpage_drive_view();
    gui_enable(page, IDC_DISK_PROTECT, view.loaded);
    gui_tick(page, IDC_DISK_PROTECT, view.protect);
    gui_show_control(page, IDC_DISK_DRIVE_FULL, view.loaded);
    gui_show_control(page, IDC_DISK_DRIVE_EMPTY, !view.loaded);
    gui_set_text(page, IDC_DISK_IMAGE, view.image_name);
}

void show_info(HWND page, const DiskInfoTexts& texts)
{
    gui_set_text(page, IDC_DISK_SIZE, texts.size);
    gui_set_text(page, IDC_DISK_SIDES, texts.sides);
    gui_set_text(page, IDC_DISK_TRACKS, texts.tracks);
    gui_set_text(page, IDC_DISK_SECTORS, texts.sectors);
    gui_set_text(page, IDC_DISK_COMPLETE, texts.completeness);
    gui_set_text(page, IDC_DISK_FORMAT, texts.format);
}

// Opens again the folder that "Directory" names: each component is looked
// for among the items of its level; the last one is selected, the others
// expanded on the way.
void reopen_directory()
{
    HTREEITEM level = TreeView_GetRoot(g_tree);
    for (const DirectoryStep& step : diskpage_directory_steps(Directory)) {
        HTREEITEM item = level;
        while (item && !diskpage_item_matches(tree_text(item).c_str(), step.text))
            item = TreeView_GetNextSibling(g_tree, item);
        if (!item)
            return;
        if (step.last) {
            TreeView_SelectItem(g_tree, item);
            return;
        }
        if (!TreeView_Expand(g_tree, item, TVE_EXPAND))
            return;
        level = TreeView_GetChild(g_tree, item);
    }
}

void open_page(HWND page)
{
    g_diskpage_selected_path[0] = 0;
    g_tree = GetDlgItem(page, IDC_DISK_TREE);
    g_list = GetDlgItem(page, IDC_DISK_LIST);
    SetDlgItemTextA(page, IDC_DISK_VERSION, g_version_text);

    LVCOLUMNA column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.fmt = LVCFMT_LEFT;
    column.cx = 150;
    column.pszText = const_cast<char*>("Filename");
    SendMessageA(g_list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    ListView_DeleteAllItems(g_list);
    ListView_SetItemCount(g_list, 100);

    gui_tick(page, IDC_DISK_AUTO_INSERT, AutoInsertDiskA != 0);
    gui_tick(page, IDC_DISK_ASK_RESET, AutoAskReset != 0);

    g_images = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 6);
    HINSTANCE instance = GetModuleHandleA(nullptr);
    for (int icon : {IDI_TREE_ITEM, IDI_TREE_SPARE_1, IDI_TREE_SPARE_2})
        ImageList_AddIcon(g_images, static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(icon), IMAGE_ICON, 16,
                                                                  16, LR_DEFAULTCOLOR)));
    TreeView_DeleteAllItems(g_tree);
    TreeView_SetImageList(g_tree, g_images, TVSIL_NORMAL);

    // Drives C: to Z:; the floppy drives A: and B: are the emulated ones.
    const DWORD drives = GetLogicalDrives();
    for (int letter = 2; letter < 26; ++letter) {
        if (drives & (1u << letter)) {
            const char text[3] = {static_cast<char>('A' + letter), ':', 0};
            add_tree_item(TVI_ROOT, text);
        }
    }
    reopen_directory();
    show_drive(page);
}

// A list item became selected: it is picked, probed, and with
// "AutoInsertDiskA" inserted.
void pick_item(HWND page, int index)
{
    char text[list_text_capacity] = {};
    ListView_GetItemText(g_list, index, 0, text, sizeof text);
    gui_set_text(page, IDC_DISK_NAME, text);
    DiskInfoTexts texts;
    const DiskPick pick = diskpage_pick(text, texts);
    if (pick == DiskPick::same_image)
        return;
    show_info(page, texts);
    if (pick != DiskPick::recognised)
        return;
    // "Write Flush :" keeps its text when the image is not recognised.
    gui_set_text(page, IDC_DISK_WRITE_FLUSH, texts.write_flush);
    if (AutoInsertDiskA)
        diskpage_insert_selected(page);
}

bool newly_selected(const NMLISTVIEW* change)
{
    return (change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) &&
           !(change->uOldState & LVIS_SELECTED) && change->iItem >= 0;
}

void notify(HWND page, NMHDR* header)
{
    if (header->idFrom == IDC_DISK_TREE) {
        if (header->code == TVN_ITEMEXPANDINGA || header->code == TVN_ITEMEXPANDINGW) {
            const auto* change = reinterpret_cast<const NMTREEVIEWA*>(header);
            if (change->action == TVE_EXPAND && !(change->itemNew.state & TVIS_EXPANDEDONCE))
                expand_item(change->itemNew.hItem);
        } else if (header->code == TVN_SELCHANGEDA || header->code == TVN_SELCHANGEDW) {
            list_images(reinterpret_cast<const NMTREEVIEWA*>(header)->itemNew.hItem);
        }
    } else if (header->idFrom == IDC_DISK_LIST && header->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
        if (newly_selected(change))
            pick_item(page, change->iItem);
    }
}

void command(HWND page, int id)
{
    switch (id) {
    case IDC_DISK_EJECT:
        diskpage_eject();
        show_drive(page);
        break;
    case IDC_DISK_INSERT:
        diskpage_insert_selected(page);
        break;
    case IDC_DISK_PROTECT:
        FloppyAProtected = gui_ticked(page, IDC_DISK_PROTECT);
        break;
    case IDC_DISK_WARM_RESET:
        machine_reset(false);
        break;
    case IDC_DISK_COLD_RESET:
        machine_reset(true);
        break;
    case IDC_DISK_AUTO_INSERT:
        AutoInsertDiskA = gui_ticked(page, IDC_DISK_AUTO_INSERT);
        break;
    case IDC_DISK_ASK_RESET:
        AutoAskReset = gui_ticked(page, IDC_DISK_ASK_RESET);
        break;
    default:
        break;
    }
}

} // namespace

void diskpage_insert_selected(HWND page)
{
    const DiskInsert result = diskpage_insert_picked();
    if (result == DiskInsert::nothing)
        return;
    show_drive(page);
    if (result != DiskInsert::inserted || !AutoAskReset)
        return;
    if (MessageBoxA(page, "Do you want to RESET and run the ST ?", DriveA, MB_YESNO) != IDNO) {
        machine_reset(true);
        gui_page_post_leave(page);
    }
}

namespace {

// The tree, the list and the image list go with the page.
bool other(HWND, UINT message, LPARAM, INT_PTR*)
{
    if (message != WM_DESTROY)
        return false;
    ImageList_Destroy(g_images);
    g_images = nullptr;
    g_tree = nullptr;
    g_list = nullptr;
    return false;
}

const PageHandlers page_handlers = {open_page, notify, command, false, other};

} // namespace

INT_PTR CALLBACK diskpage_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam)
{
    return gui_page_procedure(page_handlers, page, message, wparam, lparam);
}
