// korvo_headless: the machine without a window, for tests and benchmarks.
// It runs the same start-up, frames and shut-down as korvo.exe around the
// headless host, with its options in place of the settings:
//
//   korvo_headless --rom FILE [--machine st|ste] [--ram 512|1024|2048]
//                  [--frames N] [--ram-out FILE] [--screen-out FILE]
//                  [--wav-out FILE] [--input FILE] [--fps] [--snapshot-in FILE]
//                  [--snapshot-out FILE] [--ini FILE]
//                  [--shot-at FRAME] [--record wav|ym [--record-frames A-B]]
//                  [--break ADDRESS]... [--run-to ADDRESS] [--nops N]
//                  [--break-on EVENT]...
//                  [--disk-a FILE]
//
// --input plays a script of host input (host/headless/input_script.h)
// into the frames: keys, mouse, buttons and joystick; a script that moves
// the joystick plugs one in ("bUseJoystick").
//
// After the start-up (which resets the machine cold) it runs N frames
// (default 100) in the running state, then shuts down. --snapshot-in loads
// a snapshot after the start-up, --snapshot-out saves one after the frames.
// --wav-out records the sound output of every frame as a 44,100 Hz mono
// 16-bit WAV file. Bad arguments and a ROM that cannot be loaded end it
// with a one-line message and exit status 2 before anything is written; a
// machine that crashes again and again, with no frame free of crashes, is
// stopped there and ends the run with its message and status 2; so
// does a WAV file that cannot be written, which is then removed rather than
// left half made.
//
// --shot-at captures the picture as F12 does once FRAME frames have run and
// saves it into "shot" in the snapshots page's format (GIF). --record
// records frames A to B (counted from 0; all frames by default) into
// "sound" as the snapshots page does: a WAV file, or a YM6 file that
// begins at the chip's first sound; a recording still running at the end is
// finished by the sound output's shut-down. The messages the machine showed
// are printed, and make the exit status 2.
//
// --break, --run-to, --nops and --break-on start a debug run after the
// frames, as the debugger page's F5 does (T with --nops N): breakpoints and
// the run-to address in hex, the break-on-interrupt events by name (vbl,
// hbl, timer-a, timer-b, timer-c, timer-d, acia, fdc). The run goes on for
// at most 50 frames; then where it stopped is printed, with the debugger's
// register and disassembly panes as text ("*" marks a breakpoint, ">" the
// PC's line, a flag clear is in lower case). The outputs above are written
// after it.
//
// --ini loads the settings from FILE as the start-up loads them from
// Korvo.ini; the other options override them, and without --rom the TOS
// ROM is the one the file's ROM list has active.
//
// --disk-a is the image the start-up inserts into drive A (as it inserts
// the "DriveA" setting's); the shut-down writes a changed image back. An
// image that cannot be inserted ends the run with its reason and exit
// status 2, and so does a write-back that fails.
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/romlist.h"
#include "app/settings.h"
#include "app/settings_store.h"
#include "app/shell.h"
#include "debugger/debugger.h"
#include "debugger/panes.h"
#include "debugger/run_control.h"
#include "floppy/disk.h"
#include "host/headless/input_script.h"
#include "cpu/memory.h"
#include "host/headless/headless.h"
#include "machine/sched.h"
#include "media/recorder.h"
#include "media/shot.h"
#include "media/snapshot.h"
#include "sound/ym2149.h"

