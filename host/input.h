// What the input devices leave for the machine: the keyboard state of the
// last two polls, the mouse movement and the joystick, kept as portable data
// that both hosts fill and the keyboard processor and the hot keys read.
#pragma once

#include <cstdint>

#include "machine/ikbd.h"

// Indexed by DirectInput key code; a key is down when bit 7 of its byte is
// set. input_poll_keyboard moves the last poll into the previous one.
extern std::uint8_t g_key_state[256];
extern std::uint8_t g_previous_key_state[256];

// The DirectInput codes of the hot keys.
inline constexpr int key_f11 = 0x57;
inline constexpr int key_f12 = 0x58;
inline constexpr int key_left_shift = 0x2A;
inline constexpr int key_right_shift = 0x36;

// 1 when bit 7 of g_key_state[code] is set, else 0.
int input_key_down(int code);
// 1 when the key is down or went down at a poll since the last call for
// it. The hot keys are looked at once a frame, the keys polled several
// times a frame: a tap whose press and release reach the host together is
// applied at two polls of one frame, and is still seen.
int input_key_hit(int code);

// The key changes a host saw between two keyboard polls, in the order they
// came, however close together: a press shorter than the time between two
// polls, or two keys pressed at once, still reach the keyboard processor
// as one make and one break code each. Each poll applies them to
// g_key_state in order, one change of a key per poll: a key that changes
// again waits with every change after it for the next poll.
inline constexpr int key_change_capacity = 256;
// Queues a change; false when the queue is full (the change is lost, and
// the host then queues its whole key state once there is room again).
bool input_queue_key_change(int code, bool down);
// Queues whatever changes make the keys, once every queued change has been
// applied, as in state (256 bytes, bit 7 = down): a host's own reading of
// its keys, where the changes between cannot be had.
void input_queue_key_state(const std::uint8_t* state);
// One poll: g_previous_key_state := g_key_state, then the queued changes
// as above.
void input_apply_key_changes();
// Forgets every queued change and clears both key states and the hits.
void input_clear_keys();

// The mouse since the previous poll, in the form the keyboard processor
// takes it.
using MouseReport = IkbdMouse;

// The joystick of the last poll: bit 0 up, bit 1 down, bit 2 left, bit 3
// right, bit 7 fire (the layout of the keyboard processor's reports).
extern std::uint8_t g_joystick_bits;
// The joystick was set up completely; only then is it polled.
extern std::uint8_t g_joystick_present;
// Mouse and keyboard are acquired.
extern std::uint8_t g_input_acquired;

// The joystick bits of a stick's position (each axis from -1000 to 1000,
// pushed past 500 counts) and its first button (bit 7 = down).
std::uint8_t input_joystick_bits_from(std::int32_t x, std::int32_t y, std::uint8_t fire);

// g_joystick_bits when a joystick is present and "bUseJoystick" is set,
// else 0.
std::uint8_t input_joystick_bits();
