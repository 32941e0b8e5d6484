/*
 * Holds the input state that a host's polling fills and answers from it: whether a key is down,
 * and the joystick's bits, which read as 0 while the joystick is absent or switched off.
 */
#include "host/input.h"

#include "app/settings.h"

std::uint8_t g_key_state[256] = {};
std::uint8_t g_previous_key_state[256] = {};
std::uint8_t g_joystick_bits = 0;
std::uint8_t g_joystick_present = 0;
std::uint8_t g_input_acquired = 0;

int input_key_down(int code) { return (g_key_state[code & 0xFF] & 0x80) ? 1 : 0; }

std::uint8_t input_joystick_bits() { return (g_joystick_present && bUseJoystick) ? g_joystick_bits : 0; }

std::uint8_t input_joystick_bits_from(std::int32_t x, std::int32_t y, std::uint8_t fire)
{
    std::uint8_t bits = 0;
    // Exactly 500 still counts as centred; x = -501, y = 600 and fire 0x80 give 0x86.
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
