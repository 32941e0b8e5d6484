#include "machine/ikbd.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "machine/clock.h"
#include "machine/config.h"
#include "machine/mfp.h"
#include "media/snapshot_fields.h"

Ikbd g_ikbd;

namespace {

constexpr std::uint8_t no_keys[256] = {};
constexpr std::int32_t no_scan_codes[256] = {};

} // namespace

IkbdHost g_ikbd_host = {
    [] { return false; },
    no_keys,
    no_keys,
    no_scan_codes,
    {0, 0, 0, 0, 0},
    [] { return std::uint8_t{0}; },
    [](IkbdMouse* mouse) { *mouse = {}; },
    [] { return IkbdDateTime{2000, 1, 1, 0, 0, 0}; },
};

namespace {

// A host movement that does not fit the signed bytes of one relative packet
// goes as several packets, so that the pointer moves the whole way in the
// right direction. Beyond this many (more than the queue sends in a frame)
// the rest of the movement is dropped.
constexpr int max_split_packets = 8;

// The host keys that drive joystick 1 while "bArrowForJoystick" is set, and
// the joystick bit of each.
constexpr std::uint8_t joystick_key_bits[] = {0x01, 0x02, 0x04, 0x08, 0x80};

bool down(const std::uint8_t* key_state, int code) { return (key_state[code] & 0x80) != 0; }

// Joystick 1: bit 0 up, bit 1 down, bit 2 left, bit 3 right, bit 7 fire.
std::uint8_t joystick_1_byte()
{
    std::uint8_t bits = g_ikbd_host.joystick();
    if (g_machine_config.arrow_keys_as_joystick)
        for (std::size_t i = 0; i < std::size(joystick_key_bits); ++i)
            if (down(g_ikbd_host.keys, g_ikbd_host.joystick_keys[i]))
                bits |= joystick_key_bits[i];
    return bits;
}

bool joystick_keys_changed()
{
    for (const int code : g_ikbd_host.joystick_keys)
        if (down(g_ikbd_host.keys, code) != down(g_ikbd_host.previous_keys, code))
            return true;
    return false;
}

std::uint8_t bcd(int value) { return static_cast<std::uint8_t>((value / 10 % 10) << 4 | value % 10); }
int from_bcd(std::uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }
bool is_bcd(std::uint8_t b) { return (b >> 4) <= 9 && (b & 0x0F) <= 9; }

enum ClockField { clock_year, clock_month, clock_day, clock_hour, clock_minute, clock_second };

int days_in_month(int month, int year)
{
    constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && year % 4 == 0)
        return 29;
    return month >= 1 && month <= 12 ? days[month - 1] : 31;
}

// One second on, carried through the minute, the hour, the day, the month
// and the two-digit year as the processor's calendar carries it.
void clock_next_second()
{
    std::uint8_t* c = g_ikbd.clock;
    int v[ikbd_clock_fields];
    for (int i = 0; i < ikbd_clock_fields; ++i)
        v[i] = from_bcd(c[i]);
    if (++v[clock_second] >= 60) {
        v[clock_second] = 0;
        if (++v[clock_minute] >= 60) {
            v[clock_minute] = 0;
            if (++v[clock_hour] >= 24) {
                v[clock_hour] = 0;
                if (++v[clock_day] > days_in_month(v[clock_month], v[clock_year])) {
                    v[clock_day] = 1;
                    if (++v[clock_month] > 12) {
                        v[clock_month] = 1;
                        v[clock_year] = (v[clock_year] + 1) % 100;
                    }
                }
            }
        }
    }
    for (int i = 0; i < ikbd_clock_fields; ++i)
        c[i] = bcd(v[i]);
}

std::int32_t clamp_to(std::int64_t value, std::int32_t limit)
{
    return static_cast<std::int32_t>(std::min<std::int64_t>(std::max<std::int64_t>(value, 0), limit));
}

void scan_keys()
{
    // Most scans find the keys as they were: nothing to compare key by key.
    const std::uint8_t* keys = g_ikbd_host.keys;
    const std::uint8_t* previous = g_ikbd_host.previous_keys;
    if (std::memcmp(keys, previous, 256) == 0)
        return;
    for (int code = 0; code < 256; ++code) {
        const std::int32_t s = g_ikbd_host.scan_codes[code];
        if (s == 0)
            continue;
        const bool now = down(keys, code);
        if (now && !down(previous, code))
            ikbd_push_byte(static_cast<std::uint8_t>(s));
        else if (!now && down(previous, code))
            ikbd_push_byte(static_cast<std::uint8_t>(s | 0x80));
    }
}

