// Korvo's entry point. The start-up runs in a fixed order, one call per step;
// each step joins this sequence with the part of the emulator that it brings
// up. Until the main loop exists the program ends after the last step with 0.
#include <windows.h>

#include "app/win32/single_instance.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    if (!shell_first_instance()) {
        MessageBoxA(nullptr, "Korvo is already running!", "Already Running...", MB_OK | MB_ICONWARNING);
        return 0;
    }

    return 0;
}
