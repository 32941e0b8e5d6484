/*
 * Turns the key changes that a host reports into the key states seen at successive polls. Changes
 * enter a ring, singly or as the difference from a whole key state, and input_apply_key_changes
 * moves them into g_key_state. It also latches each press until input_key_hit collects it. The
 * joystick functions stand apart from this and only form or pass on bits.
 */
#include "host/input.h"

#include <cstring>

#include "app/settings.h"

std::uint8_t g_key_state[256] = {};
std::uint8_t g_previous_key_state[256] = {};
std::uint8_t g_joystick_bits = 0;
std::uint8_t g_joystick_present = 0;
std::uint8_t g_input_acquired = 0;

int input_key_down(int code) { return (g_key_state[code & 0xFF] & 0x80) ? 1 : 0; }

namespace {

// The keys that went down at a poll, until input_key_hit asks for them.
std::uint8_t g_key_hits[256] = {};

struct KeyChange {
    std::uint8_t code;
    std::uint8_t state; // 0x80 down, 0 up
};

// A ring of the changes not applied yet, and the keys as they will be once
// all of them are.
KeyChange g_key_changes[key_change_capacity];
int g_key_change_first = 0;
int g_key_change_count = 0;
std::uint8_t g_queued_key_state[256] = {};

} // namespace

int input_key_hit(int code)
{
    code &= 0xFF;
    // A held key answers 1 at every call; a tap already released answers 1 once, from the latch.
    const int hit = g_key_hits[code] | input_key_down(code);
    g_key_hits[code] = 0;
    return hit;
}

bool input_queue_key_change(int code, bool down)
{
    const std::uint8_t state = down ? 0x80 : 0x00;
    code &= 0xFF;
    // Compared with the state after the queue, not g_key_state: a release queued behind its own
    // unapplied press would look like no change there.
    if ((g_queued_key_state[code] & 0x80) == state)
        return true; // no change: a repeat, or a key the queue already has there
    if (g_key_change_count == key_change_capacity)
        return false;
    // With first at 250 and 10 queued, the change goes to 260 % 256 = 4.
    g_key_changes[(g_key_change_first + g_key_change_count) % key_change_capacity] = {
        static_cast<std::uint8_t>(code), state};
    ++g_key_change_count;
    g_queued_key_state[code] = state;
    return true;
}

void input_queue_key_state(const std::uint8_t* state)
{
    for (int code = 0; code < 256; ++code)
        input_queue_key_change(code, (state[code] & 0x80) != 0);
}

void input_apply_key_changes()
{
    std::memcpy(g_previous_key_state, g_key_state, sizeof g_key_state);
    bool changed[256] = {};
    while (g_key_change_count > 0) {
        const KeyChange c = g_key_changes[g_key_change_first];
        // Stopping, not skipping, keeps the order: A down, A up, B down gives A down at one poll,
        // then A up and B down at the next.
        if (changed[c.code])
            break;
        changed[c.code] = true;
        g_key_state[c.code] = c.state;
        if (c.state)
            g_key_hits[c.code] = 1;
        g_key_change_first = (g_key_change_first + 1) % key_change_capacity;
        --g_key_change_count;
    }
}

void input_clear_keys()
{
    g_key_change_first = 0;
    g_key_change_count = 0;
    std::memset(g_queued_key_state, 0, sizeof g_queued_key_state);
    std::memset(g_key_state, 0, sizeof g_key_state);
    std::memset(g_previous_key_state, 0, sizeof g_previous_key_state);
    std::memset(g_key_hits, 0, sizeof g_key_hits);
}

std::uint8_t input_joystick_bits() { return (g_joystick_present && bUseJoystick) ? g_joystick_bits : 0; }

std::uint8_t input_joystick_bits_from(std::int32_t x, std::int32_t y, std::uint8_t fire)
{
    std::uint8_t bits = 0;
    // Exactly 500 still counts as centred. x = -700, y = 600 with fire down gives 0x04 | 0x02 |
    // 0x80 = 0x86.
    if (y < -500)
        bits |= 0x01;
    if (y > 500)
        bits |= 0x02;
    if (x < -500)
        bits |= 0x04;
    if (x > 500)
        bits |= 0x08;
    if (fire & 0x80)
        bits |= 0x80;
    return bits;
}