namespace {

struct Options {
    std::string rom;
    std::int32_t machine = -1;  // the setting's default when not given
    std::int32_t ram_code = -1;
    long frames = 100;
    std::string ram_out;
    std::string wav_out;
    bool fps = false;
    long shot_at = -1;
    bool shot_taken = false;
    int record = -1; // 0 WAV, 1 YM
    long record_first = 0;
    long record_last = -1; // -1: to the end
    bool reporting = false;
    std::string snapshot_in;
    std::string snapshot_out;
    std::string ini;
    bool debug_run = false;
    std::int32_t nops = -1; // T's count; -1 for F5
    std::uint32_t run_to = 0xFFFFFFFF;
    std::string disk_a;
};

Options g_options;

// What the options do around the run, each in its own place: on the
// settings the start-up loaded, after the start-up, before each frame (with
// the frame's number), after the last frame and after the shut-down. A hook
// that fails ends the run with status 2; its message is already printed.
struct RunHooks {
    std::vector<std::function<void()>> on_settings;
    std::vector<std::function<bool()>> after_startup;
    std::vector<std::function<void(long)>> before_frame;
    std::vector<std::function<bool()>> after_frames;
    std::vector<std::function<bool()>> after_shutdown;
};

RunHooks g_hooks;

void fail(const std::string& text) { std::fprintf(stderr, "korvo_headless: %s\n", text.c_str()); }

bool parse_number(const char* text, long low, long high, long* out)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < low || value > high)
        return false;
    *out = value;
    return true;
}

// Writes an output file whole; false after its message.
bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        fail(path + ": cannot be created");
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) {
        fail(path + ": cannot be written");
        return false;
    }
    return true;
}

// The sound output as a WAV file: its header first with the sizes left
// open, then the samples as each frame writes them, the sizes at the end.
struct WavOut {
    std::FILE* file = nullptr;
    std::size_t samples_written = 0; // of g_headless_sound
    bool failed = false;
};

WavOut g_wav;

void put_le(std::uint8_t* at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

bool write_wav_header(std::uint32_t data_bytes)
{
    std::uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                          16, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a'};
    put_le(h + 4, 36 + data_bytes, 4);
    put_le(h + 24, 44100, 4);     // samples a second
    put_le(h + 28, 44100 * 2, 4); // bytes a second
    put_le(h + 40, data_bytes, 4);
    return std::fseek(g_wav.file, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, g_wav.file) == sizeof h;
}

// A file half made is not left behind (a device, such as a full disk's
// stand-in, is never removed).
void remove_wav()
{
    std::error_code error;
    if (std::filesystem::is_regular_file(g_options.wav_out, error))
        std::filesystem::remove(g_options.wav_out, error);
}

bool open_wav()
{
    g_wav.file = std::fopen(g_options.wav_out.c_str(), "wb");
    if (!g_wav.file) {
        fail(g_options.wav_out + ": cannot be created");
        return false;
    }
    g_wav.samples_written = g_headless_sound.size();
    if (!write_wav_header(0)) {
        std::fclose(g_wav.file);
        g_wav.file = nullptr;
        remove_wav();
        fail(g_options.wav_out + ": cannot be written");
        return false;
    }
    return true;
}

// The samples the frames have written since the last call.
void append_wav()
{
    if (!g_wav.file || g_wav.failed)
        return;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = g_wav.samples_written; i < g_headless_sound.size(); ++i) {
        const auto s = static_cast<std::uint16_t>(g_headless_sound[i]);
        bytes.push_back(static_cast<std::uint8_t>(s));
        bytes.push_back(static_cast<std::uint8_t>(s >> 8));
    }
    g_wav.samples_written = g_headless_sound.size();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), g_wav.file) != bytes.size())
        g_wav.failed = true;
}

bool finish_wav()
{
    append_wav();
    const long end = std::ftell(g_wav.file);
    bool ok = !g_wav.failed && end >= 44 && write_wav_header(static_cast<std::uint32_t>(end - 44));
    ok = std::fclose(g_wav.file) == 0 && ok;
    g_wav.file = nullptr;
    if (!ok) {
        remove_wav();
        fail(g_options.wav_out + ": cannot be written");
    }
    return ok;
}

// The emulated RAM in the 68000's byte order.
bool write_ram(const std::string& path)
{
    std::vector<std::uint8_t> bytes(g_ram_size);
    for (std::uint32_t a = 0; a < g_ram_size; ++a)
        bytes[a] = g_ram_base[a ^ 1];
    return write_file(path, bytes);
}

