// A test tool: waits for a top-level window of the given title and closes
// it, as its close box would, or presses one of its buttons.
//   post_close TITLE [SECONDS [BUTTON]]
// SECONDS is the time limit (default 30); BUTTON a dialog command id (7 for
// No) sent in place of the close; a BUTTON of 0 only waits for the window.
// Exit 0 when the window was found in time, 1 when not.
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 30;
    const int button = argc > 3 ? std::atoi(argv[3]) : -1;
    for (int tenths = seconds * 10; tenths > 0; --tenths) {
        if (HWND window = FindWindowA(nullptr, argv[1])) {
            if (button > 0)
                PostMessageA(window, WM_COMMAND, static_cast<WPARAM>(button), 0);
            else if (button < 0)
                PostMessageA(window, WM_CLOSE, 0, 0);
            return 0;
        }
        Sleep(100);
    }
    return 1;
}
