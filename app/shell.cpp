#include "app/shell.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "app/chunks.h"
#include "app/osd.h"
#include "app/profile.h"
#include "app/romlist.h"
#include "app/settings.h"
#include "app/shell_memory.h"
#include "app/version.h"
#include "cpu/cpu.h"
#include "debugger/run_control.h"
#include "floppy/disk.h"
#include "floppy/fdc.h"
#include "host/host.h"
#include "host/input.h"
#include "host/key_map.h"
#include "machine/blitter.h"
#include "machine/config.h"
#include "machine/ikbd.h"
#include "machine/machine.h"
#include "machine/memory.h"
#include "machine/mfp.h"
#include "machine/sched.h"
#include "machine/shifter.h"
#include "media/recorder.h"
#include "media/shot.h"
#include "media/snapshot.h"
#include "sound/dmasound.h"
#include "sound/mixer.h"
#include "sound/ym2149.h"

std::int32_t g_run_state = run_none;
std::int32_t g_entered_state = run_none;
std::int32_t g_page_to_open = page_disk_browser;
std::uint8_t g_debug_mode = 0;
std::int32_t g_crash_count = 0;
bool g_crash_loop = false;

namespace {

const char* const default_snapshot_path = "MemoryShot\\DefaultSnapshot.Korvo";
const char* const default_disk_path = "KorvoDefault.ST";
const char* const default_rom_path = "KorvoDefault.ROM";

// The copy taken at start-up, which the shut-down consults to decide what it saves.
ShellSession g_session;

// Crashes since the machine last ran a whole frame without one, and
// whether the frame running now has had one.
std::int32_t g_crashes_in_a_row = 0;
bool g_crash_in_frame = false;
// The TOS image of the machine stopped in a crash loop: once another is
// loaded (from the options page, from a snapshot) the machine is another.
std::string g_crash_loop_rom;

// A message for the user that waits for the GUI to open: it is shown over
// the page.
std::string g_notice;
const char* g_notice_caption = "";

void notice_when_the_gui_opens(std::string text, const char* caption)
{
    g_notice = std::move(text);
    g_notice_caption = caption;
}

void show_notice()
{
    if (g_notice.empty())
        return;
    const std::string text = std::move(g_notice);
    g_notice.clear();
    host_message_box(text.c_str(), g_notice_caption, HostIcon::warning);
}

// The TOS ROM at start-up. One that cannot be used is not loaded, as if it
// were missing (the Run button then refuses to run); unless it is missing,
// the GUI opens with the reason.
void load_tos(const char* path)
{
    if (romlist_load_tos(path))
        return;
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::path(path), ec))
        notice_when_the_gui_opens(romlist_tos_error(path), romlist_error_caption);
}

// The two states that hold the sound and input on behalf of executing code; shell_set_run_state
// gives both back on leaving one of them. The reset-held states do not count.
bool running(std::int32_t state) { return state == run_running || state == run_debug; }

bool shift_down() { return input_key_down(key_left_shift) || input_key_down(key_right_shift); }

// The cartridge area is all ones unless an active cartridge's file can be
// read: then its first 128 KB, two bytes to a 68000 word.
void load_cartridge()
{
    std::memset(g_cartridge_base, 0xFF, memory_cartridge_size);
    const std::int32_t id = romlist_find_active(1);
    if (id == -1)
        return;
    std::FILE* file = std::fopen(romlist_path(id), "rb");
    if (!file)
        return;
    // Static, so that an image of this size does not sit on the stack.
    static std::uint8_t image[memory_cartridge_size];
    const std::size_t size = std::fread(image, 1, sizeof image, file);
    std::fclose(file);
    // Each pair of bytes is swapped, so that a little-endian host reads the 68000's word directly:
    // file bytes 12 34 are stored as 34 12 and read as 0x1234. With an odd file size the last byte
    // still goes to i + 1, and its missing partner keeps the 0xFF of the fill.
    for (std::size_t i = 0; i < size; i += 2) {
        g_cartridge_base[i + 1] = image[i];
        if (i + 1 < size)
            g_cartridge_base[i] = image[i + 1];
    }
}