// The last frame's surface (800 x 600, each emulated line on two host lines)
// as a binary PPM, each RGB565 component widened to 8 bits by repeating its
// top bits.
bool write_screen(const std::string& path)
{
    const std::string header =
        "P6\n" + std::to_string(headless_width) + " " + std::to_string(headless_height) + "\n255\n";
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    bytes.reserve(header.size() + g_headless_surface.size() * 3);
    for (const std::uint16_t p : g_headless_surface) {
        const unsigned r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
        bytes.push_back(static_cast<std::uint8_t>(r << 3 | r >> 2));
        bytes.push_back(static_cast<std::uint8_t>(g << 2 | g >> 4));
        bytes.push_back(static_cast<std::uint8_t>(b << 3 | b >> 2));
    }
    return write_file(path, bytes);
}

// The machine's message boxes, printed after the shut-down; any of them
// fails the run.
void report_messages()
{
    if (g_options.reporting)
        return;
    g_options.reporting = true;
    g_hooks.after_shutdown.push_back([] {
        for (const HeadlessMessage& m : g_headless_messages)
            fail(m.text);
        return g_headless_messages.empty();
    });
}

// F12's capture, saved as the snapshots page saves it.
bool take_shot()
{
    g_options.shot_taken = true;
    shot_capture();
    std::string name;
    if (shot_save(name, g_screenshot_gif != 0))
        return true;
    fail("ERROR: Unable to create " + name + " !");
    return false;
}

void record_before_frame(long frame)
{
    if (frame == g_options.record_first) {
        recorder_stop_active();
        g_active_recorder = new SoundRecorder;
        recorder_start(*g_active_recorder, g_options.record == 1 ? &g_ym : nullptr, true);
    }
    if (g_options.record_last >= 0 && frame == g_options.record_last + 1)
        recorder_stop_active();
}

// "A-B" with A <= B.
bool parse_range(const char* text, long* first, long* last)
{
    const char* dash = std::strchr(text, '-');
    if (!dash)
        return false;
    const std::string a(text, dash);
    return parse_number(a.c_str(), 0, 100000000, first) && parse_number(dash + 1, *first, 100000000, last);
}

// A snapshot loaded as the start-up loads the default one: its picture
// becomes the captured one.
bool load_snapshot(const std::string& path)
{
    if (!snapshot_transfer(path.c_str(), true)) {
        fail(path + ": not a snapshot this machine can load");
        return false;
    }
    shot_use_preview();
    return true;
}

// A hex address, as the debugger's address dialog reads it, but whole.
bool parse_address(const char* text, std::uint32_t* out)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 16);
    if (!*text || *end || value > 0xFFFFFFFFul)
        return false;
    *out = static_cast<std::uint32_t>(value);
    return true;
}

// A pane's texts on a grid of characters, 8 pixels and 16 a row each.
void print_pane(const std::vector<PaneText>& texts)
{
    std::vector<std::string> rows;
    for (const PaneText& t : texts) {
        const auto row = static_cast<std::size_t>(t.y / pane_row_height);
        const auto column = static_cast<std::size_t>(t.x / 8);
        if (rows.size() <= row)
            rows.resize(row + 1);
        std::string text = t.mark ? "*" : t.text;
        // A flag letter drawn dim is a flag clear.
        if (t.colour == pane_flag_clear_colour)
            text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
        if (t.x == 0 && t.background == pane_pc_background)
            text[7] = '>';
        std::string& line = rows[row];
        if (line.size() < column + text.size())
            line.resize(column + text.size(), ' ');
        line.replace(column, text.size(), text);
    }
    for (std::string& line : rows) {
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        std::printf("%s\n", line.c_str());
    }
}

