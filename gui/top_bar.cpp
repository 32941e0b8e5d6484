#include "gui/top_bar.h"

#include <vector>

#include "app/romlist.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/win32/main_window.h"
#include "gui/pages.h"
#include "gui/resource.h"
#include "host/host.h"

std::int32_t g_current_page = -1;
std::int32_t g_hover_button = -1;

const WORD g_page_dialog_ids[4] = {IDD_DEBUGGER_PAGE, IDD_DISK_PAGE, IDD_OPTIONS_PAGE, IDD_SNAPSHOTS_PAGE};
const DLGPROC g_page_procs[4] = {debugger_page_proc, diskpage_proc, optpage_proc, snappage_proc};
const int g_top_bar_unlit_ids[6] = {IDC_DEBUGGER, IDC_DISK, IDC_OPTIONS, IDC_SNAPSHOTS, IDC_RUN, IDC_QUIT};
const int g_top_bar_lit_ids[6] = {IDC_DEBUGGER_LIT, IDC_DISK_LIT, IDC_OPTIONS_LIT, IDC_SNAPSHOTS_LIT, IDC_RUN_LIT,
                                  IDC_QUIT_LIT};

namespace {

// Where the top bar and the page sit from the main window's client origin.
// They are pop-ups owned by the main window rather than its children (a
// child is hidden under the Direct3D picture where the display draws it
// through OpenGL, as Wine does), so they are moved with it.
POINT g_top_bar_offset = {};
POINT g_page_offset = {};

POINT client_origin()
{
    POINT origin = {0, 0};
    ClientToScreen(g_main_window, &origin);
    return origin;
}

POINT offset_of(HWND dialog)
{
    RECT r = {};
    GetWindowRect(dialog, &r);
    const POINT origin = client_origin();
    return {r.left - origin.x, r.top - origin.y};
}

void place(HWND dialog, POINT offset)
{
    if (!dialog)
        return;
    const POINT origin = client_origin();
    SetWindowPos(dialog, nullptr, origin.x + offset.x, origin.y + offset.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

enum TopBarButton { button_debugger = 0, button_run = 4, button_quit = 5, button_count = 6 };

// The debugger's button takes part only in a "-debug" run.
int first_button() { return g_debug_mode ? 0 : 1; }

// By the control's own style: while the top bar is being made, no control
// of it counts as visible on the screen yet.
void show(HWND control, bool visible)
{
    if (control && ((GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0) != visible)
        ShowWindow(control, visible ? SW_SHOWNA : SW_HIDE);
}

// A button is lit while the pointer is over it and while its page is shown.
void light_buttons(HWND top_bar)
{
    for (int i = first_button(); i < button_count; ++i) {
        const bool lit = i == g_current_page || i == g_hover_button;
        show(GetDlgItem(top_bar, g_top_bar_lit_ids[i]), lit);
        show(GetDlgItem(top_bar, g_top_bar_unlit_ids[i]), !lit);
    }
}

void hover_update(HWND top_bar, LPARAM position)
{
    const int x = LOWORD(position);
    const int y = HIWORD(position);
    g_hover_button = -1;
    for (int i = first_button(); i < button_count; ++i) {
        HWND unlit = GetDlgItem(top_bar, g_top_bar_unlit_ids[i]);
        RECT r;
        if (!unlit || !GetClientRect(unlit, &r))
            continue;
        MapWindowPoints(unlit, top_bar, reinterpret_cast<POINT*>(&r), 2);
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            g_hover_button = i;
    }
    light_buttons(top_bar);
}

// The button under the pointer where it was released. The last mouse move
// need not have said so: a pointer that rests where it rested before (over
// a message box's place, say) moves nothing, and Wine merges the moves of a
// busy moment into one that may come out as no move at all.
void release_button(HWND top_bar, MSG* consumed)
{
    hover_update(top_bar, consumed->lParam);
    const int button = g_hover_button;
    if (button >= 0 && button < button_run) {
        g_page_to_open = button;
        gui_show_page(button);
        hover_update(top_bar, consumed->lParam);
    } else if (button == button_run) {
        if (g_rom_loaded) {
            // The top bar goes with the GUI: nothing of it is touched after.
            g_hover_button = -1;
            gui_show_page(page_none);
            shell_set_run_state(run_running);
        } else {
            MessageBoxA(top_bar, "Unable to run, no TOS ROM selected!\nPlease select a TOS ROM in the options.",
                        "Can't run...", MB_OK | MB_ICONWARNING);
        }
    } else if (button == button_quit) {
        if (!bConfirmQuit ||
            MessageBoxA(top_bar, "Do you really want to quit Korvo?", "Quit...", MB_YESNO | MB_ICONQUESTION) ==
                IDYES)
            PostMessageA(g_main_window, WM_QUIT, 0, 0);
        consumed->lParam = 0;
        hover_update(top_bar, consumed->lParam);
    } else {
        hover_update(top_bar, consumed->lParam);
    }
}

} // namespace

INT_PTR CALLBACK gui_top_bar_proc(HWND dialog, UINT message, WPARAM, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG:
        if (!g_debug_mode) {
            show(GetDlgItem(dialog, g_top_bar_unlit_ids[button_debugger]), false);
            show(GetDlgItem(dialog, g_top_bar_lit_ids[button_debugger]), false);
        }
        light_buttons(dialog);
        return TRUE;
    case gui_consumed_message: {
        MSG* consumed = reinterpret_cast<MSG*>(lparam);
        if (consumed->message == WM_MOUSEMOVE) {
            hover_update(dialog, consumed->lParam);
            return TRUE;
        }
        if (consumed->message == WM_LBUTTONUP) {
            release_button(dialog, consumed);
            return TRUE;
        }
        return FALSE;
    }
    case WM_CTLCOLORDLG:
        // Black behind the pictures, as under the pages.
        return reinterpret_cast<INT_PTR>(GetStockObject(BLACK_BRUSH));
    default:
        // The dialog manager's own handling: hover and clicks depend on it.
        return FALSE;
    }
}

void gui_show_page(std::int32_t page)
{
    if (page == g_current_page)
        return;
    g_current_page = page;
    if (page < 0) {
        // The hot keys start from the keys held now.
        input_poll_keyboard();
        gui_destroy_windows();
        g_top_bar_window = nullptr;
        g_page_window = nullptr;
        // The keyboard reaches the machine only while the main window is
        // the foreground window. With the active pop-up gone Wine chooses
        // the next window itself, and on a busy host it can choose the
        // desktop: the machine then runs deaf to every key, F12 included,
        // until the window is clicked.
        SetForegroundWindow(g_main_window);
        SetCursor(nullptr);
        return;
    }
    display_flush_presents();
    if (!g_top_bar_window) {
        g_top_bar_window = CreateDialogParamA(g_instance, MAKEINTRESOURCEA(IDD_TOP_BAR), g_main_window,
                                              gui_top_bar_proc, 0);
        g_top_bar_offset = offset_of(g_top_bar_window);
        ShowWindow(g_top_bar_window, SW_SHOWNORMAL);
        UpdateWindow(g_top_bar_window);
    }
    if (g_page_window)
        DestroyWindow(g_page_window);
    g_page_window = CreateDialogParamA(g_instance, MAKEINTRESOURCEA(g_page_dialog_ids[page]), g_main_window,
                                       g_page_procs[page], 0);
    g_page_offset = offset_of(g_page_window);
    ShowWindow(g_page_window, SW_SHOWNORMAL);
    UpdateWindow(g_page_window);
}

// The handles stay as they are: this runs only on the way out.
void gui_destroy_windows()
{
    if (g_top_bar_window)
        DestroyWindow(g_top_bar_window);
    if (g_page_window)
        DestroyWindow(g_page_window);
}

// Windows keeps the windows a window owns above it; Wine does so only for
// an owner that is a pop-up itself, and raises a windowed main window over
// the GUI's pop-ups, whose clicks it then takes.
void gui_keep_above_main_window()
{
    std::vector<HWND> owned; // from the top down
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
        if (GetWindow(w, GW_OWNER) == g_main_window && IsWindowVisible(w))
            owned.push_back(w);
    for (auto w = owned.rbegin(); w != owned.rend(); ++w)
        SetWindowPos(*w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void gui_follow_main_window()
{
    place(g_top_bar_window, g_top_bar_offset);
    place(g_page_window, g_page_offset);
}
