// The ST's intelligent keyboard processor behind the keyboard ACIA: the
// commands that the 68000 writes to $FFFC02, the queue of bytes it sends
// back (answers and the reports of keys, mouse, joystick and clock), and the
// scan that turns the host's input into those reports at each keyboard tick.
#pragma once

#include <array>
#include <cstdint>


// The mouse since the previous scan, as the keyboard processor takes it.
struct IkbdMouse {
    std::int32_t dx;
    std::int32_t dy;
    std::uint8_t left;          // 1 = down
    std::uint8_t right;
    std::uint8_t left_changed;  // 1 = changed since the previous scan
    std::uint8_t right_changed;
};

// A local date and time, for the clock at power-on.
struct IkbdDateTime {
    int year, month, day, hour, minute, second;
};

// What the keyboard processor reads of the host's input, which the shell
// sets; until it does, there is no input and the clock starts at the turn
// of the year 2000.
struct IkbdHost {
    // A scan's poll of the keys; false while the machine is not running,
    // and the scan then reads nothing.
    bool (*poll_keys)();
    // The keys of the last two polls (256 bytes by host key code, bit 7 set
    // while a key is down) and the ST's scan code of each host key (0 for
    // none).
    const std::uint8_t* keys;
    const std::uint8_t* previous_keys;
    const std::int32_t* scan_codes;
    // The host keys of joystick 1's up, down, left, right and fire while
    // the cursor keys drive it.
    std::array<int, 5> joystick_keys;
    // The host's joystick: bit 0 up, bit 1 down, bit 2 left, bit 3 right,
    // bit 7 fire.
    std::uint8_t (*joystick)();
    void (*poll_mouse)(IkbdMouse* mouse);
    IkbdDateTime (*local_time)();
};
extern IkbdHost g_ikbd_host;

// The output queue, a ring of 1,024 bytes: the indices of the last byte
// taken and the last byte put, and the number of bytes waiting. Bytes
// appended to a full queue are dropped, so a report that does not fit keeps
// only its first bytes.
inline constexpr std::int32_t ikbd_queue_size = 1024;
extern std::uint8_t g_ikbd_queue[ikbd_queue_size];
extern std::int32_t g_ikbd_queue_read;
extern std::int32_t g_ikbd_queue_write;
extern std::int32_t g_ikbd_queue_count;

// A command's handler, called with the command byte when it arrives and
// then with each of its parameter bytes. A handler with parameters sets
// g_ikbd_bytes_pending at its command byte and counts it down by one at
// each parameter, so the last parameter is the one seen at count 0.
using IkbdCommandHandler = void (*)(std::uint8_t byte);
extern const std::array<IkbdCommandHandler, 256> g_ikbd_command_table;
extern std::uint8_t g_ikbd_command;
extern std::int32_t g_ikbd_bytes_pending;

// The processor's modes. The Y origin, button action, keycode deltas,
// thresholds, scales and the paused flag are kept for the commands that set
// them and for snapshots; no report uses them.
extern std::int32_t g_ikbd_mouse_absolute; // 0 relative packets, 1 absolute position on request
extern std::int32_t g_ikbd_y_origin_top;
extern std::int32_t g_ikbd_mouse_enabled;  // 1 while the mouse is reported
extern std::int32_t g_ikbd_button_action;
extern std::int32_t g_ikbd_max_y;          // the absolute position's limits
extern std::int32_t g_ikbd_max_x;
extern std::int32_t g_ikbd_keycode_dy;
extern std::int32_t g_ikbd_keycode_dx;
extern std::int32_t g_ikbd_threshold_y;
extern std::int32_t g_ikbd_threshold_x;
extern std::int32_t g_ikbd_scale_y;
extern std::int32_t g_ikbd_scale_x;
extern std::int32_t g_ikbd_mouse_y;        // the absolute position
extern std::int32_t g_ikbd_mouse_x;
extern std::int32_t g_ikbd_joystick_interrogate; // 1: the joystick is reported only on request
extern std::int32_t g_ikbd_joystick_enabled;
extern std::int32_t g_ikbd_output_paused;

// The time-of-day clock, six BCD bytes: year (its last two digits), month,
// day, hour, minute, second; and the cycles of the current second gone by.
// It runs with the machine's time from the host's local time at power-on.
inline constexpr int ikbd_clock_fields = 6;
extern std::uint8_t g_ikbd_clock[ikbd_clock_fields];
extern std::int32_t g_ikbd_clock_cycles;

// The host joystick bits of the previous scan; the mouse buttons at the
// last absolute position report; the mouse report of the last scan.
extern std::uint8_t g_ikbd_last_joystick;
extern IkbdMouse g_ikbd_last_report;
extern IkbdMouse g_mouse_report;

// Appends a byte to the output queue (dropped when it is full).
void ikbd_push_byte(std::uint8_t byte);
// The keyboard tick's side: whether a byte waits, and the next byte (0 when
// none waits).
bool ikbd_has_byte();
std::uint8_t ikbd_pop_byte();

// The scan of the host's keyboard, joystick and mouse into make and break
// codes, joystick events and relative mouse packets; only while the machine
// runs (run state 3 or 6).
void ikbd_scan_input();

// The reset command: every mode back to its power-on value, then the
// answer $F0. The queue and a command in progress are left alone.
void ikbd_reset();
// $F7, the buttons pressed and released since the last such report, then
// the absolute X and Y, high bytes first.
void ikbd_report_mouse_position();
// $FD, $00 and the joystick 1 byte, unless the joystick is off.
void ikbd_report_joystick();
// $FC and the six BCD bytes of the time-of-day clock.
void ikbd_report_time_of_day();

// The clock at power-on: the host's local date and time.
void ikbd_set_clock_from_host();
// The clock runs on by the machine's cycles (the keyboard tick's).
void ikbd_run_clock(std::int32_t cycles);

// The I/O reset: mouse reports on; nothing else of the keyboard processor.
void ikbd_io_reset();

// The "KEYB" snapshot chunk: the mode words and the clock. Loading empties
// the output queue.
struct SnapshotFile;
bool ikbd_save_chunk(SnapshotFile& file);
bool ikbd_load_chunk(SnapshotFile& file);
