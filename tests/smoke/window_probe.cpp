// A test tool: tells where a top-level window and the dialogs and controls
// inside it are on the screen, so that a test can click them and see which
// of them show.
//   window_probe TITLE client        the client area: "X Y WIDTH HEIGHT"
//   window_probe TITLE control ID    the control of that id in a dialog of
//                                    the window: "X Y WIDTH HEIGHT VISIBLE"
//   window_probe TITLE dialogs       one line per visible dialog in the
//                                    window: "X Y WIDTH HEIGHT", from the
//                                    client's top-left
//   window_probe TITLE close         a point of the caption's close box: "X Y"
// Exit 0 when found, 1 when not (the window, or the control).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

HWND g_window = nullptr;

struct ControlSearch {
    int id;
    HWND found;
};

BOOL CALLBACK find_control(HWND child, LPARAM lparam)
{
    auto* search = reinterpret_cast<ControlSearch*>(lparam);
    if (GetDlgCtrlID(child) == search->id && GetParent(child) != g_window) {
        search->found = child;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK find_control_in_owned(HWND window, LPARAM lparam)
{
    if (GetWindow(window, GW_OWNER) == g_window)
        EnumChildWindows(window, find_control, lparam);
    return TRUE;
}

bool is_dialog(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return std::strcmp(name, "#32770") == 0;
}

// Dialogs over the window: its children, or pop-ups that it owns.
BOOL CALLBACK list_child_dialog(HWND child, LPARAM)
{
    if (GetParent(child) == g_window && is_dialog(child) && IsWindowVisible(child)) {
        RECT r;
        GetWindowRect(child, &r);
        POINT origin = {0, 0};
        ClientToScreen(g_window, &origin);
        std::printf("%ld %ld %ld %ld\n", r.left - origin.x, r.top - origin.y, r.right - r.left, r.bottom - r.top);
    }
    return TRUE;
}

BOOL CALLBACK list_owned_dialog(HWND window, LPARAM lparam)
{
    if (GetWindow(window, GW_OWNER) == g_window)
        list_child_dialog(window, lparam);
    return TRUE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    g_window = FindWindowA(nullptr, argv[1]);
    if (!g_window)
        return 1;
    if (std::strcmp(argv[2], "client") == 0) {
        RECT r;
        GetClientRect(g_window, &r);
        POINT origin = {0, 0};
        ClientToScreen(g_window, &origin);
        std::printf("%ld %ld %ld %ld\n", origin.x, origin.y, r.right, r.bottom);
        return 0;
    }
    if (std::strcmp(argv[2], "control") == 0 && argc > 3) {
        ControlSearch search = {std::atoi(argv[3]), nullptr};
        EnumChildWindows(g_window, find_control, reinterpret_cast<LPARAM>(&search));
        if (!search.found)
            EnumThreadWindows(GetWindowThreadProcessId(g_window, nullptr), find_control_in_owned,
                              reinterpret_cast<LPARAM>(&search));
        if (!search.found)
            return 1;
        RECT r;
        GetWindowRect(search.found, &r);
        std::printf("%ld %ld %ld %ld %d\n", r.left, r.top, r.right - r.left, r.bottom - r.top,
                    IsWindowVisible(search.found) ? 1 : 0);
        return 0;
    }
    if (std::strcmp(argv[2], "close") == 0) {
        // The window itself says which of its points is the close box.
        RECT r;
        GetWindowRect(g_window, &r);
        POINT origin = {0, 0};
        ClientToScreen(g_window, &origin);
        for (LONG y = r.top; y < origin.y; ++y)
            for (LONG x = r.right - 1; x > r.left; --x)
                if (SendMessageA(g_window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) {
                    std::printf("%ld %ld\n", x - 4, y + 4);
                    return 0;
                }
        return 1;
    }
    if (std::strcmp(argv[2], "dialogs") == 0) {
        EnumChildWindows(g_window, list_child_dialog, 0);
        EnumThreadWindows(GetWindowThreadProcessId(g_window, nullptr), list_owned_dialog, 0);
        return 0;
    }
    return 2;
}
