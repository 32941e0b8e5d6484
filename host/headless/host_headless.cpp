// The headless host: nothing is shown, heard or read from a device. The
// picture goes to a memory surface, the sound to a sink that keeps it, and
// the input comes from a script; the registry is a map kept for the run.
#include "host/headless/headless.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/settings_store.h"
#include "host/host.h"
#include "host/input.h"
#include "host/key_map.h"
#include "machine/video.h"
#include "media/recorder.h"

// Sized once, here: headless_reset fills it in place and nothing in this host resizes it, so a
// pointer given by a display lock keeps pointing at the picture.
std::vector<std::uint16_t> g_headless_surface(headless_width * headless_height);
bool g_headless_display_fails = false;
bool g_headless_display_init_fails = false;
bool g_headless_input_init_fails = false;
std::int32_t g_headless_presents = 0;
std::vector<std::int16_t> g_headless_sound;
void (*g_headless_sound_sink)(const std::int16_t* samples, std::int32_t count) = nullptr;
// At the 44,100 Hz output rate 882 samples last 20 ms; headless_reset sets the same number again.
std::int32_t g_headless_samples_played = 882;
bool g_headless_audio_playing = false;
std::vector<HeadlessMessage> g_headless_messages;
bool g_headless_answer_yes = false;
bool g_headless_other_instance = false;
std::int64_t g_headless_clock_ms = -1;
std::int32_t g_headless_page = -1;
std::int32_t g_headless_pages_shown = 0;

namespace {

// The keys as the script holds them, bit 7 for down. Kept apart from g_key_state, which lags
// behind by the queued changes, and untouched by input_clear_keys, so that input_acquire can press
// the held keys anew.
std::uint8_t g_scripted_keys[256] = {};
// A change did not fit the key queue: the next poll queues the held keys.
bool g_keys_behind = false;
MouseReport g_scripted_mouse = {};
// The buttons at the last mouse poll, left at 0 and right at 1; input_poll_mouse compares with
// them to find a change.
std::uint8_t g_previous_buttons[2] = {};
std::uint8_t g_scripted_joystick = 0;
bool g_quit_requested = false;

} // namespace

// The held state is stored whether or not the queue takes the change. Codes wrap to one byte, as
// in the queue.
void headless_set_key(int code, bool down)
{
    g_scripted_keys[code & 0xFF] = down ? 0x80 : 0x00;
    if (!input_queue_key_change(code, down))
        g_keys_behind = true;
}

// Movements add up until a poll takes them: (3, 0) and then (2, -1) are reported as one movement
// of (5, -1).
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
    g_headless_display_init_fails = false;
    g_headless_input_init_fails = false;
    g_headless_presents = 0;
    g_headless_sound.clear();
    g_headless_sound_sink = nullptr;
    g_headless_samples_played = 882;
    g_headless_audio_playing = false;
    g_headless_messages.clear();
    g_headless_answer_yes = false;
    g_headless_other_instance = false;
    g_headless_clock_ms = -1;
    g_headless_page = -1;
    g_headless_pages_shown = 0;
    std::memset(g_scripted_keys, 0, sizeof g_scripted_keys);
    g_keys_behind = false;
    input_clear_keys();
    g_scripted_mouse = {};
    std::memset(g_previous_buttons, 0, sizeof g_previous_buttons);
    g_scripted_joystick = 0;
    g_quit_requested = false;
    g_headless_registry.clear();
    g_headless_registry_fails = false;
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
    // Zero is a fixed time too; only a negative value selects the host's clock. The cast keeps the
    // low 32 bits, so the fixed clock wraps as the real one does: 4,294,967,296 reads as 0.
    if (g_headless_clock_ms >= 0)
        return static_cast<std::uint32_t>(g_headless_clock_ms);
    using namespace std::chrono;
    // The steady clock does not jump when the date is set, but its starting point is arbitrary, so
    // only differences between two readings mean something.
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The headless host's own time zone, as the C library has it (a leap
// second counts as the minute's last), unless the environment fixes it.
HostDateTime host_local_time()
{
    // All six numbers must be read. A text that gives fewer, such as a date without a time, is
    // ignored and the host's own time is used.
    if (const char* fixed = std::getenv(headless_local_time_variable)) {
        HostDateTime t{};
        if (std::sscanf(fixed, "%d-%d-%d %d:%d:%d", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second) == 6)
            return t;
    }
    const std::time_t now = std::time(nullptr);
    // Copied at once, because localtime returns a pointer to storage that later calls overwrite.
    // Its year counts from 1900 and its month from 0, hence the additions below.
    const std::tm t = *std::localtime(&now);
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, std::min(t.tm_sec, 59)};
}