// The machine's state in snapshot files, chunk by chunk in this order.
void register_chunks()
{
    chunk_registry_init();
    chunk_register("MAIN", machine_load_main_chunk, machine_save_main_chunk);
    chunk_register("SHOT", shot_load_chunk, shot_save_chunk);
    chunk_register("68K!", machine_load_cpu_chunk, machine_save_cpu_chunk);
    chunk_register("MFP!", mfp_load_chunk, mfp_save_chunk);
    chunk_register("IT! ", sched_load_chunk, sched_save_chunk);
    chunk_register("FDC!", fdc_load_chunk, fdc_save_chunk);
    chunk_register("SHFT", shifter_load_chunk, shifter_save_chunk);
    chunk_register("KEYB", ikbd_load_chunk, ikbd_save_chunk);
    chunk_register("SND!", machine_load_sound_chunk, machine_save_sound_chunk);
    chunk_register("RAM!", machine_load_ram_chunk, machine_save_ram_chunk);
    chunk_register("BLT!", blitter_load_chunk, blitter_save_chunk);
    chunk_register("DAC!", dmasound_load_chunk, dmasound_save_chunk);
}

void make_folders()
{
    for (const char* folder : {"shot", "sound", "MemoryShot"}) {
        std::error_code ignored;
        // The error_code overload does not throw for a failed creation, so the start-up goes on
        // whether the folder was made, existed already or could not be made.
        std::filesystem::create_directory(folder, ignored);
    }
}

// The display or the input could not be set up: everything made so far is
// released and nothing is saved.
void abandon_startup()
{
    // This runs before audio_init, and also before input_init when display_init was what failed,
    // so the shut-down calls must accept a device that was never set up.
    audio_shutdown();
    input_shutdown();
    display_shutdown();
    gui_destroy_windows();
    shell_free_memory();
}

void reset_from_keys()
{
    // With Shift held the reset gets true, the same argument as at start-up and after a crash; F11
    // alone passes false.
    machine_reset(shift_down());
    display_clear(true);
}

// The machine crashed again and again with no frame free of crashes: it
// is stopped and the GUI opens with a message (the crash log holds the
// last crash). A new Run gives it as many tries again.
void stop_crash_loop()
{
    g_crash_loop = true;
    g_crash_loop_rom = g_rom_path;
    g_crashes_in_a_row = 0;
    notice_when_the_gui_opens(shell_crash_loop_text(), "Crash !");
    shell_set_run_state(run_gui);
}

// The frame's display and sound output around the machine's frame end:
// the hooks it calls in its order, then the samples it mixed written to
// the sound output, which paces the run unless the display does.
bool g_display_paces = false;

void mark_frame(MachineFrameMark mark)
{
    switch (mark) {
    case MachineFrameMark::picture_begins:
        prof_start(g_profile_timer_graphics);
        break;
    case MachineFrameMark::picture_ends:
        prof_stop(g_profile_timer_graphics);
        display_present();
        break;
    case MachineFrameMark::sound_ready:
        prof_stop(g_profile_timer_total);
        break;
    case MachineFrameMark::mix_begins:
        prof_start(g_profile_timer_sound);
        break;
    case MachineFrameMark::mix_ends:
        prof_stop(g_profile_timer_sound);
        break;
    }
}

void finish_picture(std::uint16_t* surface, std::int32_t pitch)
{
    if (bProfile)
        osd_draw_all(surface, pitch / 2);
    display_end_frame();
}

// Full screen paced by the display's vertical blank: the output takes what
// the sound card played since the last frame, without waiting.
std::int32_t sound_output_samples(std::int32_t nominal)
{
    g_display_paces = ForceVBLSync && bFullscreen;
    return g_display_paces ? audio_samples_played() : nominal;
}

