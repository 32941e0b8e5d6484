// The host boundary: plain functions that portable code calls to reach the
// window, the display, the sound output, the input devices and message
// boxes. korvo.exe implements them over Win32 and DirectX (host/win32 and
// gui/); native tests and tools link the headless implementation in
// host/headless, which draws into memory, keeps the sound it is given and
// reads scripted input.
#pragma once

#include <cstdint>
#include <memory>

// Message boxes. The icon of a box, and what a question answers.
enum class HostIcon : std::uint8_t { none, warning, question };
void host_message_box(const char* text, const char* caption, HostIcon icon);
// A Yes/No question; true unless the answer is No.
bool host_ask_yes_no(const char* text, const char* caption, HostIcon icon);

// Only one copy of Korvo runs at a time: creates the named mutex "Korvo
// Atari ST Emulator" and keeps it until the process ends; false when it
// existed already.
bool host_first_instance();

// The host's millisecond clock (wraps after 49 days).
std::uint32_t host_milliseconds();

// The host's date and time of day in its own time zone: the year in full,
// month 1-12, day 1-31, hour 0-23, minute and second 0-59.
struct HostDateTime {
    std::int32_t year, month, day, hour, minute, second;
};
HostDateTime host_local_time();

// A settings store over the registry (app/settings_store.h): the keys under
// HKEY_LOCAL_MACHINE in korvo.exe; in the headless host a registry kept in
// memory for the run.
class SettingsStore;
std::unique_ptr<SettingsStore> host_registry_settings_store();

// The main window and the GUI frame around the pages.
void shell_create_main_window();
// Takes every waiting window message without waiting; true when the quit
// message was taken.
bool shell_pump_messages();
// Shows a GUI page (0 debugger, 1 disk browser, 2 options, 3 snapshots and
// recorders) under the top bar, or with -1 leaves the GUI.
void gui_show_page(std::int32_t page);
// Destroys the top bar and the page dialog when they exist.
void gui_destroy_windows();

// The display. The drawing surface is 800 pixels wide (RGB565); the pitch
// is the number of bytes from one host line to the next, an emulated line
// being two host lines.
bool display_init();
std::uint16_t* display_lock_for_drawing(std::int32_t* pitch);
std::uint16_t* display_lock_for_reading(std::int32_t* pitch);
void display_unlock();
void display_end_frame();
void display_present();
void display_flush_presents();
void display_clear(bool twice);
void display_shutdown();

// The input devices. The key states they fill are portable data
// (host/input.h).
bool input_init();
void input_shutdown();
void input_acquire();
void input_unacquire();
void input_poll_keyboard();
struct IkbdMouse;
using MouseReport = IkbdMouse;
void input_poll_mouse(MouseReport* report);
void input_poll_joystick();

// The sound output: 44,100 Hz, mono, signed 16-bit.
bool audio_init();
void audio_shutdown();
void audio_start();
void audio_stop();
// Samples the sound device played since the previous call.
std::int32_t audio_samples_played();
// Writes one frame's samples; with wait, first waits until the output has
// room for them (what holds the emulation to real time).
void audio_write(const std::int16_t* samples, std::int32_t bytes, bool wait);
