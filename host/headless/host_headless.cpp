// The headless host: nothing is shown, heard or read from a device. The
// picture goes to a memory surface, the sound to a sink that keeps it, and
// the input comes from a script.
#include "host/headless/headless.h"

#include <chrono>
#include <cstring>

#include "host/host.h"
#include "host/input.h"
#include "host/key_map.h"
#include "machine/video.h"

std::vector<std::uint16_t> g_headless_surface(headless_width * headless_height);
bool g_headless_display_fails = false;
std::int32_t g_headless_presents = 0;
std::vector<std::int16_t> g_headless_sound;
std::int32_t g_headless_samples_played = 882;
bool g_headless_audio_playing = false;
std::vector<HeadlessMessage> g_headless_messages;
bool g_headless_answer_yes = false;
bool g_headless_other_instance = false;
std::int64_t g_headless_clock_ms = -1;
std::int32_t g_headless_page = -1;
std::int32_t g_headless_pages_shown = 0;

namespace {

std::uint8_t g_scripted_keys[256] = {};
MouseReport g_scripted_mouse = {};
std::uint8_t g_previous_buttons[2] = {};
std::uint8_t g_scripted_joystick = 0;
bool g_quit_requested = false;

} // namespace

void headless_set_key(int code, bool down) { g_scripted_keys[code & 0xFF] = down ? 0x80 : 0x00; }

void headless_move_mouse(std::int32_t dx, std::int32_t dy)
{
    g_scripted_mouse.dx += dx;
    g_scripted_mouse.dy += dy;
}

void headless_set_button(bool right, bool down) { (right ? g_scripted_mouse.right : g_scripted_mouse.left) = down; }

void headless_set_joystick(std::uint8_t bits) { g_scripted_joystick = bits; }

void headless_request_quit() { g_quit_requested = true; }

void headless_reset()
{
    std::fill(g_headless_surface.begin(), g_headless_surface.end(), std::uint16_t{0});
    g_headless_display_fails = false;
    g_headless_presents = 0;
    g_headless_sound.clear();
    g_headless_samples_played = 882;
    g_headless_audio_playing = false;
    g_headless_messages.clear();
    g_headless_answer_yes = false;
    g_headless_other_instance = false;
    g_headless_clock_ms = -1;
    g_headless_page = -1;
    g_headless_pages_shown = 0;
    std::memset(g_scripted_keys, 0, sizeof g_scripted_keys);
    g_scripted_mouse = {};
    std::memset(g_previous_buttons, 0, sizeof g_previous_buttons);
    g_scripted_joystick = 0;
    g_quit_requested = false;
}

void host_message_box(const char* text, const char* caption, HostIcon)
{
    g_headless_messages.push_back({text, caption});
}

bool host_ask_yes_no(const char* text, const char* caption, HostIcon)
{
    g_headless_messages.push_back({text, caption});
    return g_headless_answer_yes;
}

bool host_first_instance() { return !g_headless_other_instance; }

std::uint32_t host_milliseconds()
{
    if (g_headless_clock_ms >= 0)
        return static_cast<std::uint32_t>(g_headless_clock_ms);
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void shell_create_main_window() {}

bool shell_pump_messages()
{
    const bool quit = g_quit_requested;
    g_quit_requested = false;
    return quit;
}

void gui_show_page(std::int32_t page)
{
    g_headless_page = page;
    if (page >= 0)
        ++g_headless_pages_shown;
    else
        input_poll_keyboard(); // the hot keys start from the current key state
}

void gui_destroy_windows() { g_headless_page = -1; }

// The picture is the real one: the colour and plane tables as korvo.exe's
// display set-up builds them.
bool display_init()
{
    video_init();
    return true;
}

std::uint16_t* display_lock_for_drawing(std::int32_t* pitch)
{
    *pitch = headless_pitch;
    return g_headless_display_fails ? nullptr : g_headless_surface.data();
}

std::uint16_t* display_lock_for_reading(std::int32_t* pitch) { return display_lock_for_drawing(pitch); }

void display_unlock() {}
void display_end_frame() {}
void display_present() { ++g_headless_presents; }
void display_flush_presents() {}

void display_clear(bool twice)
{
    std::fill(g_headless_surface.begin(), g_headless_surface.end(), std::uint16_t{0});
    display_present();
    if (twice)
        display_present();
}

void display_shutdown() {}

bool input_init()
{
    input_fill_key_map();
    g_joystick_present = 1;
    return true;
}
void input_shutdown() { g_input_acquired = 0; }

void input_acquire()
{
    std::memset(g_key_state, 0, sizeof g_key_state);
    std::memset(g_previous_key_state, 0, sizeof g_previous_key_state);
    g_input_acquired = 1;
}

void input_unacquire() { g_input_acquired = 0; }

void input_poll_keyboard()
{
    std::memcpy(g_previous_key_state, g_key_state, sizeof g_key_state);
    std::memcpy(g_key_state, g_scripted_keys, sizeof g_key_state);
}

void input_poll_mouse(MouseReport* report)
{
    *report = g_scripted_mouse;
    report->left_changed = g_scripted_mouse.left != g_previous_buttons[0];
    report->right_changed = g_scripted_mouse.right != g_previous_buttons[1];
    g_previous_buttons[0] = g_scripted_mouse.left;
    g_previous_buttons[1] = g_scripted_mouse.right;
    g_scripted_mouse.dx = 0;
    g_scripted_mouse.dy = 0;
}

void input_poll_joystick() { g_joystick_bits = g_scripted_joystick; }

bool audio_init() { return true; }
void audio_shutdown() { g_headless_audio_playing = false; }
void audio_start() { g_headless_audio_playing = true; }
void audio_stop() { g_headless_audio_playing = false; }
std::int32_t audio_samples_played() { return g_headless_samples_played; }

void audio_write(const std::int16_t* samples, std::int32_t bytes, bool)
{
    g_headless_sound.insert(g_headless_sound.end(), samples, samples + bytes / 2);
}
