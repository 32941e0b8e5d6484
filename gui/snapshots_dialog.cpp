// The snapshots and recorders page (dialog 143): the ten memory-snapshot
// slots with their picture, the screenshot with its format, and the sound
// recorder with its format. What the page decides lives in
// gui/snapshots_page.cpp.
#include <windows.h>

#include <cstring>

#include "app/settings.h"
#include "app/version.h"
#include "gui/page_common.h"
#include "gui/page_resource.h"
#include "gui/pages.h"
#include "gui/snapshots_page.h"
#include "media/shot.h"

namespace {

// Slots whose picture loads get all three buttons; one without a picture gets Overwrite alone, so
// it can still be filled.
void show_slot_buttons(HWND page, const SlotButtons& buttons)
{
    gui_enable(page, IDC_SNAP_OVERWRITE, buttons.overwrite);
    gui_enable(page, IDC_SNAP_LOAD, buttons.load);
    gui_enable(page, IDC_SNAP_ERASE, buttons.erase);
}

void show_recorder(HWND page, const RecorderTexts& texts)
{
    gui_set_text(page, IDC_SNAP_RECORD, texts.button);
    gui_set_text(page, IDC_SNAP_STATUS, texts.status);
}

// The empty message covers both a click with no slot picked and a successful load, so neither
// opens a box. The box is modal: whatever must be on the page while it is up has to be drawn
// before this call.
void report(HWND page, const SlotOutcome& outcome)
{
    if (!outcome.message.empty())
        MessageBoxA(page, outcome.message.c_str(), g_version_text, MB_OK);
}

// Puts the stored choices into the controls. The recorder texts come from the toggle in
// gui/snapshots_page.cpp, so a page opened again during a recording still offers to stop it.
void open_page(HWND page)
{
    show_recorder(page, snappage_recorder_texts());
    gui_set_text(page, IDC_SNAP_TITLE, snappage_colour_title(shot_colour_count()));
    // CheckRadioButton clears every id from the first to the last before it ticks one, so the ids
    // of a group must be consecutive, with the first the lowest.
    CheckRadioButton(page, IDC_SNAP_TGA, IDC_SNAP_GIF, g_screenshot_gif ? IDC_SNAP_GIF : IDC_SNAP_TGA);
    CheckRadioButton(page, IDC_SNAP_WAV, IDC_SNAP_YM, g_record_wav ? IDC_SNAP_WAV : IDC_SNAP_YM);
    gui_tick(page, IDC_SNAP_WAIT_YM, g_wait_ym_write != 0);
    // Without a picked slot no radio is ticked; the test also keeps the id inside the group. Slot
    // 3 ticks IDC_SNAP_SLOT_1 + 3, the fourth radio.
    if (nCurrentSlot >= 0 && nCurrentSlot <= 9)
        CheckRadioButton(page, IDC_SNAP_SLOT_1, IDC_SNAP_SLOT_10, IDC_SNAP_SLOT_1 + nCurrentSlot);
    show_slot_buttons(page, snappage_opening_buttons());
}

// The slot as a pick shows it: its picture, or black, and the buttons that
// can act on it.
void show_slot(HWND page, std::int32_t slot)
{
    // Picking fills the preview buffer that the next line paints, so the two must stay in this
    // order.
    show_slot_buttons(page, snappage_pick_slot(slot));
    snappage_paint_preview(page, shot_preview_buffer());
}

void command(HWND page, int id)
{
    // The slot number, 0 to 9, is the id's distance from the first radio, which relies on the ten
    // ids being in slot order.
    if (id >= IDC_SNAP_SLOT_1 && id <= IDC_SNAP_SLOT_10) {
        show_slot(page, id - IDC_SNAP_SLOT_1);
        return;
    }
    switch (id) {
    case IDC_SNAP_LOAD: {
        const SlotOutcome outcome = snappage_load_slot();
        // A successful load carries no message, so no message box runs its own loop and takes the
        // posted leave request while this handler is still active.
        if (outcome.result == SlotResult::done)
            gui_page_post_leave(page);
        report(page, outcome);
        break;
    }
    case IDC_SNAP_OVERWRITE:
    case IDC_SNAP_ERASE: {
        // The slot shows what it now holds before the report.
        const SlotOutcome outcome = id == IDC_SNAP_OVERWRITE ? snappage_overwrite_slot() : snappage_erase_slot();
        if (outcome.result == SlotResult::done)
            show_slot(page, nCurrentSlot);
        report(page, outcome);
        break;
    }
    case IDC_SNAP_SCREENSHOT:
        gui_set_text(page, IDC_SNAP_TITLE, snappage_save_screenshot());
        break;
    case IDC_SNAP_TGA:
    case IDC_SNAP_GIF:
        // Either click reads the GIF radio alone: unticked means TGA. The WAV and YM pair below
        // works the same way.
        g_screenshot_gif = gui_ticked(page, IDC_SNAP_GIF);
        break;
    case IDC_SNAP_WAV:
    case IDC_SNAP_YM:
        g_record_wav = gui_ticked(page, IDC_SNAP_WAV);
        break;
    case IDC_SNAP_WAIT_YM:
        // Swaps 0 and 1, and needs the value to be one of them: 2 would become -1.
        g_wait_ym_write = 1 - g_wait_ym_write;
        break;
    case IDC_SNAP_RECORD:
        show_recorder(page, snappage_toggle_recording());
        break;
    default:
        break;
    }
}

} // namespace

