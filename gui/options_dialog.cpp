// The options page (dialog 134): the settings of the machine, the sound,
// the picture and the start-up as boxes, radios and combos, the adapters
// and refresh rates that Direct3D offers, and the ROM list. What the page
// decides lives in gui/options_page.cpp.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include <cstdio>
#include <string>

#include "app/romlist.h"
#include "app/settings.h"
#include "gui/options_page.h"
#include "gui/page_common.h"
#include "gui/page_resource.h"
#include "gui/pages.h"
#include "host/input.h"
#include "host/win32/display.h"

namespace {

HWND rom_list(HWND page) { return GetDlgItem(page, IDC_OPT_ROM_LIST); }

// The radio of a setting's value among first to last; none for a value
// outside them (a settings file may hold any number).
void tick_radio(HWND page, int first, int last, std::int32_t value)
{
    // The ids have to run in the order of the setting's values. With RAMSize 2 the third radio is
    // ticked; with 7 the id passed is 0, which matches no radio, so the whole group is cleared.
    CheckRadioButton(page, first, last, value >= 0 && value <= last - first ? first + value : 0);
}

void show_message(HWND page, const OptionMessage& message)
{
    MessageBoxA(page, message.text, message.caption, MB_OK | (message.warning ? MB_ICONWARNING : 0));
}

// The row keeps the entry's id in lParam, and that is how the column texts, the deletion and the
// activation find their ROM again; the row's position is not used for it.
void add_rom_row(HWND page, std::int32_t id)
{
    const std::string name = optpage_rom_text(id, 0);
    LVITEMA lv = {};
    lv.mask = LVIF_TEXT | LVIF_PARAM;
    // An index past the end puts the row after the existing ones; the index that comes back is the
    // one to use for the sub-items.
    lv.iItem = INT_MAX;
    lv.pszText = const_cast<char*>(name.c_str());
    lv.lParam = id;
    HWND list = rom_list(page);
    const auto row = static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&lv)));
    if (row < 0)
        return;
    // Only the file name is stored. The other columns are marked as callbacks, so the list asks
    // for their text through notify when it draws them, and a redraw is enough to show a changed
    // "Active".
    for (int column = 1; column < rom_column_count; ++column) {
        LVITEMA sub = {};
        sub.iSubItem = column;
        sub.pszText = LPSTR_TEXTCALLBACKA;
        SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sub));
    }
}

// The column texts after the file name are made when the list asks.
void fill_rom_text(NMLVDISPINFOA* info)
{
    LVITEMA& item = info->item;
    const auto id = static_cast<std::int32_t>(item.lParam);
    // Column 0 has its own stored text and is left alone, as is a request for something other than
    // text or one whose ROM has no header. A longer text is cut to the buffer the list supplies,
    // closing zero included.
    if (!romlist_header(id) || !(item.mask & LVIF_TEXT) || item.cchTextMax <= 0 || item.iSubItem == 0)
        return;
    std::snprintf(item.pszText, static_cast<std::size_t>(item.cchTextMax), "%s",
                  optpage_rom_text(id, item.iSubItem).c_str());
}

// Without the sync the field is blank, but FrameSkip keeps its value and shows again once the sync
// is ticked.
void show_frame_skip(HWND page)
{
    gui_set_text(page, IDC_OPT_FRAME_SKIP, ForceVBLSync ? std::to_string(FrameSkip) : "");
}

