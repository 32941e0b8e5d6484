// Korvo's entry point. The start-up runs in a fixed order, one call per step;
// each step joins this sequence with the part of the emulator that it brings
// up. Until the main loop exists the program shuts down after the last step
// and ends with 0.
#include <windows.h>

#include "app/shell_memory.h"
#include "app/win32/single_instance.h"
#include "cpu/cpu.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    if (!shell_first_instance()) {
        MessageBoxA(nullptr, "Korvo is already running!", "Already Running...", MB_OK | MB_ICONWARNING);
        return 0;
    }
    if (!shell_allocate_memory()) {
        MessageBoxA(nullptr, "Insufficient RAM to run Korvo!", "Memory Error...", MB_OK | MB_ICONWARNING);
        return 0;
    }
    shell_build_memory_map();
    cpu_build_dispatch_table();

    // Shut-down.
    shell_free_memory();
    return 0;
}
