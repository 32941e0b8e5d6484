// The black main window that the picture is shown in, its procedure and the
// message pump, which also routes the messages of the top bar and the page
// (gui/top_bar.cpp) and resets a lost display device.
#include "app/win32/main_window.h"

#include "app/settings.h"
#include "app/shell.h"
#include "app/version.h"
#include "gui/resource.h"
#include "gui/top_bar.h"
#include "host/host.h"
#include "host/win32/display.h"

HINSTANCE g_instance = nullptr;
HWND g_main_window = nullptr;
HWND g_top_bar_window = nullptr;
HWND g_page_window = nullptr;

void shell_create_main_window()
{
    g_instance = GetModuleHandleA(nullptr);
    g_page_window = nullptr;
    g_top_bar_window = nullptr;

    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = shell_main_window_proc;
    window_class.hInstance = g_instance;
    window_class.hIcon = LoadIconA(g_instance, MAKEINTRESOURCEA(IDI_KORVO));
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    window_class.lpszClassName = "KORVO";
    RegisterClassA(&window_class);

    HWND window;
    if (bFullscreen) {
        window = CreateWindowExA(0, "KORVO", g_version_text, WS_POPUP, 0, 0, 1024, 768, nullptr, nullptr,
                                 g_instance, nullptr);
        ShowWindow(window, SW_SHOWMAXIMIZED);
    } else {
        // The picture is 800 x 600: the client area is made that size. An
        // overlapped window gets a caption whether asked or not, so the
        // frame is measured on the window made and the size put right.
        RECT rect = {0, 0, 800, 600};
        AdjustWindowRect(&rect, WS_CAPTION | WS_SYSMENU, FALSE);
        window = CreateWindowExA(0, "KORVO", g_version_text, WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT,
                                 rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, g_instance,
                                 nullptr);
        RECT outer;
        RECT client;
        if (window && GetWindowRect(window, &outer) && GetClientRect(window, &client) &&
            (client.right != 800 || client.bottom != 600))
            SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + 800 - client.right,
                         outer.bottom - outer.top + 600 - client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(window, SW_SHOWNORMAL);
    }
    UpdateWindow(window);
    g_main_window = window;
}

LRESULT CALLBACK shell_main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_CLOSE: // the main loop sees the quit message and shuts down
        PostMessageA(window, WM_QUIT, 0, 0);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        // What a box or another window left on the picture goes at once:
        // a running machine presents its next frame within a frame, a
        // stopped one shows black, as the GUI does.
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        if (g_run_state != run_running && g_run_state != run_debug)
            display_clear(true);
        return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (g_page_window)
            SendMessageA(g_page_window, message, wparam, lparam);
        return 0;
    case WM_SYSKEYDOWN:
        return 0;
    case WM_MOVE:
        gui_follow_main_window();
        break;
    case gui_raise_message:
        gui_keep_above_main_window();
        return 0;
    case WM_ACTIVATE:
        // Under Wine an activation raises the window over the GUI without
        // a move in its Z-order being reported; once it is done, the GUI
        // goes back on top.
        if (LOWORD(wparam) != WA_INACTIVE)
            PostMessageA(window, gui_raise_message, 0, 0);
        if ((LOWORD(wparam) == WA_ACTIVE || LOWORD(wparam) == WA_CLICKACTIVE) &&
            (g_run_state == run_running || g_run_state == run_debug))
            SetCursor(nullptr);
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

bool shell_pump_messages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (g_top_bar_window && IsDialogMessageA(g_top_bar_window, &msg)) {
            SendMessageA(g_top_bar_window, gui_consumed_message, 0, reinterpret_cast<LPARAM>(&msg));
        } else if (g_page_window && IsDialogMessageA(g_page_window, &msg)) {
            SendMessageA(g_page_window, gui_consumed_message, 0, reinterpret_cast<LPARAM>(&msg));
        } else {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            if (msg.message == WM_QUIT)
                return true;
        }
    }
    display_restore_device();
    return false;
}
