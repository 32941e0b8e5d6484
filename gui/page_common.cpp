/*
 * Answers the window messages that the dialogs have in common, calls out through a PageHandlers
 * table for the rest, and wraps a few Win32 control calls. Leaving the GUI takes two steps: a
 * handler posts gui_leave_message, and the procedure acts on it when a later turn of the message
 * loop delivers it.
 */
#include "gui/page_common.h"

#include "app/shell.h"
#include "gui/top_bar.h"
#include "host/host.h"

// open and command are called untested, so a table must set both; notify and other may be null.
INT_PTR gui_page_procedure(const PageHandlers& handlers, HWND page, UINT message, WPARAM wparam, LPARAM lparam)
{
    INT_PTR result = FALSE;
    switch (message) {
    case WM_INITDIALOG:
        SetClassLongPtrA(page, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(GetStockObject(BLACK_BRUSH)));
        handlers.open(page);
        return TRUE;
    case WM_NOTIFY:
        if (handlers.notify)
            handlers.notify(page, reinterpret_cast<NMHDR*>(lparam));
        return FALSE;
    case WM_COMMAND:
        handlers.command(page, LOWORD(wparam));
        return FALSE;
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wparam);
        if (handlers.opaque_texts) {
            SetBkMode(dc, OPAQUE);
            SetBkColor(dc, RGB(0, 0, 0));
        } else {
            SetBkMode(dc, TRANSPARENT);
        }
        SetTextColor(dc, RGB(200, 200, 255));
        // For the colour messages the returned value is itself the brush. A stock brush is never
        // deleted.
        return reinterpret_cast<INT_PTR>(GetStockObject(BLACK_BRUSH));
    }
    case WM_CTLCOLORDLG:
        return reinterpret_cast<INT_PTR>(GetStockObject(BLACK_BRUSH));
    case gui_leave_message:
        g_hover_button = -1;
        // This destroys the page's own window, so nothing after it may use the handle.
        gui_show_page(page_none);
        shell_set_run_state(run_running);
        return TRUE;
    default:
        return handlers.other && handlers.other(page, message, lparam, &result) ? result : FALSE;
    }
}

void gui_page_post_leave(HWND page) { PostMessageA(page, gui_leave_message, 0, 0); }

void gui_set_text(HWND page, int id, const std::string& text) { SetDlgItemTextA(page, id, text.c_str()); }

void gui_show_control(HWND page, int id, bool visible) { ShowWindow(GetDlgItem(page, id), visible ? SW_SHOW : SW_HIDE); }

void gui_enable(HWND page, int id, bool enabled) { EnableWindow(GetDlgItem(page, id), enabled); }

void gui_tick(HWND page, int id, bool ticked) { CheckDlgButton(page, id, ticked ? BST_CHECKED : BST_UNCHECKED); }

bool gui_ticked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
