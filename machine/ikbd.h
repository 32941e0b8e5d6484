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

inline constexpr std::int32_t ikbd_queue_size = 1024;
inline constexpr int ikbd_clock_fields = 6;

// A command's handler, called with the command byte when it arrives and
// then with each of its parameter bytes. A handler with parameters sets
// g_ikbd.bytes_pending at its command byte and counts it down by one at
// each parameter, so the last parameter is the one seen at count 0.
using IkbdCommandHandler = void (*)(std::uint8_t byte);
extern const std::array<IkbdCommandHandler, 256> g_ikbd_command_table;

// The processor's modes, at their power-on values. The Y origin, button
// action, keycode deltas, thresholds, scales and the paused flag are kept
// for the commands that set them and for snapshots; no report uses them.
struct IkbdModes {
    std::int32_t mouse_absolute = 0; // 0 relative packets, 1 absolute position on request
    std::int32_t y_origin_top = 1;
    std::int32_t mouse_enabled = 1;  // 1 while the mouse is reported
    std::int32_t button_action = 0;
    std::int32_t max_y = 199;        // the absolute position's limits
    std::int32_t max_x = 319;
    std::int32_t keycode_dy = 1;
    std::int32_t keycode_dx = 1;
    std::int32_t threshold_y = 1;
    std::int32_t threshold_x = 1;
    std::int32_t scale_y = 1;
    std::int32_t scale_x = 1;
    std::int32_t mouse_y = 0;        // the absolute position
    std::int32_t mouse_x = 0;
    std::int32_t joystick_interrogate = 0; // 1: the joystick is reported only on request
    std::int32_t joystick_enabled = 1;
    std::int32_t output_paused = 0;
};

struct Ikbd {
    // The output queue, a ring of 1,024 bytes: the indices of the last
    // byte taken and the last byte put, and the number of bytes waiting.
    // Bytes appended to a full queue are dropped, so a report that does
    // not fit keeps only its first bytes.
    std::uint8_t queue[ikbd_queue_size] = {};
    std::int32_t queue_read = 0;
    std::int32_t queue_write = 0;
    std::int32_t queue_count = 0;

    // The command being received and the parameter bytes it still takes.
    std::uint8_t command = 0;
    std::int32_t bytes_pending = 0;

    IkbdModes modes;

    // The time-of-day clock, six BCD bytes: year (its last two digits),
    // month, day, hour, minute, second; and the cycles of the current
    // second gone by. It runs with the machine's time from the host's
    // local time at power-on.
    std::uint8_t clock[ikbd_clock_fields] = {};
    std::int32_t clock_cycles = 0;

    // The host joystick bits of the previous scan; the mouse buttons at
    // the last absolute position report; the mouse report of the last scan.
    std::uint8_t last_joystick = 0;
    IkbdMouse last_report = {};
    IkbdMouse mouse_report = {};

    // The bytes of a set-time command received so far; whether a memory
    // load command has had its count, so that the bytes still expected are
    // its data.
    std::uint8_t clock_bytes_received[ikbd_clock_fields] = {};
    bool memory_load_data = false;
};
extern Ikbd g_ikbd;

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

// The chunk's fields. Version 2 adds the time-of-day clock.
template <class Io> void ikbd_mode_fields(Io& io, IkbdModes& m)
{
    io.i32(m.mouse_absolute, m.y_origin_top, m.mouse_enabled, m.button_action, m.max_y, m.max_x, m.keycode_dy,
           m.keycode_dx, m.threshold_y, m.threshold_x, m.scale_y, m.scale_x, m.mouse_y, m.mouse_x,
           m.joystick_interrogate, m.joystick_enabled, m.output_paused);
}

template <class Io> void ikbd_fields(Io& io, Ikbd& k)
{
    io.version(2);
    // The load empties the queue.
    io.skip(k.queue, k.queue_read, k.queue_write, k.queue_count);
    io.fields(k.modes, ikbd_mode_fields<Io>);
    // A version-1 chunk leaves the clock running as it is.
    if (io.since(2)) {
        io.each(k.clock, [](Io& each, std::uint8_t& b) { each.i32(b); });
        io.i32(k.clock_cycles);
    } else {
        io.skip(k.clock, k.clock_cycles);
    }
    // The command being received, with what it has taken so far, and the
    // last scan's input stay as they are.
    io.skip(k.command, k.bytes_pending, k.clock_bytes_received, k.memory_load_data);
    io.skip(k.last_joystick, k.last_report, k.mouse_report);
}