void shell_create_main_window() {}

bool shell_pump_messages()
{
    // The request is used up by the pump that reports it, so the pump after it returns false
    // unless quit is requested again.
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
    // Tested before video_init, so a set-up that is made to fail leaves the tables as they were.
    if (g_headless_display_init_fails)
        return false;
    video_init();
    return true;
}

std::uint16_t* display_lock_for_drawing(std::int32_t* pitch)
{
    *pitch = headless_pitch;
    // The pitch is set even when the lock is refused; the null pointer alone tells the caller of
    // the refusal. Locks for reading come through here too and are refused alike.
    return g_headless_display_fails ? nullptr : g_headless_surface.data();
}

std::uint16_t* display_lock_for_reading(std::int32_t* pitch) { return display_lock_for_drawing(pitch); }

void display_unlock() {}
void display_end_frame() {}
void display_present() { ++g_headless_presents; }
void display_flush_presents() {}

void display_clear(bool twice)
{
    // Black is 0 in RGB565. The clear goes on through display_present, so it adds 1 to
    // g_headless_presents, or 2 when asked twice.
    std::fill(g_headless_surface.begin(), g_headless_surface.end(), std::uint16_t{0});
    display_present();
    if (twice)
        display_present();
}

void display_shutdown() {}

bool input_init()
{
    if (g_headless_input_init_fails)
        return false;
    input_fill_key_map();
    // The joystick counts as present without any device; input_joystick_bits then lets the
    // scripted bits through when bUseJoystick is set.
    g_joystick_present = 1;
    return true;
}
void input_shutdown() { g_input_acquired = 0; }

// As the Windows host: the keys start from none held, and the keys held
// now are pressed at the next poll.
void input_acquire()
{
    // The clearing must come first: only changes against the queued state are queued, so a held
    // key that the queue already had as down would not be pressed again. It also leaves all 256
    // places of the queue empty, enough for one press of each of the 256 codes, so none is refused
    // and nothing is left behind.
    input_clear_keys();
    input_queue_key_state(g_scripted_keys);
    g_keys_behind = false;
    g_input_acquired = 1;
}

void input_unacquire() { g_input_acquired = 0; }

void input_poll_keyboard()
{
    if (g_keys_behind) {
        input_queue_key_state(g_scripted_keys);
        g_keys_behind = false;
    }
    // Applied even when nothing is queued, since each poll must also move the current key state
    // into the previous one.
    input_apply_key_changes();
}

void input_poll_mouse(MouseReport* report)
{
    *report = g_scripted_mouse;
    // A change is a difference from the last poll. A button pressed and then held reports down and
    // changed at the first poll, down and unchanged at the second.
    report->left_changed = g_scripted_mouse.left != g_previous_buttons[0];
    report->right_changed = g_scripted_mouse.right != g_previous_buttons[1];
    g_previous_buttons[0] = g_scripted_mouse.left;
    g_previous_buttons[1] = g_scripted_mouse.right;
    // Movement is relative and is handed over once; the buttons keep their state until the script
    // changes them.
    g_scripted_mouse.dx = 0;
    g_scripted_mouse.dy = 0;
}

void input_poll_joystick() { g_joystick_bits = g_scripted_joystick; }

bool audio_init() { return true; }
void audio_shutdown()
{
    g_headless_audio_playing = false;
    recorder_stop_active(); // a recording still running is finished
}
void audio_start() { g_headless_audio_playing = true; }
void audio_stop() { g_headless_audio_playing = false; }
std::int32_t audio_samples_played() { return g_headless_samples_played; }