void scan_joystick()
{
    const std::uint8_t j = g_ikbd_host.joystick();
    bool changed = j != g_ikbd.last_joystick;
    g_ikbd.last_joystick = j;
    if (g_machine_config.arrow_keys_as_joystick && joystick_keys_changed())
        changed = true;
    if (!g_ikbd.modes.joystick_interrogate && g_ikbd.modes.joystick_enabled && changed) {
        ikbd_push_byte(0xFF);
        ikbd_push_byte(joystick_1_byte());
    }
}

void scan_mouse()
{
    g_ikbd_host.poll_mouse(&g_ikbd.mouse_report);
    const IkbdMouse& m = g_ikbd.mouse_report;
    g_ikbd.modes.mouse_x = clamp_to(std::int64_t{g_ikbd.modes.mouse_x} + m.dx, g_ikbd.modes.max_x);
    g_ikbd.modes.mouse_y = clamp_to(std::int64_t{g_ikbd.modes.mouse_y} + m.dy, g_ikbd.modes.max_y);
    if (!g_ikbd.modes.mouse_enabled || g_ikbd.modes.mouse_absolute ||
        (m.dx == 0 && m.dy == 0 && !m.left_changed && !m.right_changed))
        return;
    const std::uint8_t header = static_cast<std::uint8_t>(0xF8 | (m.left ? 2 : 0) | (m.right ? 1 : 0));
    std::int64_t rest_x = m.dx;
    std::int64_t rest_y = m.dy;
    for (int packet = 0; packet < max_split_packets; ++packet) {
        const std::int64_t step_x = std::clamp<std::int64_t>(rest_x, -128, 127);
        const std::int64_t step_y = std::clamp<std::int64_t>(rest_y, -128, 127);
        ikbd_push_byte(header);
        ikbd_push_byte(static_cast<std::uint8_t>(step_x));
        ikbd_push_byte(static_cast<std::uint8_t>(step_y));
        rest_x -= step_x;
        rest_y -= step_y;
        if (rest_x == 0 && rest_y == 0)
            break;
    }
}

// The commands. A handler with parameters asks `parameter` whether the byte
// it got is one: at the command byte it sets the count and answers false;
// at a parameter it counts down and answers true, g_ikbd.bytes_pending then
// numbering the parameters from the last (0) up.
bool parameter(std::int32_t count)
{
    if (g_ikbd.bytes_pending > 0) {
        --g_ikbd.bytes_pending;
        return true;
    }
    g_ikbd.bytes_pending = count;
    return false;
}

void set_high(std::int32_t& word, std::uint8_t b) { word = (word & ~0xFF00) | b << 8; }
void set_low(std::int32_t& word, std::uint8_t b) { word = (word & ~0xFF) | b; }

// A command the processor does not know, or one whose answer it does not
// give (the status inquiries $87-$9A among them): no answer, no parameters.
void no_op(std::uint8_t) {}

void command_reset(std::uint8_t)
{
    if (parameter(1))
        ikbd_reset();
}

void command_button_action(std::uint8_t b)
{
    if (parameter(1))
        g_ikbd.modes.button_action = b;
    else
        g_ikbd.modes.mouse_enabled = 1;
}

void command_relative_mouse(std::uint8_t)
{
    g_ikbd.modes.mouse_absolute = 0;
    g_ikbd.modes.mouse_enabled = 1;
}

void command_absolute_mouse(std::uint8_t b)
{
    if (!parameter(4)) {
        g_ikbd.modes.mouse_absolute = 1;
        return;
    }
    switch (g_ikbd.bytes_pending) {
    case 3: set_high(g_ikbd.modes.max_x, b); break;
    case 2: set_low(g_ikbd.modes.max_x, b); break;
    case 1: set_high(g_ikbd.modes.max_y, b); break;
    default: set_low(g_ikbd.modes.max_y, b); break;
    }
}

// Two parameters, X then Y, into the low bytes of a pair of mode words.
template <std::int32_t IkbdModes::*X, std::int32_t IkbdModes::*Y>
void command_xy(std::uint8_t b)
{
    if (parameter(2))
        set_low(g_ikbd.modes.*(g_ikbd.bytes_pending == 1 ? X : Y), b);
}

void command_keycode_mouse(std::uint8_t b)
{
    if (g_ikbd.bytes_pending == 0) {
        g_ikbd.modes.mouse_absolute = 0;
        g_ikbd.modes.mouse_enabled = 1;
    }
    command_xy<&IkbdModes::keycode_dx, &IkbdModes::keycode_dy>(b);
}