// The picture is scaled into the area, whose size in pixels follows the
// dialog's font.
void snappage_paint_preview(HWND page, const void* pixels)
{
    HWND area = GetDlgItem(page, IDC_SNAP_PICTURE);
    HDC dc = GetDC(area);
    if (!dc)
        return;
    // From here on both device contexts are held, and each way out has to give back what it took.
    HDC memory = CreateCompatibleDC(nullptr);
    if (!memory) {
        ReleaseDC(area, dc);
        return;
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = capture_width;
    // A positive height declares the rows bottom-up, and 16 bits with BI_RGB mean five bits per
    // colour, which is the layout the callers' buffers have.
    info.bmiHeader.biHeight = capture_height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 16;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP picture = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (picture && bits) {
        // One flat copy is enough because a row of 400 two-byte pixels is 800 bytes, a multiple of
        // four, so the bitmap has no padding between rows.
        std::memcpy(bits, pixels, capture_pixels * 2);
        HGDIOBJ previous = SelectObject(memory, picture);
        RECT r;
        GetClientRect(area, &r);
        SetStretchBltMode(dc, HALFTONE);
        StretchBlt(dc, 0, 0, r.right, r.bottom, memory, 0, 0, capture_width, capture_height, SRCCOPY);
        // The bitmap must leave the memory context before DeleteObject, which fails on one that is
        // still selected.
        SelectObject(memory, previous);
    }
    if (picture)
        DeleteObject(picture);
    DeleteDC(memory);
    ReleaseDC(area, dc);
}

namespace {

// The picture area shows the last screen capture whenever it is drawn.
bool other(HWND page, UINT message, LPARAM lparam, INT_PTR* result)
{
    // The cast is reached only for WM_DRAWITEM, the message whose lparam points at a
    // DRAWITEMSTRUCT.
    if (message != WM_DRAWITEM || reinterpret_cast<const DRAWITEMSTRUCT*>(lparam)->CtlID != IDC_SNAP_PICTURE)
        return false;
    snappage_paint_preview(page, shot_capture_buffer());
    *result = TRUE;
    return true;
}

// The page has no notification handler, and its texts are drawn over black cells.
const PageHandlers page_handlers = {open_page, nullptr, command, true, other};

} // namespace

INT_PTR CALLBACK snappage_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam)
{
    return gui_page_procedure(page_handlers, page, message, wparam, lparam);
}