// The columns have to exist before the rows, whose sub-items refer to them. The controls are then
// set from the settings; filling the combos may itself change VideoRefresh.
void open_page(HWND page)
{
    HWND list = rom_list(page);
    for (int i = 0; i < rom_column_count; ++i) {
        LVCOLUMNA column = {};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
        column.fmt = LVCFMT_LEFT;
        column.cx = g_rom_list_columns[i].width;
        column.pszText = const_cast<char*>(g_rom_list_columns[i].title);
        SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
    }
    optpage_fill_video_combos(page);

    ListView_DeleteAllItems(list);
    ListView_SetItemCount(list, 100);
    for (std::int32_t i = romlist_count() - 1; i >= 0; --i)
        if (const std::int32_t id = romlist_id_at(i); id >= 0)
            add_rom_row(page, id);

    tick_radio(page, IDC_OPT_RAM_512K, IDC_OPT_RAM_4MB, RAMSize);
    CheckRadioButton(page, IDC_OPT_STFM, IDC_OPT_STE, Machine ? IDC_OPT_STE : IDC_OPT_STFM);
    tick_radio(page, IDC_OPT_REAL_TIME, IDC_OPT_ULTRA_FAST, FastDisk);

    gui_tick(page, IDC_OPT_VBL_SYNC, ForceVBLSync);
    show_frame_skip(page);

    // There may be no adapter; the page then reports no dynamic textures and a desktop of ( 0*0 ).
    const AdapterInfo* adapter = g_adapter;
    gui_set_text(page, IDC_OPT_TEXTURE_NOTE,
                 adapter && adapter->dynamic_textures ? "(Dynamic-Texture supported)" : "(No Dynamic-Texture)");
    char desktop[48];
    std::snprintf(desktop, sizeof desktop, "( %d*%d )", adapter ? static_cast<int>(adapter->desktop_width) : 0,
                  adapter ? static_cast<int>(adapter->desktop_height) : 0);
    gui_set_text(page, IDC_OPT_DESKTOP_SIZE, desktop);

    const struct {
        int id;
        std::int32_t setting;
    } boxes[] = {
        {IDC_OPT_YM, YMSound},           {IDC_OPT_DISK_SOUND, DiskSound},     {IDC_OPT_DAC, bDacSound},
        {IDC_OPT_LOW_PASS, bLowPass},    {IDC_OPT_STICKY_SOUND, bSoundStickyFocus}, {IDC_OPT_PROFILE, bProfile},
        {IDC_OPT_SOUND_DEBUG, bSoundDebug}, {IDC_OPT_ARROWS, bArrowForJoystick}, {IDC_OPT_JOYSTICK, bUseJoystick},
        {IDC_OPT_FULLSCREEN, bFullscreen}, {IDC_OPT_ASK_FULLSCREEN, bAskFullscreen},
        {IDC_OPT_CONFIRM_QUIT, bConfirmQuit}, {IDC_OPT_DESKTOP, bForceDesktop},
        {IDC_OPT_DEFAULT_SNAPSHOT, bDefautMemRun},
    };
    for (const auto& box : boxes)
        gui_tick(page, box.id, box.setting != 0);
    gui_enable(page, IDC_OPT_DAC, Machine == 1);
    gui_enable(page, IDC_OPT_JOYSTICK, g_joystick_present != 0);

    for (int id : {IDC_OPT_VBL_SYNC, IDC_OPT_REFRESH, IDC_OPT_DESKTOP})
        gui_enable(page, id, bFullscreen != 0);
    for (int id : {IDC_OPT_FRAME_SKIP_ARROWS, IDC_OPT_FRAME_SKIP})
        gui_enable(page, id, bFullscreen && ForceVBLSync);
    optpage_update_render_controls(page);
}

// "&Add": an image picked in the open-file dialog joins the list.
void add_rom(HWND page)
{
    char file[1024] = {};
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = page;
    dialog.lpstrFilter = "All Files\0*.*\0";
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof file;
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER | OFN_HIDEREADONLY |
                   OFN_NODEREFERENCELINKS | OFN_ALLOWMULTISELECT;
    if (!GetOpenFileNameA(&dialog))
        return;
    const RomAdded added = optpage_add_rom(file);
    if (added.id < 0)
        return;
    add_rom_row(page, added.id);
    if (added.tos_warning)
        show_message(page, optpage_tos_warning);
    show_message(page, optpage_activate_note);
}

void delete_rom(HWND page)
{
    HWND list = rom_list(page);
    const int row = ListView_GetSelectionMark(list);
    // The selection mark can still name a row after the selection is gone, so the count of
    // selected rows is checked too.
    if (ListView_GetSelectedCount(list) == 0 || row < 0)
        return;
    // The id is read before the row is deleted, because the ROM list removes by id and only the
    // row holds it here.
    LVITEMA lv = {};
    lv.mask = LVIF_PARAM;
    lv.iItem = row;
    SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&lv));
    romlist_remove(static_cast<std::int32_t>(lv.lParam));
    ListView_DeleteItem(list, row);
}

void set_rom_active(HWND page)
{
    HWND list = rom_list(page);
    const int row = ListView_GetSelectionMark(list);
    if (ListView_GetSelectedCount(list) == 0 || row < 0) {
        show_message(page, optpage_select_note);
        return;
    }
    LVITEMA lv = {};
    lv.mask = LVIF_PARAM;
    lv.iItem = row;
    SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&lv));
    const std::string failure = optpage_set_active(static_cast<std::int32_t>(lv.lParam));
    // The "Active" texts are callbacks, so redrawing makes the list ask for them afresh.
    // UpdateWindow paints at once, before an error box comes up.
    ListView_RedrawItems(list, 0, 1000);
    UpdateWindow(list);
    if (!failure.empty())
        MessageBoxA(page, failure.c_str(), optpage_load_error_caption, MB_OK | MB_ICONWARNING);
}

void restart_note(HWND page) { show_message(page, optpage_restart_note); }