void show_profile()
{
    const float t = g_profile_timer_total.average_ms;
    const float g = g_profile_timer_graphics.average_ms;
    const float s = g_profile_timer_sound.average_ms;
    char text[96];
    std::snprintf(text, sizeof text, "T:%.02f C:%.02f G:%.02f S:%.02f", t, t - (g + s), g, s);
    osd_set_text(1, text);
}

// The picture's settings are handed over once the display is locked: a
// display that has just lost its texture draws this frame without it.
std::uint16_t* lock_display(std::int32_t* pitch)
{
    std::uint16_t* surface = display_lock_for_drawing(pitch);
    shell_hand_over_settings();
    return surface;
}

constexpr MachineFrameHost frame_host = {
    mark_frame,
    lock_display,
    finish_picture,
    sound_output_samples,
    [] { return g_active_recorder != nullptr; },
    recorder_feed,
};

// One frame of the running machine: CPU slices between the scheduler's
// events up to the frame end. A CPU that left every fetch region or halted
// leaves the crash log and boots again; the frame goes on at the next pass.
void run_frame()
{
    for (;;) {
        switch (machine_step(MachineStepMode::slice, shell_end_frame)) {
        case MachineStepEnd::frame_ended:
            if (!g_crash_in_frame) {
                g_crashes_in_a_row = 0;
                g_crash_loop = false;
            }
            g_crash_in_frame = false;
            return;
        case MachineStepEnd::crashed:
            shell_write_crash_log("crashLog.txt");
            ++g_crash_count;
            machine_reset(true);
            g_crash_in_frame = true;
            if (++g_crashes_in_a_row >= shell_crash_loop_limit)
                stop_crash_loop();
            return;
        default:
            break;
        }
    }
}

void run_pass()
{
    switch (g_run_state) {
    case run_gui:
        if (g_entered_state != run_gui) {
            display_clear(true);
            gui_show_page(g_page_to_open);
            g_entered_state = run_gui;
            show_notice();
        }
        break;
    case run_running:
        if (g_entered_state != run_running) {
            display_clear(true);
            g_entered_state = run_running;
        }
        if (input_key_hit(key_f11)) {
            reset_from_keys();
            shell_set_run_state(run_reset_held);
        } else if (input_key_hit(key_f12)) {
            shot_capture();
            shell_set_run_state(run_gui);
        } else {
            run_frame();
        }
        break;
    case run_reset_held:
    case run_debug_reset_held:
        input_poll_keyboard();
        if (!input_key_down(key_f11))
            shell_set_run_state(g_run_state == run_reset_held ? run_running : run_debug);
        break;
    case run_debug:
        shell_debug_run_step();
        break;
    default:
        break;
    }
}

} // namespace

void shell_connect_machine()
{
    g_ikbd_host = {
        [] {
            if (!running(g_run_state))
                return false;
            input_poll_keyboard();
            return true;
        },
        g_key_state,
        g_previous_key_state,
        g_key_map,
        {key_up, key_down, key_left, key_right, key_left_control},
        input_joystick_bits,
        input_poll_mouse,
        [] {
            const HostDateTime t = host_local_time();
            return IkbdDateTime{t.year, t.month, t.day, t.hour, t.minute, t.second};
        },
    };
    g_machine_notice = osd_set_text;
}

void shell_hand_over_settings()
{
    MachineConfig& c = g_machine_config;
    c.machine = Machine;
    c.fast_disk = FastDisk != 0;
    c.floppy_a_protected = FloppyAProtected != 0;
    c.arrow_keys_as_joystick = bArrowForJoystick != 0;
    c.ym_sound = YMSound != 0;
    c.drive_noise = DiskSound != 0;
    c.dma_sound = bDacSound != 0;
    c.low_pass = bLowPass != 0;
    c.render_mode = g_softwareMode;
    c.texture = bUseTexture != 0;
    c.sound_scope = bSoundDebug != 0;
}