void command_interrogate_mouse(std::uint8_t) { ikbd_report_mouse_position(); }

void command_load_mouse_position(std::uint8_t b)
{
    if (!parameter(5))
        return;
    switch (g_ikbd.bytes_pending) {
    case 3: set_high(g_ikbd.modes.mouse_x, b); break;
    case 2: set_low(g_ikbd.modes.mouse_x, b); break;
    case 1: set_high(g_ikbd.modes.mouse_y, b); break;
    case 0: set_low(g_ikbd.modes.mouse_y, b); break;
    default: break; // the first parameter means nothing
    }
}

void command_y_origin_bottom(std::uint8_t) { g_ikbd.modes.y_origin_top = 0; }
void command_y_origin_top(std::uint8_t) { g_ikbd.modes.y_origin_top = 1; }
void command_disable_mouse(std::uint8_t) { g_ikbd.modes.mouse_enabled = 0; }

void command_joystick_events(std::uint8_t)
{
    g_ikbd.modes.joystick_interrogate = 0;
    g_ikbd.modes.joystick_enabled = 1;
}

void command_joystick_interrogation(std::uint8_t)
{
    g_ikbd.modes.joystick_interrogate = 1;
    g_ikbd.modes.joystick_enabled = 1;
}

void command_interrogate_joystick(std::uint8_t)
{
    g_ikbd.modes.joystick_enabled = 1;
    ikbd_report_joystick();
}

void command_disable_joystick(std::uint8_t) { g_ikbd.modes.joystick_enabled = 0; }
void command_time_of_day(std::uint8_t) { ikbd_report_time_of_day(); }

// The clock takes the six BCD bytes once the last has come; a byte that is
// no BCD number leaves its field as it is, so a program can set a part of
// the date or time alone. The new second starts at once.

void command_set_time_of_day(std::uint8_t b)
{
    if (!parameter(ikbd_clock_fields))
        return;
    g_ikbd.clock_bytes_received[ikbd_clock_fields - 1 - g_ikbd.bytes_pending] = b;
    if (g_ikbd.bytes_pending != 0)
        return;
    for (int i = 0; i < ikbd_clock_fields; ++i)
        if (is_bcd(g_ikbd.clock_bytes_received[i]))
            g_ikbd.clock[i] = g_ikbd.clock_bytes_received[i];
    g_ikbd.clock_cycles = 0;
}

// Commands whose work the processor does not do here (the joystick's
// monitoring and keycode modes, its RAM read and the execute command) still
// take their parameter bytes, so that the bytes after them are read as the
// commands they are.
template <std::int32_t Parameters>
void command_taking(std::uint8_t)
{
    parameter(Parameters);
}

// $20: a RAM address (two bytes) and a count, then that many bytes for the
// processor's RAM, taken and dropped. Once the count has come, the bytes
// still expected are the data.

void command_memory_load(std::uint8_t b)
{
    if (!parameter(3)) {
        g_ikbd.memory_load_data = false;
        return;
    }
    if (!g_ikbd.memory_load_data && g_ikbd.bytes_pending == 0) {
        g_ikbd.memory_load_data = true;
        g_ikbd.bytes_pending = b;
    }
}

struct Command {
    std::uint8_t code;
    IkbdCommandHandler handler;
};

// $11 (resume output), $13 (pause output) and $18 (fire button
// monitoring) are taken and change nothing; so are the status inquiries
// $87-$9A, which go unanswered.
constexpr Command commands[] = {
    {0x03, command_reset},
    {0x07, command_button_action},
    {0x08, command_relative_mouse},
    {0x09, command_absolute_mouse},
    {0x0A, command_keycode_mouse},
    {0x0B, command_xy<&IkbdModes::threshold_x, &IkbdModes::threshold_y>},
    {0x0C, command_xy<&IkbdModes::scale_x, &IkbdModes::scale_y>},
    {0x0D, command_interrogate_mouse},
    {0x0E, command_load_mouse_position},
    {0x0F, command_y_origin_bottom},
    {0x10, command_y_origin_top},
    {0x12, command_disable_mouse},
    {0x14, command_joystick_events},
    {0x15, command_joystick_interrogation},
    {0x16, command_interrogate_joystick},
    {0x17, command_taking<1>}, // joystick monitoring: the rate
    {0x19, command_taking<6>}, // joystick keycode mode: six timings
    {0x1A, command_disable_joystick},
    {0x1B, command_set_time_of_day},
    {0x1C, command_time_of_day},
    {0x20, command_memory_load},
    {0x21, command_taking<2>}, // memory read: the address
    {0x22, command_taking<2>}, // execute: the address
    {0x80, command_reset},
};

} // namespace