// The debug run after the frames: started as the debugger page starts
// one, run pass by pass until it stops or 50 frames have passed.
bool debug_run()
{
    if (g_options.nops >= 0)
        debugger_run_nops(g_options.nops);
    else
        debugger_run();
    g_run_to_address = g_options.run_to;
    const std::int32_t first = g_frame_counter;
    constexpr std::int32_t frame_limit = 50;
    while (g_run_state == run_debug && g_frame_counter - first < frame_limit)
        shell_main_loop_pass();
    if (g_run_state == run_debug) {
        std::printf("debug run did not stop within %d frames\n", frame_limit);
        return true;
    }
    std::printf("debug run stopped at $%08X in frame %d at cycle %d, last event %d, cycle target %d\n",
                static_cast<unsigned>(g_cpu_context.pc), static_cast<int>(g_frame_counter - first),
                static_cast<int>(g_cpu_context.odometer), static_cast<int>(g_last_event),
                static_cast<int>(g_cycle_target));
    debugger_keep_pc_in_view();
    print_pane(debugger_register_texts());
    print_pane(debugger_disassembly_texts());
    return true;
}

// Any of the debugger's options makes the run; it comes first after the
// frames, before the outputs.
void arm_debug_run()
{
    if (g_options.debug_run)
        return;
    g_options.debug_run = true;
    g_hooks.after_frames.insert(g_hooks.after_frames.begin(), debug_run);
}

const char* const g_event_names[] = {"vbl", "hbl", "timer-a", "timer-b", "timer-c", "timer-d", "acia", "fdc"};

struct OptionRow {
    const char* name;
    bool takes_value;
    // False when the value is not one the option takes.
    bool (*apply)(const char* value);
};