void shell_parse_command_line(const char* command_line)
{
    const char* p = command_line ? command_line : "";
    while (*p) {
        while (*p == ' ')
            ++p;
        const char* end = p;
        while (*end && *end != ' ')
            ++end;
        // The length is compared as well as the text, so "-debugger" does not match. Trailing
        // spaces give an empty token of length 0, which is passed over.
        if (end - p == 6 && std::strncmp(p, "-debug", 6) == 0)
            g_debug_mode = 1;
        p = end;
    }
}

bool shell_startup(const char* command_line, const ShellSession& session, int* exit_code)
{
    g_session = session;
    *exit_code = 0;
    if (!host_first_instance()) {
        host_message_box("Korvo is already running!", "Already Running...", HostIcon::warning);
        return false;
    }
    shell_parse_command_line(command_line);
    shell_connect_machine();
    settings_load();
    if (session.override_settings)
        session.override_settings();
    shell_hand_over_settings();
    if (bAskFullscreen)
        bFullscreen = host_ask_yes_no("Do you want to run Korvo in fullscreen ?", g_version_text, HostIcon::none);

    if (!shell_allocate_memory()) {
        host_message_box("Insufficient RAM to run Korvo!", "Memory Error...", HostIcon::warning);
        return false;
    }
    shell_build_memory_map();
    cpu_build_dispatch_table();
    make_folders();
    settings_apply_ram_size(RAMSize);
    register_chunks();

    if (!disk_insert(g_drive_a, DriveA)) {
        std::snprintf(DriveA, sizeof DriveA, "%s", default_disk_path);
        disk_insert(g_drive_a, DriveA);
    }
    if (session.tos_path) {
        load_tos(session.tos_path);
    } else {
        const std::int32_t tos = romlist_find_active(0);
        load_tos(tos != -1 ? romlist_path(tos) : default_rom_path);
    }
    load_cartridge();

    shell_create_main_window();
    if (!display_init() || !input_init()) {
        abandon_startup();
        *exit_code = -1;
        return false;
    }
    audio_init();

    machine_start_event_lists();
    machine_reset(true);
    prof_calibrate();

    // The captured picture's colours are made afresh, and the default
    // snapshot's preview replaces the picture when it loads.
    shot_build_colours();
    if (session.keep_default_snapshot && snapshot_transfer(default_snapshot_path, true)) {
        shot_use_preview();
        g_page_to_open = page_snapshots;
        shell_set_run_state(bDefautMemRun ? run_running : run_gui);
    } else {
        shell_set_run_state(run_gui);
    }
    // Status lines 0 and 1: the floppy notices and the profiling line.
    osd_add("", -1, 0);
    osd_add("", -1, 0);
    return true;
}

bool shell_main_loop_pass()
{
    if (shell_pump_messages())
        return false;
    shell_hand_over_settings();
    run_pass();
    // A disk ejected by the pages, or replaced by a loaded snapshot's.
    shell_tell_write_back_failure();
    return true;
}

int shell_shutdown()
{
    // A machine that cannot get through a frame would only crash again
    // at the next start.
    const bool stuck = g_crash_loop && g_crash_loop_rom == g_rom_path;
    if (g_session.keep_default_snapshot && !stuck)
        snapshot_transfer(default_snapshot_path, false);
    if (running(g_run_state)) {
        audio_stop();
        input_unacquire();
    }
    g_run_state = run_none;
    g_entered_state = run_none;
    audio_shutdown();
    input_shutdown();
    display_shutdown();
    gui_destroy_windows();
    shell_free_memory();
    if (g_session.save_settings)
        settings_save();
    // Drive A's changes are written back here, in the shut-down's order,
    // not by the static objects' destruction.
    disk_eject(g_drive_a);
    shell_tell_write_back_failure();
    return 0;
}

const char* shell_crash_loop_text()
{
    static char text[200];
    std::snprintf(text, sizeof text,
                  "The machine crashed %d times in a row, with no frame free of crashes, and was stopped. "
                  "The last crash is in crashLog.txt.",
                  static_cast<int>(shell_crash_loop_limit));
    return text;
}

