// The black main window that the picture is shown in, its procedure and the
// message pump. The top bar and the pages are not there yet: showing a page
// leaves the window as it is.
#include "app/win32/main_window.h"

#include "app/settings.h"
#include "app/shell.h"
#include "app/version.h"
#include "host/host.h"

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
    window_class.hIcon = LoadIconA(g_instance, MAKEINTRESOURCEA(101));
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    window_class.lpszClassName = "KORVO";
    RegisterClassA(&window_class);

    HWND window;
    if (bFullscreen) {
        window = CreateWindowExA(0, "KORVO", g_version_text, WS_POPUP, 0, 0, 1024, 768, nullptr, nullptr,
                                 g_instance, nullptr);
        ShowWindow(window, SW_SHOWMAXIMIZED);
    } else {
        // The picture is 800 x 600: the client area is made that size.
        RECT rect = {0, 0, 800, 600};
        AdjustWindowRect(&rect, WS_SYSMENU, FALSE);
        window = CreateWindowExA(0, "KORVO", g_version_text, WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT,
                                 rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, g_instance,
                                 nullptr);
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
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (g_page_window)
            SendMessageA(g_page_window, message, wparam, lparam);
        return 0;
    case WM_SYSKEYDOWN:
        return 0;
    case WM_ACTIVATE:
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
            SendMessageA(g_top_bar_window, 0xDEAD, 0, reinterpret_cast<LPARAM>(&msg));
        } else if (g_page_window && IsDialogMessageA(g_page_window, &msg)) {
            SendMessageA(g_page_window, 0xDEAD, 0, reinterpret_cast<LPARAM>(&msg));
        } else {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            if (msg.message == WM_QUIT)
                return true;
        }
    }
    return false;
}

void gui_show_page(std::int32_t) {}

void gui_destroy_windows()
{
    if (g_top_bar_window)
        DestroyWindow(g_top_bar_window);
    if (g_page_window)
        DestroyWindow(g_page_window);
}