const OptionRow g_option_rows[] = {
    {"--rom", true, [](const char* v) { g_options.rom = v; return true; }},
    {"--machine", true,
     [](const char* v) {
         if (std::strcmp(v, "st") == 0)
             g_options.machine = 0;
         else if (std::strcmp(v, "ste") == 0)
             g_options.machine = 1;
         else
             return false;
         return true;
     }},
    {"--ram", true,
     [](const char* v) {
         long kb = 0;
         if (!parse_number(v, 512, 2048, &kb) || (kb != 512 && kb != 1024 && kb != 2048))
             return false;
         g_options.ram_code = kb == 512 ? 0 : kb == 1024 ? 1 : 2;
         return true;
     }},
    {"--frames", true, [](const char* v) { return parse_number(v, 0, 100000000, &g_options.frames); }},
    {"--ram-out", true,
     [](const char* v) {
         g_options.ram_out = v;
         g_hooks.after_frames.push_back([] { return write_ram(g_options.ram_out); });
         return true;
     }},
    {"--screen-out", true,
     [](const char* v) {
         const std::string path = v;
         // Each emulated line drawn on both of its host lines.
         g_hooks.after_startup.push_back([] {
             g_softwareMode = 0;
             bUseTexture = 0;
             return true;
         });
         g_hooks.after_frames.push_back([path] { return write_screen(path); });
         return true;
     }},
    {"--input", true,
     [](const char* v) {
         std::string error;
         if (!headless_load_input_script(v, &error)) {
             fail(error);
             return false;
         }
         g_hooks.after_startup.push_back([] {
             if (headless_input_script_uses_joystick())
                 bUseJoystick = 1;
             return true;
         });
         g_hooks.before_frame.push_back([](long frame) { headless_apply_input(static_cast<std::int32_t>(frame)); });
         return true;
     }},
    {"--wav-out", true,
     [](const char* v) {
         g_options.wav_out = v;
         g_hooks.after_startup.push_back(open_wav);
         g_hooks.before_frame.push_back([](long) { append_wav(); });
         g_hooks.after_frames.push_back(finish_wav);
         return true;
     }},
    {"--fps", false, [](const char*) { return g_options.fps = true; }},
    {"--shot-at", true,
     [](const char* v) {
         if (!parse_number(v, 0, 100000000, &g_options.shot_at))
             return false;
         g_hooks.before_frame.push_back([](long frame) {
             if (frame == g_options.shot_at && !take_shot())
                 g_options.shot_at = -2; // reported; fails the run after the frames
         });
         g_hooks.after_frames.push_back([] {
             if (g_options.shot_at == -2)
                 return false;
             if (!g_options.shot_taken) {
                 if (g_options.shot_at != g_options.frames) {
                     fail("--shot-at " + std::to_string(g_options.shot_at) + " is past the last frame");
                     return false;
                 }
                 return take_shot();
             }
             return true;
         });
         report_messages();
         return true;
     }},
    {"--record", true,
     [](const char* v) {
         if (std::strcmp(v, "wav") == 0)
             g_options.record = 0;
         else if (std::strcmp(v, "ym") == 0)
             g_options.record = 1;
         else
             return false;
         g_hooks.before_frame.push_back(record_before_frame);
         report_messages();
         return true;
     }},
    {"--record-frames", true,
     [](const char* v) {
         if (!parse_range(v, &g_options.record_first, &g_options.record_last))
             return false;
         g_hooks.after_startup.push_back([] {
             if (g_options.record < 0)
                 fail("--record-frames needs --record");
             return g_options.record >= 0;
         });
         return true;
     }},
    {"--snapshot-in", true,
     [](const char* v) {
         g_options.snapshot_in = v;
         g_hooks.after_startup.push_back([] { return load_snapshot(g_options.snapshot_in); });
         return true;
     }},
    {"--disk-a", true,
     [](const char* v) {
         g_options.disk_a = v;
         g_hooks.on_settings.push_back([] { std::snprintf(DriveA, sizeof DriveA, "%s", g_options.disk_a.c_str()); });
         // The start-up falls back to another image when this one fails;
         // inserting it once more tells why it failed.
         g_hooks.after_startup.push_back([] {
             if (g_drive_a.loaded && g_options.disk_a == g_drive_a.path)
                 return true;
             disk_insert(g_drive_a, g_options.disk_a.c_str());
             fail(g_options.disk_a + ": " + (g_drive_a.last_error ? g_drive_a.last_error : "not inserted"));
             g_drive_a.last_error = nullptr;
             return false;
         });
         g_hooks.after_shutdown.push_back([] {
             if (!g_drive_a.last_error)
                 return true;
             fail(g_drive_a.last_error);
             return false;
         });
         return true;
     }},
    {"--snapshot-out", true,
     [](const char* v) {
         g_options.snapshot_out = v;
         g_hooks.after_frames.push_back([] {
             if (snapshot_transfer(g_options.snapshot_out.c_str(), false))
                 return true;
             fail(g_options.snapshot_out + ": the snapshot cannot be saved");
             return false;
         });
         return true;
     }},
    {"--break", true,
     [](const char* v) {
         std::uint32_t address = 0;
         if (!parse_address(v, &address) || debugger_breakpoints_set() == breakpoint_capacity)
             return false;
         // Given twice it stays set.
         if (debugger_toggle_breakpoint(address).breakpoint_removed >= 0)
             debugger_toggle_breakpoint(address);
         arm_debug_run();
         return true;
     }},
    {"--run-to", true,
     [](const char* v) {
         arm_debug_run();
         return parse_address(v, &g_options.run_to);
     }},
    {"--nops", true,
     [](const char* v) {
         long count = 0;
         if (!parse_number(v, 0, debugger_nop_count_limit, &count))
             return false;
         g_options.nops = static_cast<std::int32_t>(count);
         arm_debug_run();
         return true;
     }},
    {"--break-on", true,
     [](const char* v) {
         for (std::size_t i = 0; i < std::size(g_event_names); ++i) {
             if (std::strcmp(v, g_event_names[i]) == 0) {
                 g_irq_break_flags[i] = 1;
                 arm_debug_run();
                 return true;
             }
         }
         return false;
     }},
    {"--ini", true,
     [](const char* v) {
         g_options.ini = v;
         std::FILE* file = std::fopen(v, "r");
         if (file)
             std::fclose(file);
         return file != nullptr;
     }},
};