void shell_tell_write_back_failure()
{
    const char* failure = g_drive_a.write_back_failure;
    if (!failure)
        return;
    g_drive_a.write_back_failure = nullptr;
    host_message_box(failure, "Disk Error !", HostIcon::warning);
}

void shell_set_run_state(std::int32_t state)
{
    if (state == g_run_state)
        return;
    // F11 in a normal run goes from 3 to 4 and back to 3, which passes here twice with no stop
    // between, so audio_start and input_acquire must bear being called again. Going from 6 to 5
    // takes the other branch and stops both until 6 returns.
    if (state == run_running || state == run_reset_held || state == run_debug) {
        audio_start();
        input_acquire();
    } else if (running(g_run_state)) {
        audio_stop();
        input_unacquire();
    }
    g_run_state = state;
    g_entered_state = run_none;
}

void shell_write_crash_log(const char* path)
{
    // Opening truncates the file, so it describes the latest crash alone.
    std::FILE* file = std::fopen(path, "w+");
    if (!file)
        return;
    const CpuContext& c = g_cpu_context;
    std::fprintf(file, "PC: $%08x  SR: $%04x\n", static_cast<unsigned>(c.pc), static_cast<unsigned>(c.sr));
    for (int i = 0; i < 8; ++i)
        std::fprintf(file, "D%d: $%08x  A%d: $%08x\n", i, static_cast<unsigned>(c.d[i]), i,
                     static_cast<unsigned>(c.a[i]));
    std::fprintf(file, "ASP: $%08x\n", static_cast<unsigned>(c.asp));
    std::fprintf(file, "Odometer: $%08x\n", static_cast<unsigned>(c.odometer));
    const auto* ram = reinterpret_cast<const std::uint16_t*>(g_ram_base);
    // RAM is kept as 16-bit words in host order, so the long is joined from two words, high word
    // first: 0x0001 and 0x86A0 give 0x000186A0.
    const std::uint32_t long_466 = static_cast<std::uint32_t>(ram[0x466 / 2]) << 16 | ram[0x468 / 2];
    std::fprintf(file, "$466 = $%08x\n", static_cast<unsigned>(long_466));
    std::fclose(file);
}

void shell_end_frame()
{
    const std::int32_t samples = machine_end_frame(frame_host);
    if (samples > 0)
        audio_write(g_output_samples, 2 * samples, !g_display_paces);
    prof_start(g_profile_timer_total);
    input_poll_joystick();
    if (bProfile)
        show_profile();
}

void shell_debug_run_step()
{
    switch (machine_step(MachineStepMode::debug_instruction, shell_end_frame, g_irq_break_flags)) {
    case MachineStepEnd::frame_ended:
        return;
    case MachineStepEnd::stopped_at_interrupt:
        shell_set_run_state(run_gui);
        return;
    case MachineStepEnd::crashed:
        machine_reset(true);
        return;
    default:
        break;
    }
    const std::uint32_t pc = g_cpu_context.pc;
    if (input_key_hit(key_f12) || pc == g_run_to_address) {
        shell_set_run_state(run_gui);
        return;
    }
    if (input_key_hit(key_f11)) {
        reset_from_keys();
        shell_set_run_state(run_debug_reset_held);
        return;
    }
    if (g_cycle_target > 0 && g_cpu_context.odometer >= g_cycle_target) {
        g_cycle_target = -1;
        shell_set_run_state(run_gui);
        return;
    }
    const std::int32_t count = g_breakpoint_count < 0 ? 0 : g_breakpoint_count > breakpoint_capacity ? breakpoint_capacity : g_breakpoint_count;
    for (std::int32_t i = 0; i < count; ++i) {
        if (g_breakpoints[i] == (pc & 0xFFFFFF)) {
            shell_set_run_state(run_gui);
            return;
        }
    }
}