constexpr std::array<IkbdCommandHandler, 256> g_ikbd_command_table = [] {
    std::array<IkbdCommandHandler, 256> table{};
    table.fill(no_op);
    for (const Command& c : commands)
        table[c.code] = c.handler;
    return table;
}();

void ikbd_push_byte(std::uint8_t byte)
{
    if (g_ikbd.queue_count >= ikbd_queue_size)
        return;
    g_ikbd.queue_write = (g_ikbd.queue_write + 1) % ikbd_queue_size;
    g_ikbd.queue[g_ikbd.queue_write] = byte;
    ++g_ikbd.queue_count;
}

bool ikbd_has_byte() { return g_ikbd.queue_count > 0; }

std::uint8_t ikbd_pop_byte()
{
    if (g_ikbd.queue_count <= 0)
        return 0;
    --g_ikbd.queue_count;
    g_ikbd.queue_read = (g_ikbd.queue_read + 1) % ikbd_queue_size;
    return g_ikbd.queue[g_ikbd.queue_read];
}

void ikbd_scan_input()
{
    if (!g_ikbd_host.poll_keys())
        return;
    scan_keys();
    scan_joystick();
    scan_mouse();
}

void ikbd_reset()
{
    g_ikbd.modes = IkbdModes{};
    ikbd_push_byte(0xF0);
}

void ikbd_report_mouse_position()
{
    const IkbdMouse& now = g_ikbd.mouse_report;
    const IkbdMouse& last = g_ikbd.last_report;
    std::uint8_t buttons = 0;
    if (!now.left && last.left)
        buttons |= 0x08;
    if (now.left && !last.left)
        buttons |= 0x04;
    if (!now.right && last.right)
        buttons |= 0x02;
    if (now.right && !last.right)
        buttons |= 0x01;
    const std::uint8_t report[] = {0xF7,
                                   buttons,
                                   static_cast<std::uint8_t>(g_ikbd.modes.mouse_x >> 8),
                                   static_cast<std::uint8_t>(g_ikbd.modes.mouse_x),
                                   static_cast<std::uint8_t>(g_ikbd.modes.mouse_y >> 8),
                                   static_cast<std::uint8_t>(g_ikbd.modes.mouse_y)};
    for (const std::uint8_t b : report)
        ikbd_push_byte(b);
    g_ikbd.last_report = g_ikbd.mouse_report;
}

void ikbd_report_joystick()
{
    if (!g_ikbd.modes.joystick_enabled)
        return;
    ikbd_push_byte(0xFD);
    ikbd_push_byte(0x00); // joystick 0 is the mouse port: nothing
    ikbd_push_byte(joystick_1_byte());
}

void ikbd_report_time_of_day()
{
    ikbd_push_byte(0xFC);
    for (const std::uint8_t b : g_ikbd.clock)
        ikbd_push_byte(b);
}

void ikbd_set_clock_from_host()
{
    const IkbdDateTime t = g_ikbd_host.local_time();
    const int values[ikbd_clock_fields] = {t.year % 100, t.month, t.day, t.hour, t.minute, t.second};
    for (int i = 0; i < ikbd_clock_fields; ++i)
        g_ikbd.clock[i] = bcd(values[i]);
    g_ikbd.clock_cycles = 0;
}

void ikbd_run_clock(std::int32_t cycles)
{
    g_ikbd.clock_cycles += cycles;
    while (g_ikbd.clock_cycles >= g_cpu_clock_hz) {
        g_ikbd.clock_cycles -= static_cast<std::int32_t>(g_cpu_clock_hz);
        clock_next_second();
    }
}

void ikbd_io_reset() { g_ikbd.modes.mouse_enabled = 1; }

bool ikbd_save_chunk(SnapshotFile& file)
{
    SnapshotWriter writer{file};
    ikbd_fields(writer, g_ikbd);
    return true;
}

bool ikbd_load_chunk(SnapshotFile& file)
{
    Ikbd k = g_ikbd;
    SnapshotReader reader{file};
    ikbd_fields(reader, k);
    if (file.failed || k.clock_cycles < 0 || k.clock_cycles >= g_cpu_clock_hz)
        return false;
    // The limits are 16-bit on the machine; a stored value beyond that would
    // let the position leave what the reports can carry.
    k.modes.max_x &= 0xFFFF;
    k.modes.max_y &= 0xFFFF;
    k.queue_read = 0;
    k.queue_write = 0;
    k.queue_count = 0;
    g_ikbd = k;
    return true;
}
