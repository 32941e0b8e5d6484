// korvo_headless: the machine without a window, for tests and benchmarks.
// It runs the same start-up, frames and shut-down as korvo.exe around the
// headless host, with its options in place of the settings; --help prints
// them, and the syntax of the input script that --input plays (the help
// text below is their description).
//
// Bad options and files end it with a one-line message and exit status 2
// before anything is written. Every output file is written under a
// temporary name beside it and renamed to it once complete, so that an
// output that cannot be made (a full disk, a read-only folder) leaves no
// file behind; the message names the file and why. A ROM that cannot start,
// and a machine that crashes again and again with no frame free of crashes,
// end it with their message and exit status 2. The sound output goes
// to --wav-out's file as each frame makes it, and is not kept: the runner's
// memory stays the same over any number of frames.
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "app/paths.h"
#include "app/romlist.h"
#include "app/settings.h"
#include "app/settings_store.h"
#include "app/shell.h"
#include "debugger/debugger.h"
#include "debugger/panes.h"
#include "debugger/run_control.h"
#include "floppy/disk.h"
#include "host/headless/headless.h"
#include "host/headless/input_script.h"
#include "machine/memory.h"
#include "machine/sched.h"
#include "media/media_file.h"
#include "media/recorder.h"
#include "media/shot.h"
#include "media/snapshot.h"
#include "sound/ym2149.h"

