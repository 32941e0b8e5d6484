#include "gui/page_common.h"

#include "app/shell.h"
#include "gui/top_bar.h"
#include "host/host.h"

void gui_page_make_black(HWND page)
{
    SetClassLongPtrA(page, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(GetStockObject(BLACK_BRUSH)));
}

bool gui_page_common(HWND, UINT message, INT_PTR* result)
{
    switch (message) {
    case WM_CTLCOLORDLG:
        *result = reinterpret_cast<INT_PTR>(GetStockObject(BLACK_BRUSH));
        return true;
    case gui_leave_message:
        g_hover_button = -1;
        gui_show_page(page_none);
        shell_set_run_state(run_running);
        *result = TRUE;
        return true;
    default:
        return false;
    }
}

INT_PTR gui_page_static_colour(HDC dc, bool opaque)
{
    if (opaque) {
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, RGB(0, 0, 0));
    } else {
        SetBkMode(dc, TRANSPARENT);
    }
    SetTextColor(dc, RGB(200, 200, 255));
    return reinterpret_cast<INT_PTR>(GetStockObject(BLACK_BRUSH));
}

void gui_page_post_leave(HWND page) { PostMessageA(page, gui_leave_message, 0, 0); }

void gui_set_text(HWND page, int id, const std::string& text) { SetDlgItemTextA(page, id, text.c_str()); }

void gui_show_control(HWND page, int id, bool visible) { ShowWindow(GetDlgItem(page, id), visible ? SW_SHOW : SW_HIDE); }

void gui_enable(HWND page, int id, bool enabled) { EnableWindow(GetDlgItem(page, id), enabled); }

void gui_tick(HWND page, int id, bool ticked) { CheckDlgButton(page, id, ticked ? BST_CHECKED : BST_UNCHECKED); }

bool gui_ticked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