// The size comes in bytes and a sample takes two: 1,764 bytes are 882 samples. The wait flag is
// ignored because memory always has room, so a run is not held to real time here.
void audio_write(const std::int16_t* samples, std::int32_t bytes, bool)
{
    if (g_headless_sound_sink)
        g_headless_sound_sink(samples, bytes / 2);
    else
        g_headless_sound.insert(g_headless_sound.end(), samples, samples + bytes / 2);
}

// The registry: the settings store of the registry over a map kept for the
// run, with the registry's rules: a section is a subkey that reading needs
// to exist, a number is read only from a number value, a text only from a
// text value that fits the buffer.
std::map<std::string, HeadlessRegistryKey, HeadlessNoCase> g_headless_registry;
bool g_headless_registry_fails = false;

bool HeadlessNoCase::operator()(const std::string& a, const std::string& b) const
{
    // Folds A to Z only, whatever the locale. Names that differ only in case are one key to the
    // map, which keeps the spelling it was first given.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return lower(x) < lower(y); });
}

namespace {

// Keys lie flat in the map under their whole path. Outside a section, reads give their defaults
// and writes are dropped. The section pointer stays good while other keys are added, as map
// elements do not move, but headless_reset empties the map, so no section may be in use across it.
class HeadlessRegistryStore : public SettingsStore {
public:
    bool open(const char* name) override
    {
        root.clear();
        section_key = nullptr;
        if (!g_headless_registry_fails) {
            root = name;
            g_headless_registry[root];
        }
        // True even when the registry is set to fail: the root is then empty, which makes every
        // begin_section return false.
        return true;
    }

    void close() override
    {
        end_section();
        root.clear();
    }

    bool begin_section(const char* name, bool for_writing) override
    {
        // The section before is left first, so that a failed begin cannot leave reads and writes
        // going to it.
        end_section();
        if (root.empty())
            return false;
        const std::string path = root + "\\" + name;
        if (for_writing) {
            // Writing creates a missing section, while reading looks it up without adding it.
            section_key = &g_headless_registry[path];
        } else {
            const auto found = g_headless_registry.find(path);
            section_key = found == g_headless_registry.end() ? nullptr : &found->second;
        }
        return section_key != nullptr;
    }

    void end_section() override { section_key = nullptr; }

    std::int32_t read_int(const char* key, std::int32_t default_value) override
    {
        const HeadlessRegistryValue* value = find(key);
        return value && value->is_number ? value->number : default_value;
    }

    char* read_string(const char* key, char* buffer, std::int32_t size, const char* default_text) override
    {
        if (!buffer || size <= 0)
            return buffer;
        const HeadlessRegistryValue* value = find(key);
        // The size includes the closing zero: a buffer of 8 takes a stored text of 7 characters,
        // and one of 8 characters gives the default instead of being cut.
        const char* text = value && !value->is_number && value->text.size() < static_cast<std::size_t>(size)
                               ? value->text.c_str()
                           : default_text ? default_text
                                          : "";
        // Only a default text can be shortened here: "Korvo" into a buffer of 4 becomes "Kor".
        const std::size_t n = std::min(std::strlen(text), static_cast<std::size_t>(size - 1));
        std::memcpy(buffer, text, n);
        buffer[n] = '\0';
        return buffer;
    }

    void write_int(const char* key, std::int32_t value) override
    {
        // Replaces the whole value with its type, so a number written over a text can no longer be
        // read as text.
        if (section_key)
            (*section_key)[key] = {true, value, {}};
    }

    void write_string(const char* key, const char* text) override
    {
        if (section_key)
            (*section_key)[key] = {false, 0, text ? text : ""};
    }

private:
    // Null both without a section and for a missing value, so the readers handle the two alike.
    const HeadlessRegistryValue* find(const char* key) const
    {
        if (!section_key)
            return nullptr;
        const auto found = section_key->find(key);
        return found == section_key->end() ? nullptr : &found->second;
    }

    std::string root;
    HeadlessRegistryKey* section_key = nullptr;
};

} // namespace

// Each store has its own root and section, but all share the one map: what one writes, a later one
// reads.
std::unique_ptr<SettingsStore> host_registry_settings_store() { return std::make_unique<HeadlessRegistryStore>(); }
