/*
 * Gives the pages a common dialog procedure and a black look. gui_page_procedure does the shared
 * work for each message and passes the rest to the page's PageHandlers. When a page opens, its
 * check boxes and radios are subclassed so that they can be drawn dim while disabled; each
 * control's former window procedure is kept in its user data, which no other code may then use.
 * Leaving a page goes through a posted message, and the small helpers at the end set and read
 * single controls.
 */
#include "gui/page_common.h"

#include "app/shell.h"
#include "gui/top_bar.h"
#include "host/host.h"

namespace {

// Push buttons and group boxes share the "Button" class, so the class name alone does not decide;
// the type bits do.
bool is_box_or_radio(HWND control)
{
    char name[16] = {};
    GetClassNameA(control, name, sizeof name);
    if (lstrcmpiA(name, "Button") != 0)
        return false;
    // The button types are numbers and not separate flags, so they must be masked out and compared
    // whole.
    switch (GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return true;
    default:
        return false;
    }
}

// A disabled box or radio in the system's drawing has its label embossed in
// white and grey, which on the black pages reads brighter than the enabled
// ones: it is drawn here with its box or circle greyed and its label dim.
void paint_disabled(HWND button, HDC dc)
{
    // The whole client area is filled first, which is what lets box_proc skip the erasing of the
    // background.
    RECT r;
    GetClientRect(button, &r);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    const LONG type = GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK;
    const bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
    const int side = GetSystemMetrics(SM_CXMENUCHECK);
    // Centres the box vertically: with a height of 20 and a side of 13 it runs from 3 to 16, and
    // the label starts at 17.
    RECT box = {0, (r.bottom - side) / 2, side, (r.bottom - side) / 2 + side};
    const LRESULT check = SendMessageA(button, BM_GETCHECK, 0, 0);
    // Any state but unchecked gets the mark, the third state of a 3-state box included.
    DrawFrameControl(dc, &box, DFC_BUTTON,
                     (radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK) | DFCS_INACTIVE |
                         (check != BST_UNCHECKED ? DFCS_CHECKED : 0));
    char text[256] = {};
    GetWindowTextA(button, text, sizeof text);
    HGDIOBJ old_font = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(button, WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, gui_disabled_text_colour);
    RECT label = {side + 4, 0, r.right, r.bottom};
    DrawTextA(dc, text, -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    // The DC may belong to the caller (WM_PRINTCLIENT), so its own font is put back.
    SelectObject(dc, old_font);
}

LRESULT CALLBACK box_proc(HWND button, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Must be reached through CallWindowProcA: what GetWindowLongPtrA returned for it may be a
    // handle and not a plain function address.
    const auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(button, GWLP_USERDATA));
    if (IsWindowEnabled(button)) {
        // Enabled, the system draws it, and again once it is disabled.
        const LRESULT result = CallWindowProcA(original, button, message, wparam, lparam);
        // Windows changes the enabled state before it sends WM_ENABLE, so this branch sees the
        // control being enabled and has the dim picture replaced. Disabling arrives in the default
        // case below.
        if (message == WM_ENABLE)
            InvalidateRect(button, nullptr, TRUE);
        return result;
    }
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint also validates the update region; without it WM_PAINT would keep coming.
        HDC dc = BeginPaint(button, &paint);
        paint_disabled(button, dc);
        EndPaint(button, &paint);
        return 0;
    }
    case WM_PRINTCLIENT:
        paint_disabled(button, reinterpret_cast<HDC>(wparam));
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as erased, since paint_disabled covers all of it; erasing first
        // would only flicker.
        return 1;
    default: {
        // Its own handling of a check or a text change draws at once: the
        // dim picture goes back over it.
        const LRESULT result = CallWindowProcA(original, button, message, wparam, lparam);
        if (message == BM_SETCHECK || message == BM_SETSTATE || message == WM_SETTEXT || message == WM_ENABLE) {
            InvalidateRect(button, nullptr, TRUE);
            UpdateWindow(button);
        }
        return result;
    }
    }
}

BOOL CALLBACK dim_when_disabled(HWND control, LPARAM)
{
    // Non-zero user data marks a control that is already subclassed. Without this test a second
    // pass would store box_proc as its own original, and it would call itself without end.
    if (is_box_or_radio(control) && !GetWindowLongPtrA(control, GWLP_USERDATA)) {
        // Stored before the procedure is swapped, because box_proc reads it on every message.
        SetWindowLongPtrA(control, GWLP_USERDATA, GetWindowLongPtrA(control, GWLP_WNDPROC));
        SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(box_proc));
    }
    // TRUE keeps the enumeration going to the next child.
    return TRUE;
}

} // namespace

void gui_dim_disabled_boxes(HWND page) { EnumChildWindows(page, dim_when_disabled, 0); }

INT_PTR gui_page_procedure(const PageHandlers& handlers, HWND page, UINT message, WPARAM wparam, LPARAM lparam)
{
    INT_PTR result = FALSE;
    switch (message) {
    case WM_INITDIALOG:
        // This changes the window class, so it reaches beyond this one page. Stock brushes need no
        // freeing.
        SetClassLongPtrA(page, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(GetStockObject(BLACK_BRUSH)));
        // Comes before the page's open handler, so that boxes it disables are already drawn by
        // box_proc.
        gui_dim_disabled_boxes(page);
        handlers.open(page);
        return TRUE;
    case WM_NOTIFY:
        if (handlers.notify)
            handlers.notify(page, reinterpret_cast<NMHDR*>(lparam));
        return FALSE;
    case WM_COMMAND:
        // Only the control id is passed on; the notification code in the high word is dropped, so
        // a handler cannot tell a click from another notification. Unlike notify and other,
        // command must be set.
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
        // For the colour messages a dialog procedure returns the brush itself as its result.
        return reinterpret_cast<INT_PTR>(GetStockObject(BLACK_BRUSH));
    }
    case WM_CTLCOLORDLG:
        return reinterpret_cast<INT_PTR>(GetStockObject(BLACK_BRUSH));
    case gui_leave_message:
        g_hover_button = -1;
        // The page is hidden before the machine is set running.
        gui_show_page(page_none);
        shell_set_run_state(run_running);
        return TRUE;
    default:
        // The handler's result counts only when it returns true; otherwise FALSE leaves the
        // message to the dialog's default handling.
        return handlers.other && handlers.other(page, message, lparam, &result) ? result : FALSE;
    }
}

// Posted and not sent, so the handler that asks for it finishes before the page is left.
void gui_page_post_leave(HWND page) { PostMessageA(page, gui_leave_message, 0, 0); }

void gui_set_text(HWND page, int id, const std::string& text) { SetDlgItemTextA(page, id, text.c_str()); }

void gui_show_control(HWND page, int id, bool visible) { ShowWindow(GetDlgItem(page, id), visible ? SW_SHOW : SW_HIDE); }

void gui_enable(HWND page, int id, bool enabled) { EnableWindow(GetDlgItem(page, id), enabled); }

void gui_tick(HWND page, int id, bool ticked) { CheckDlgButton(page, id, ticked ? BST_CHECKED : BST_UNCHECKED); }

// The third state of a 3-state box counts as not ticked.
bool gui_ticked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
