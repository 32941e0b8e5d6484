// The program's spine: the start-up in its fixed order, the main loop that
// alternates between the window messages and the emulated machine as the
// run state says, the debug run, the shut-down and the crash log. korvo.exe
// and korvo_headless run the same functions around their own hosts.
#pragma once

#include <cstdint>

// What a main-loop pass does.
enum RunState : std::int32_t {
    run_none = -1,           // before the loop and after the shut-down began: only pump
    run_gui = 0,             // the GUI is shown and the machine stopped
    run_running = 3,         // one frame a pass
    run_reset_held = 4,      // F11 held after a reset: wait for its release
    run_debug_reset_held = 5,
    run_debug = 6,           // one instruction a pass
};

// The GUI pages; -1 hides the GUI.
enum GuiPage : std::int32_t {
    page_none = -1,
    page_debugger = 0,
    page_disk_browser = 1,
    page_options = 2,
    page_snapshots = 3,
};

extern std::int32_t g_run_state;
// The state whose entry the loop carried out last; any change of the run
// state makes the next pass enter the new one afresh.
extern std::int32_t g_entered_state;
// The page that the GUI state opens.
extern std::int32_t g_page_to_open;
// "-debug" was given: the top bar offers the debugger page.
extern std::uint8_t g_debug_mode;
// CPU exits other than the end of a slice in normal runs since start-up.
extern std::int32_t g_crash_count;
// A machine that crashes this many times in a row with no frame free of
// crashes between them (a ROM that cannot start, say) is stopped: the run
// state becomes the GUI, which opens with a message saying so.
inline constexpr std::int32_t shell_crash_loop_limit = 50;
// Set from such a stop until the machine runs a frame without a crash;
// while it is set and the machine still has the TOS image it stopped with,
// it is not saved as the default snapshot.
extern bool g_crash_loop;
// The message of that stop.
const char* shell_crash_loop_text();

// What differs between the hosts' sessions: korvo.exe keeps the default
// snapshot and the settings; korvo_headless takes its settings from its
// options and writes neither.
struct ShellSession {
    bool keep_default_snapshot = true; // loaded at start-up, saved at shut-down
    bool save_settings = true;
    // Run after the settings are loaded: values that replace them.
    void (*override_settings)() = nullptr;
    // The TOS image to load in place of the ROM list's active one.
    const char* tos_path = nullptr;
};

// The start-up, up to the main loop. True when the loop should run; false
// when the program ends at once with *exit_code (another copy runs, no
// memory, no display or input).
bool shell_startup(const char* command_line, const ShellSession& session, int* exit_code);
// One pass of the main loop; false when the quit message came.
bool shell_main_loop_pass();
// The shut-down after the main loop; the process's exit code.
int shell_shutdown();

// "-debug" as a whole token of the command line sets g_debug_mode.
void shell_parse_command_line(const char* command_line);
// Changes the run state, starting the sound output and taking the keyboard
// and mouse on entering 3, 4 or 6, giving them back on leaving 3 or 6.
void shell_set_run_state(std::int32_t state);
// The 68000's registers, the odometer and the long at $466.
void shell_write_crash_log(const char* path);
// Tells the user in a message box that a changed disk image of drive A
// could not be written back (its file, the reason, the changes lost); once
// for each failure, nothing when there is none to tell.
void shell_tell_write_back_failure();
// One step of the debug run: the due events, then one instruction, then the
// stops of the debugger's run control.
void shell_debug_run_step();
// The machine's hooks into the host (the keyboard processor's input and
// clock, the status-line notices): set at start-up, before anything of the
// machine runs.
void shell_connect_machine();
// The settings that the chips read, handed over to the machine's
// configuration: at start-up, at every main-loop pass, at the frame end
// once the display is locked, and when a snapshot has brought back its
// machine.
void shell_hand_over_settings();
// The frame driver, when a step finds the frame due: the machine's frame
// end with the host's display, sound output and pacing, the joystick poll
// and the profiling timers around it.
void shell_end_frame();