bool parse(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const OptionRow* row = nullptr;
        for (const OptionRow& r : g_option_rows)
            if (std::strcmp(argv[i], r.name) == 0)
                row = &r;
        if (!row) {
            fail(std::string("unknown option ") + argv[i]);
            return false;
        }
        const char* value = "";
        if (row->takes_value) {
            if (i + 1 >= argc) {
                fail(std::string(row->name) + " needs a value");
                return false;
            }
            value = argv[++i];
        }
        if (!row->apply(value)) {
            fail(std::string("bad value for ") + row->name + ": " + value);
            return false;
        }
    }
    if (g_options.rom.empty() && g_options.ini.empty()) {
        fail("no ROM given (--rom FILE)");
        return false;
    }
    return true;
}

// --ini: every setting and the ROM list as that file holds them.
void load_ini()
{
    romlist_clear();
    IniSettingsStore store;
    store.open(g_options.ini.c_str());
    settings_read_all(store);
    store.close();
}

// The TOS ROM: --rom, else the active one of the --ini file's list, else
// the start-up's own default.
std::string tos_rom()
{
    if (!g_options.rom.empty())
        return g_options.rom;
    load_ini();
    const std::int32_t id = romlist_find_active(0);
    return id >= 0 ? romlist_path(id) : "KorvoDefault.ROM";
}

// The options stand in for the settings the start-up has just loaded.
void override_settings()
{
    if (!g_options.ini.empty())
        load_ini();
    bAskFullscreen = 0;
    if (g_options.machine >= 0)
        Machine = g_options.machine;
    if (g_options.ram_code >= 0)
        RAMSize = g_options.ram_code;
    for (const auto& hook : g_hooks.on_settings)
        hook();
}

bool run_all(const std::vector<std::function<bool()>>& hooks)
{
    for (const auto& hook : hooks)
        if (!hook())
            return false;
    return true;
}

// N frames in the running state; a crash is reported with the frame it
// happened in, and the run goes on as the main loop does.
void run_frames()
{
    shell_set_run_state(run_running);
    const std::int32_t first = g_frame_counter;
    std::int32_t crashes = g_crash_count;
    long done = 0;
    const auto start = std::chrono::steady_clock::now();
    while (done < g_options.frames && g_run_state != run_gui) {
        for (const auto& hook : g_hooks.before_frame)
            hook(done);
        shell_main_loop_pass();
        if (g_crash_count != crashes) {
            std::fprintf(stderr, "crash at frame %ld\n", done);
            crashes = g_crash_count;
        }
        done = g_frame_counter - first;
    }
    if (g_options.fps) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("frames per second: %.1f\n", seconds > 0 ? done / seconds : 0.0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (!parse(argc, argv))
        return 2;
    const std::string rom = tos_rom();
    if (const char* fault = romlist_check_tos(rom.c_str())) {
        fail(rom + ": " + fault);
        return 2;
    }

    ShellSession session;
    session.keep_default_snapshot = false;
    session.save_settings = false;
    session.override_settings = override_settings;
    session.tos_path = rom.c_str();
    int exit_code = 0;
    if (!shell_startup("", session, &exit_code)) {
        fail("the start-up failed");
        return 2;
    }

    bool ok = run_all(g_hooks.after_startup);
    if (ok) {
        run_frames();
        ok = run_all(g_hooks.after_frames);
    }
    shell_shutdown();
    ok = run_all(g_hooks.after_shutdown) && ok;
    // The machine was stopped in a crash loop, as korvo.exe would open its
    // pages with this message.
    if (g_crash_loop) {
        fail(shell_crash_loop_text());
        ok = false;
    }
    return ok ? 0 : 2;
}
