// The headless host's controls: what tests and korvo_headless use to see
// the picture, hear the sound, read the messages and script the input that
// the host functions of host/host.h serve to the machine.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The drawing surface: 800 x 600 RGB565 pixels, as the back-buffer path
// of the display gives it (one emulated line is two host lines).
inline constexpr int headless_width = 800;
inline constexpr int headless_height = 600;
inline constexpr std::int32_t headless_pitch = headless_width * 2; // bytes per host line
extern std::vector<std::uint16_t> g_headless_surface;
// The display refuses its lock (as a lost device does) while this is set.
extern bool g_headless_display_fails;
// The display's or the input devices' set-up fails, as without a Direct3D
// device or without DirectInput, while these are set.
extern bool g_headless_display_init_fails;
extern bool g_headless_input_init_fails;
extern std::int32_t g_headless_presents;

// Every sample written to the sound output, in order; none while a sink
// takes them: then each frame's samples go to the sink as they are written,
// and nothing is kept.
extern std::vector<std::int16_t> g_headless_sound;
extern void (*g_headless_sound_sink)(const std::int16_t* samples, std::int32_t count);
// What audio_samples_played answers (the display-paced run's count).
extern std::int32_t g_headless_samples_played;
// Sound output started and not stopped.
extern bool g_headless_audio_playing;

// Every message box shown, in order; the answer the next questions get.
struct HeadlessMessage {
    std::string text;
    std::string caption;
};
extern std::vector<HeadlessMessage> g_headless_messages;
extern bool g_headless_answer_yes;

// Another copy holds the instance mutex while this is set.
extern bool g_headless_other_instance;

// The millisecond clock: the host's own while negative, else this value.
extern std::int64_t g_headless_clock_ms;

// The local date and time: the host's own, or the one that the variable
// KORVO_HEADLESS_LOCAL_TIME of the environment gives as
// "YYYY-MM-DD HH:MM:SS", so that runs of korvo_headless started at
// different times can start their machines' clocks alike.
inline constexpr const char* headless_local_time_variable = "KORVO_HEADLESS_LOCAL_TIME";

// The registry, kept in memory: key path ("SOFTWARE\\Korvo\\Graphics") ->
// value name -> value, both matched without regard to case as the registry
// does. Opening the registry fails, as without the rights for it, while
// g_headless_registry_fails is set.
struct HeadlessNoCase {
    bool operator()(const std::string& a, const std::string& b) const;
};
struct HeadlessRegistryValue {
    bool is_number; // a REG_DWORD, else a REG_SZ
    std::int32_t number;
    std::string text;
};
using HeadlessRegistryKey = std::map<std::string, HeadlessRegistryValue, HeadlessNoCase>;
extern std::map<std::string, HeadlessRegistryKey, HeadlessNoCase> g_headless_registry;
extern bool g_headless_registry_fails;

// The GUI page last asked for (-1 the GUI left), and how often a page was
// shown.
extern std::int32_t g_headless_page;
extern std::int32_t g_headless_pages_shown;

// Scripted input: the keys pressed and released (by DirectInput code), each
// change queued for the keyboard polls as a device's buffered data is, the
// mouse movement and buttons that the next mouse poll reports, the
// joystick's bits.
void headless_set_key(int code, bool down);
void headless_move_mouse(std::int32_t dx, std::int32_t dy);
void headless_set_button(bool right, bool down);
void headless_set_joystick(std::uint8_t bits);

// The next message pump reports the quit message.
void headless_request_quit();

// Back to the state of a fresh start: blank surface, no sound or sink,
// messages, keys, registry keys or quit request.
void headless_reset();
