// The Windows host: message boxes, the instance mutex, the clock and the
// registry's settings store over Win32. The display, input and sound devices are not set up yet: the
// display gives no surface, nothing is read or heard.
#include "host/host.h"

#include <windows.h>

#include "app/win32/registry_store.h"
#include "host/input.h"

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

std::unique_ptr<SettingsStore> host_registry_settings_store() { return std::make_unique<RegistrySettingsStore>(); }

bool display_init() { return true; }
std::uint16_t* display_lock_for_drawing(std::int32_t*) { return nullptr; }
std::uint16_t* display_lock_for_reading(std::int32_t*) { return nullptr; }
void display_unlock() {}
void display_end_frame() {}
void display_present() {}
void display_flush_presents() {}
void display_clear(bool) {}
void display_shutdown() {}

bool input_init() { return true; }
void input_shutdown() {}
void input_acquire() { g_input_acquired = 1; }
void input_unacquire() { g_input_acquired = 0; }
void input_poll_keyboard() {}
void input_poll_mouse(MouseReport* report) { *report = MouseReport{}; }
void input_poll_joystick() {}

bool audio_init() { return true; }
void audio_shutdown() {}
void audio_start() {}
void audio_stop() {}
std::int32_t audio_samples_played() { return 882; }
void audio_write(const std::int16_t*, std::int32_t, bool) {}