// The ROM buttons and the two combos are dealt with here and return; the rest goes to
// optpage_command, which writes the setting and hands back what remains to be shown.
void command(HWND page, int id)
{
    switch (id) {
    case IDC_OPT_ROM_ADD:
        add_rom(page);
        return;
    case IDC_OPT_ROM_DELETE:
        delete_rom(page);
        return;
    case IDC_OPT_ROM_ACTIVE:
        set_rom_active(page);
        return;
    case IDC_OPT_ADAPTER: {
        const auto index = static_cast<std::int32_t>(SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0));
        if (optpage_choose_adapter(index))
            restart_note(page);
        return;
    }
    case IDC_OPT_REFRESH: {
        const auto index = static_cast<std::int32_t>(SendDlgItemMessageA(page, id, CB_GETCURSEL, 0, 0));
        // The setting holds a rate and not a combo index, so the index is translated first;
        // without an adapter there is nothing to translate it with.
        if (g_adapter && optpage_choose_refresh(d3d_refresh_at(g_adapter, index)))
            restart_note(page);
        return;
    }
    default:
        break;
    }
    const OptionEffect effect = optpage_command(id, gui_ticked(page, id), g_texture_ready != 0);
    // The setting is already written when this message shows; it informs and offers no way to
    // cancel.
    if (effect.before.text)
        show_message(page, effect.before);
    if (effect.dac >= 0)
        gui_enable(page, IDC_OPT_DAC, effect.dac != 0);
    if (effect.render_controls)
        optpage_update_render_controls(page);
    if (effect.frame_skip) {
        gui_enable(page, IDC_OPT_FRAME_SKIP_ARROWS, ForceVBLSync != 0);
        gui_enable(page, IDC_OPT_FRAME_SKIP, ForceVBLSync != 0);
        show_frame_skip(page);
    }
    if (effect.restart_note)
        restart_note(page);
}

void notify(HWND page, NMHDR* header)
{
    if (header->idFrom == IDC_OPT_ROM_LIST && (header->code == LVN_GETDISPINFOA || header->code == LVN_GETDISPINFOW))
        fill_rom_text(reinterpret_cast<NMLVDISPINFOA*>(header));
    else if (header->idFrom == IDC_OPT_FRAME_SKIP_ARROWS && header->code == UDN_DELTAPOS) {
        // The arrows' own position is not used: the step alone moves FrameSkip, and the field is
        // then written from the setting.
        optpage_step_frame_skip(reinterpret_cast<NMUPDOWN*>(header)->iDelta);
        show_frame_skip(page);
    }
}

} // namespace

// Both combos are emptied first, so a repeated call does not double the entries. An adapter's
// place in the combo serves as VideoAdapter, so the entries have to keep the order of g_adapters.
void optpage_fill_video_combos(HWND page)
{
    HWND adapters = GetDlgItem(page, IDC_OPT_ADAPTER);
    SendMessageA(adapters, CB_RESETCONTENT, 0, 0);
    for (std::int32_t i = 0; i < g_adapter_count && i < adapter_capacity; ++i)
        SendMessageA(adapters, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(g_adapters[i].identifier.Description));
    SendMessageA(adapters, CB_SETCURSEL, static_cast<WPARAM>(VideoAdapter), 0);

    HWND rates = GetDlgItem(page, IDC_OPT_REFRESH);
    SendMessageA(rates, CB_RESETCONTENT, 0, 0);
    if (!g_adapter)
        return;
    // When VideoRefresh matches none of the rates, the first entry stays selected: a saved 75 with
    // 60 and 70 on offer selects 60. Should a rate occur twice, the later one wins.
    int selected = 0;
    const std::int32_t count = g_adapter->refresh_count < 32 ? g_adapter->refresh_count : 32;
    for (std::int32_t i = 0; i < count; ++i) {
        char text[24];
        std::snprintf(text, sizeof text, "%d Hz", static_cast<int>(g_adapter->refresh_rates[i]));
        SendMessageA(rates, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        if (g_adapter->refresh_rates[i] == VideoRefresh)
            selected = i;
    }
    SendMessageA(rates, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    // The setting follows the selection, so a saved rate that the adapter does not list is
    // replaced as soon as the combos are filled.
    VideoRefresh = d3d_refresh_at(g_adapter, selected);
}

// The radios are set from the settings alone, so a click on a renderer that did not take effect is
// undone on screen. The two renderers depend on what the adapter can do; the drawing modes are
// open only on the CPU path and the filtering only on the GPU path.
void optpage_update_render_controls(HWND page)
{
    CheckRadioButton(page, IDC_OPT_CPU_RENDER, IDC_OPT_GPU_RENDER, bUseTexture ? IDC_OPT_GPU_RENDER : IDC_OPT_CPU_RENDER);
    gui_tick(page, IDC_OPT_FILTERING, bUseTextureFiltering != 0);
    tick_radio(page, IDC_OPT_NORMAL, IDC_OPT_BLEND, g_softwareMode);
    gui_enable(page, IDC_OPT_CPU_RENDER, g_adapter && g_adapter->cpu_mode_ok);
    gui_enable(page, IDC_OPT_GPU_RENDER, g_adapter && g_adapter->gpu_mode_ok);
    for (int id = IDC_OPT_NORMAL; id <= IDC_OPT_BLEND; ++id)
        gui_enable(page, id, bUseTexture == 0);
    gui_enable(page, IDC_OPT_FILTERING, bUseTexture != 0);
}

namespace {

const PageHandlers page_handlers = {open_page, notify, command, false, nullptr};

} // namespace

INT_PTR CALLBACK optpage_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam)
{
    return gui_page_procedure(page_handlers, page, message, wparam, lparam);
}
