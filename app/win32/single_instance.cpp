#include "app/win32/single_instance.h"

#include <windows.h>

namespace {
HANDLE g_instance_mutex = nullptr;
}

bool shell_first_instance()
{
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "Korvo Atari ST Emulator");
    if (mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    // The handle stays open for the life of the process: the system closes it
    // when this copy ends, and the next copy may start.
    g_instance_mutex = mutex;
    return true;
}