namespace {

namespace fs = std::filesystem;

const char* const g_help = R"(usage: korvo_headless --rom FILE [options]

Runs the emulated machine without a window: the start-up (a cold reset),
N frames in the running state, then the shut-down.

The machine:
  --rom FILE           the TOS image (without it, the active one of --ini's list)
  --machine st|ste     the machine
  --ram 512|1024|2048  the RAM size in KB
  --ini FILE           the settings and the ROM list of a file like Korvo.ini;
                       the other options override them
  --disk-a FILE        the floppy image in drive A (ST, MSA, DIM or FDI, or a
                       member of a zip archive: disks.zip/games/BOOT.ST); a
                       changed ST or MSA image is written back at the end
  --snapshot-in FILE   a snapshot loaded after the start-up
  --input FILE         a script of host input played into the frames (below)

The run:
  --frames N           the frames to run, 0 to 100000000 (default 100)
  --fps                prints the frames per second of host time

Outputs, each written under a temporary name beside its file and renamed to
it once complete:
  --ram-out FILE       the emulated RAM after the frames
  --screen-out FILE    the last frame's picture as a binary PPM, 800 x 600
                       (each emulated line on two host lines)
  --wav-out FILE       the sound output of every frame as a WAV file (44,100 Hz,
                       mono, 16-bit), written as the frames run
  --snapshot-out FILE  a snapshot after the frames
  --shot-at FRAME      a screenshot into "shot" as F12 takes it, once FRAME
                       frames have run (FRAME up to N)
  --record wav|ym      a recording into "sound": the sound output as WAV, or the
                       sound chip's registers as YM6 from its first sound
  --record-frames A-B  only frames A to B are recorded (counted from 0, A below
                       N; a recording still running at the end is finished)

A debug run after the frames, as the debugger's F5 (or T) starts it, for at
most 50 frames; then where it stopped is printed with the register and
disassembly panes:
  --break ADDRESS      a breakpoint (up to 256)
  --run-to ADDRESS     stops when the PC reaches the address
  --nops N             runs N instructions, as T does
  --break-on EVENT     stops at an interrupt: vbl, hbl, timer-a, timer-b,
                       timer-c, timer-d, acia or fdc
ADDRESS is hex: $E00738, 0xE00738 or E00738.

  --help               prints this

The input script of --input, one event a line (blank lines and lines that
start with # are skipped); FRAME counts the frames from 0, and an event takes
effect before its frame runs:
  FRAME key down|up NAME           NAME: DirectInput's key constant without
                                   DIK_ (A, RETURN, LSHIFT, F11, UP ...)
  FRAME mouse DX DY                a relative movement
  FRAME button left|right down|up
  FRAME joystick [up] [down] [left] [right] [fire]
  FRAME joystick none
A script with joystick events plugs a joystick in.

Exit status: 0 when all went well; 2 for a bad option or file, a ROM that
cannot be loaded, an output that cannot be written, or a message that the
machine showed (printed).
)";

struct Options {
    bool help = false;
    std::string rom;
    std::int32_t machine = -1;  // the setting's default when not given
    std::int32_t ram_code = -1;
    long frames = 100;
    long frames_done = 0;
    std::string ram_out;
    std::string screen_out;
    std::string wav_out;
    bool fps = false;
    long shot_at = -1;
    bool shot_taken = false;
    int record = -1; // 0 WAV, 1 YM
    long record_first = 0;
    long record_last = -1; // -1: to the end
    bool record_range = false;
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

// A message on one line of a reasonable length, whatever it quotes: a
// control character shows as "?", and a long text is cut.
std::string one_line(std::string_view text)
{
    constexpr std::size_t longest = 200;
    std::string line;
    for (const char c : text.substr(0, longest)) {
        const auto u = static_cast<unsigned char>(c);
        line += u < 0x20 || u == 0x7F ? '?' : c;
    }
    if (text.size() > longest)
        line += "...";
    return line;
}

void fail(std::string_view text) { std::fprintf(stderr, "korvo_headless: %s\n", one_line(text).c_str()); }

// What is wrong with a number for an option, or nothing.
std::string number_problem(const char* text, long low, long high, long* out)
{
    const char* end = text + std::strlen(text);
    long long value = 0;
    const auto [stop, error] = std::from_chars(text, end, value);
    if (stop == text || stop != end)
        return "not a number";
    if (error == std::errc::result_out_of_range || value < low || value > high)
        return "out of range (" + std::to_string(low) + " to " + std::to_string(high) + ")";
    *out = static_cast<long>(value);
    return {};
}

// A hex address, as the debugger prints it ($E00738) or as C writes it
// (0xE00738), or bare.
std::string address_problem(const char* text, std::uint32_t* out)
{
    std::string_view digits = text;
    if (digits.starts_with('$'))
        digits.remove_prefix(1);
    else if (digits.starts_with("0x") || digits.starts_with("0X"))
        digits.remove_prefix(2);
    std::uint64_t value = 0;
    const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (digits.empty() || stop != digits.data() + digits.size() || digits.starts_with('-') ||
        (error != std::errc{} && error != std::errc::result_out_of_range))
        return "not an address (hex: $E00738, 0xE00738 or E00738)";
    if (error == std::errc::result_out_of_range || value > 0xFFFFFFFFu)
        return "out of range (above $FFFFFFFF)";
    *out = static_cast<std::uint32_t>(value);
    return {};
}

// What keeps a file from being read as an input, or nothing.
std::string input_problem(const std::string& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::none)
        return "cannot be read (" + error.message() + ")";
    if (!fs::exists(status))
        return "no such file";
    if (fs::is_directory(status))
        return "is a folder, not a file";
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::string("cannot be read (") + std::strerror(errno) + ")";
    std::fclose(file);
    return {};
}

// What keeps an output file from being made, found before the run by
// making its temporary file and removing it again; or nothing.
std::string output_problem(const std::string& path)
{
    MediaOutFile probe;
    if (!media_out_open(probe, path))
        return probe.failure;
    media_out_abandon(probe);
    return {};
}

// Writes an output file whole; false after its message.
bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    MediaOutFile out;
    if (media_out_write_file(out, path, bytes))
        return true;
    fail(path + ": " + out.failure);
    return false;
}

// The sound output as a WAV file, written as the frames run: its header
// first with the sizes left open, then each frame's samples as the frame
// writes them, the sizes at the end.
struct WavOut {
    MediaOutFile out;
    std::uint64_t data_bytes = 0;
};

WavOut g_wav;

// The sizes of a WAV file are 32-bit.
constexpr std::uint64_t wav_data_limit = 0xFFFFFFFFu - 36;

void discard_sound(const std::int16_t*, std::int32_t) {}

void write_wav_samples(const std::int16_t* samples, std::int32_t count)
{
    if (!g_wav.out.failure.empty() || count <= 0)
        return;
    const std::uint64_t bytes = 2 * static_cast<std::uint64_t>(count);
    if (g_wav.data_bytes + bytes > wav_data_limit)
        g_wav.out.failure = "cannot be written (more sound than a WAV file holds)";
    else if (media_out_write_samples(g_wav.out, samples, count))
        g_wav.data_bytes += bytes;
}

bool open_wav()
{
    std::vector<std::uint8_t> header;
    wav_write_header(header, 0);
    if (!media_out_open(g_wav.out, g_options.wav_out) || !media_out_write(g_wav.out, header.data(), header.size())) {
        media_out_abandon(g_wav.out);
        fail(g_options.wav_out + ": " + g_wav.out.failure);
        return false;
    }
    g_headless_sound_sink = write_wav_samples;
    return true;
}

bool finish_wav()
{
    g_headless_sound_sink = discard_sound;
    std::vector<std::uint8_t> header;
    wav_write_header(header, static_cast<std::uint32_t>(g_wav.data_bytes / 2));
    if (g_wav.out.failure.empty())
        media_out_rewrite_start(g_wav.out, header);
    if (!g_wav.out.failure.empty()) {
        media_out_abandon(g_wav.out);
        fail(g_options.wav_out + ": " + g_wav.out.failure);
        return false;
    }
    if (!media_out_finish(g_wav.out)) {
        fail(g_options.wav_out + ": " + g_wav.out.failure);
        return false;
    }
    return true;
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

// A message of the machine's own that names a file that could not be made,
// with why.
std::string with_reason(const std::string& message)
{
    const MediaFailure& f = media_last_failure();
    if (f.path.empty() || shell_own_path(message.c_str()).find(f.path) == std::string::npos)
        return message;
    return message + " (" + f.reason + ")";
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
            fail(with_reason(m.text));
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
    fail(with_reason("ERROR: Unable to create " + name + " !"));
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
std::string range_problem(const char* text, long* first, long* last)
{
    const char* dash = std::strchr(text, '-');
    if (!dash)
        return "not a range of frames A-B";
    const std::string a(text, dash);
    std::string problem = number_problem(a.c_str(), 0, 100000000, first);
    if (problem.empty())
        problem = number_problem(dash + 1, 0, 100000000, last);
    if (problem.empty() && *last < *first)
        problem = "ends before it starts";
    return problem;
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
    const std::int32_t first = g_sched.frame_counter;
    constexpr std::int32_t frame_limit = 50;
    while (g_run_state == run_debug && g_sched.frame_counter - first < frame_limit)
        shell_main_loop_pass();
    if (g_run_state == run_debug) {
        std::printf("debug run did not stop within %d frames\n", frame_limit);
        return true;
    }
    std::printf("debug run stopped at $%08X in frame %d at cycle %d, last event %d, cycle target %d\n",
                static_cast<unsigned>(g_cpu_context.pc), static_cast<int>(g_sched.frame_counter - first),
                static_cast<int>(g_cpu_context.odometer), static_cast<int>(g_sched.last_event),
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

// What an option does with its value: the problem with the value, or
// nothing when the option takes it.
using OptionApply = std::string (*)(const char* value);

struct OptionRow {
    const char* name;
    bool takes_value;
    OptionApply apply;
};

// An input file's problem, or nothing after storing its path.
std::string input_file(const char* value, std::string* path)
{
    *path = value;
    return input_problem(value);
}

const OptionRow g_option_rows[] = {
    {"--help", false, [](const char*) { g_options.help = true; return std::string(); }},
    {"--rom", true, [](const char* v) { return input_file(v, &g_options.rom); }},
    {"--machine", true,
     [](const char* v) {
         if (std::strcmp(v, "st") == 0)
             g_options.machine = 0;
         else if (std::strcmp(v, "ste") == 0)
             g_options.machine = 1;
         else
             return std::string("not st or ste");
         return std::string();
     }},
    {"--ram", true,
     [](const char* v) {
         long kb = 0;
         if (!number_problem(v, 512, 2048, &kb).empty() || (kb != 512 && kb != 1024 && kb != 2048))
             return std::string("not 512, 1024 or 2048");
         g_options.ram_code = kb == 512 ? 0 : kb == 1024 ? 1 : 2;
         return std::string();
     }},
    {"--frames", true, [](const char* v) { return number_problem(v, 0, 100000000, &g_options.frames); }},
    {"--ram-out", true,
     [](const char* v) {
         if (g_options.ram_out.empty())
             g_hooks.after_frames.push_back([] { return write_ram(g_options.ram_out); });
         g_options.ram_out = v;
         return std::string();
     }},
    {"--screen-out", true,
     [](const char* v) {
         if (g_options.screen_out.empty()) {
             // Each emulated line drawn on both of its host lines.
             g_hooks.after_startup.push_back([] {
                 g_softwareMode = 0;
                 bUseTexture = 0;
                 return true;
             });
             g_hooks.after_frames.push_back([] { return write_screen(g_options.screen_out); });
         }
         g_options.screen_out = v;
         return std::string();
     }},
    {"--input", true,
     [](const char* v) {
         if (std::string problem = input_problem(v); !problem.empty())
             return problem;
         std::string error;
         if (!headless_load_input_script(v, &error))
             return error;
         g_hooks.after_startup.push_back([] {
             if (headless_input_script_uses_joystick())
                 bUseJoystick = 1;
             return true;
         });
         g_hooks.before_frame.push_back([](long frame) { headless_apply_input(static_cast<std::int32_t>(frame)); });
         return std::string();
     }},
    {"--wav-out", true,
     [](const char* v) {
         if (g_options.wav_out.empty()) {
             g_hooks.after_startup.push_back(open_wav);
             g_hooks.after_frames.push_back(finish_wav);
         }
         g_options.wav_out = v;
         return std::string();
     }},
    {"--fps", false, [](const char*) { g_options.fps = true; return std::string(); }},
    {"--shot-at", true,
     [](const char* v) {
         if (std::string problem = number_problem(v, 0, 100000000, &g_options.shot_at); !problem.empty())
             return problem;
         g_hooks.before_frame.push_back([](long frame) {
             if (frame == g_options.shot_at && !take_shot())
                 g_options.shot_at = -2; // reported; fails the run after the frames
         });
         g_hooks.after_frames.push_back([] {
             if (g_options.shot_at == -2)
                 return false;
             if (!g_options.shot_taken && g_options.frames_done != g_options.shot_at) {
                 fail("--shot-at " + std::to_string(g_options.shot_at) +
                      " was not reached: the run left the running state after frame " +
                      std::to_string(g_options.frames_done));
                 return false;
             }
             return g_options.shot_taken || take_shot();
         });
         report_messages();
         return std::string();
     }},
    {"--record", true,
     [](const char* v) {
         if (std::strcmp(v, "wav") == 0)
             g_options.record = 0;
         else if (std::strcmp(v, "ym") == 0)
             g_options.record = 1;
         else
             return std::string("not wav or ym");
         g_hooks.before_frame.push_back(record_before_frame);
         report_messages();
         return std::string();
     }},
    {"--record-frames", true,
     [](const char* v) {
         g_options.record_range = true;
         return range_problem(v, &g_options.record_first, &g_options.record_last);
     }},
    {"--snapshot-in", true,
     [](const char* v) {
         if (std::string problem = input_file(v, &g_options.snapshot_in); !problem.empty())
             return problem;
         g_hooks.after_startup.push_back([] { return load_snapshot(g_options.snapshot_in); });
         return std::string();
     }},
    {"--disk-a", true,
     [](const char* v) {
         // A member of a zip archive is named through the archive, a path
         // of no file of its own: only a folder is refused here.
         std::error_code error;
         if (fs::is_directory(v, error))
             return std::string("is a folder, not a file");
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
         return std::string();
     }},
    {"--snapshot-out", true,
     [](const char* v) {
         if (g_options.snapshot_out.empty()) {
             g_hooks.after_frames.push_back([] {
                 if (snapshot_transfer(g_options.snapshot_out.c_str(), false))
                     return true;
                 fail(with_reason(g_options.snapshot_out + ": the snapshot cannot be saved"));
                 return false;
             });
         }
         g_options.snapshot_out = v;
         return std::string();
     }},
    {"--break", true,
     [](const char* v) {
         std::uint32_t address = 0;
         if (std::string problem = address_problem(v, &address); !problem.empty())
             return problem;
         if (debugger_breakpoints_set() == breakpoint_capacity)
             return "one breakpoint too many (at most " + std::to_string(breakpoint_capacity) + ")";
         // Given twice it stays set.
         if (debugger_toggle_breakpoint(address).breakpoint_removed >= 0)
             debugger_toggle_breakpoint(address);
         arm_debug_run();
         return std::string();
     }},
    {"--run-to", true,
     [](const char* v) {
         arm_debug_run();
         return address_problem(v, &g_options.run_to);
     }},
    {"--nops", true,
     [](const char* v) {
         long count = 0;
         if (std::string problem = number_problem(v, 0, debugger_nop_count_limit, &count); !problem.empty())
             return problem;
         g_options.nops = static_cast<std::int32_t>(count);
         arm_debug_run();
         return std::string();
     }},
    {"--break-on", true,
     [](const char* v) {
         for (std::size_t i = 0; i < std::size(g_event_names); ++i) {
             if (std::strcmp(v, g_event_names[i]) == 0) {
                 g_irq_break_flags[i] = 1;
                 arm_debug_run();
                 return std::string();
             }
         }
         return std::string("not an event (vbl, hbl, timer-a, timer-b, timer-c, timer-d, acia, fdc)");
     }},
    {"--ini", true, [](const char* v) { return input_file(v, &g_options.ini); }},
};

// What the options ask for together, and whether the outputs can be made:
// nothing is written when either fails.
bool check_together()
{
    const Options& o = g_options;
    if (o.rom.empty() && o.ini.empty()) {
        fail("no ROM given (--rom FILE)");
        return false;
    }
    if (o.shot_at > o.frames) {
        fail("--shot-at " + std::to_string(o.shot_at) + " is past the last frame (--frames " +
             std::to_string(o.frames) + ")");
        return false;
    }
    if (o.record_range && o.record < 0) {
        fail("--record-frames needs --record");
        return false;
    }
    if (o.record >= 0 && o.record_first >= o.frames) {
        const std::string frames = "--frames " + std::to_string(o.frames);
        if (o.record_range)
            fail("--record-frames " + std::to_string(o.record_first) + "-" + std::to_string(o.record_last) +
                 ": frame " + std::to_string(o.record_first) + " is past the last frame (" + frames +
                 (o.frames > 0 ? " runs frames 0 to " + std::to_string(o.frames - 1) : " runs none") + ")");
        else
            fail("--record: " + frames + " runs no frame to record");
        return false;
    }
    for (const std::string* path : {&o.ram_out, &o.screen_out, &o.wav_out, &o.snapshot_out}) {
        if (path->empty())
            continue;
        if (const std::string problem = output_problem(*path); !problem.empty()) {
            fail(*path + ": " + problem);
            return false;
        }
    }
    return true;
}

bool parse(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const OptionRow* row = nullptr;
        for (const OptionRow& r : g_option_rows)
            if (std::strcmp(argv[i], r.name) == 0)
                row = &r;
        if (!row) {
            fail(std::string("unknown option ") + argv[i] + " (--help lists them)");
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
        if (const std::string problem = row->apply(value); !problem.empty()) {
            fail(std::string(row->name) + " " + value + ": " + problem);
            return false;
        }
        if (g_options.help)
            return true;
    }
    return check_together();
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
    const std::int32_t first = g_sched.frame_counter;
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
        done = g_sched.frame_counter - first;
    }
    g_options.frames_done = done;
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
    if (g_options.help) {
        std::fputs(g_help, stdout);
        return 0;
    }
    const std::string rom = tos_rom();
    if (const std::string problem = input_problem(rom); !problem.empty()) {
        fail(rom + ": " + problem);
        return 2;
    }
    if (const char* fault = romlist_check_tos(rom.c_str())) {
        fail(rom + ": " + fault);
        return 2;
    }

    // The sound goes to --wav-out's file as the frames make it, or nowhere.
    g_headless_sound_sink = discard_sound;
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
    // An output not finished because the run failed first leaves nothing.
    media_out_abandon(g_wav.out);
    // The machine was stopped in a crash loop, as korvo.exe would open its
    // pages with this message.
    if (g_crash_loop) {
        fail(shell_crash_loop_text());
        ok = false;
    }
    return ok ? 0 : 2;
}
