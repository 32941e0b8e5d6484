// A window for the bench's own check: a red 320x240 popup at the top left
// corner of the display that ends with 0 once it has seen F12 pressed and
// then a left click at (100,100); 3 when nothing came within 120 seconds.
#include <windows.h>

namespace {

bool g_saw_f12 = false;

LRESULT CALLBACK probe_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_KEYDOWN:
        if (wparam == VK_F12)
            g_saw_f12 = true;
        return 0;
    case WM_LBUTTONDOWN:
        if (g_saw_f12) {
            const int x = static_cast<short>(LOWORD(lparam));
            const int y = static_cast<short>(HIWORD(lparam));
            PostQuitMessage(x >= 98 && x <= 102 && y >= 98 && y <= 102 ? 0 : 4);
        }
        return 0;
    case WM_TIMER:
        PostQuitMessage(3);
        return 0;
    default:
        return DefWindowProcA(window, message, wparam, lparam);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = probe_proc;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
    window_class.hbrBackground = CreateSolidBrush(RGB(255, 0, 0));
    window_class.lpszClassName = "KorvoBenchProbe";
    RegisterClassA(&window_class);
    HWND window = CreateWindowExA(0, "KorvoBenchProbe", "Korvo bench probe", WS_POPUP | WS_VISIBLE,
                                  0, 0, 320, 240, nullptr, nullptr, instance, nullptr);
    if (window == nullptr)
        return 2;
    SetForegroundWindow(window);
    SetFocus(window);
    SetTimer(window, 1, 120000, nullptr);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    DestroyWindow(window);
    return static_cast<int>(message.wParam);
}
