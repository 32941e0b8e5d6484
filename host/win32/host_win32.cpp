// The Windows host: message boxes, the instance mutex, the clock and the
// registry's settings store over Win32. The display, the input devices and
// the sound output have their own files beside this one.
#include "host/host.h"

#include <windows.h>

#include "app/win32/registry_store.h"

namespace {

HANDLE g_instance_mutex = nullptr;

UINT icon_flags(HostIcon icon)
{
    switch (icon) {
    case HostIcon::warning:
        return MB_ICONWARNING;
    case HostIcon::question:
        return MB_ICONQUESTION;
    default:
        return 0;
    }
}

} // namespace

void host_message_box(const char* text, const char* caption, HostIcon icon)
{
    MessageBoxA(nullptr, text, caption, MB_OK | icon_flags(icon));
}

bool host_ask_yes_no(const char* text, const char* caption, HostIcon icon)
{
    return MessageBoxA(nullptr, text, caption, MB_YESNO | icon_flags(icon)) != IDNO;
}

bool host_first_instance()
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

std::uint32_t host_milliseconds() { return timeGetTime(); }

HostDateTime host_local_time()
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

std::unique_ptr<SettingsStore> host_registry_settings_store() { return std::make_unique<RegistrySettingsStore>(); }
