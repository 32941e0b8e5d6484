// The map from host key codes (DirectInput's, the index of g_key_state) to
// the ST keyboard's scan codes, and the names of the host keys. Portable
// data: korvo.exe's input code and the headless host use the same table.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// One host key the ST gets, and its ST scan code.
struct KeyMapPair {
    std::uint8_t host;
    std::uint8_t st;
};
inline constexpr int key_map_pair_count = 90;
extern const std::array<KeyMapPair, key_map_pair_count> g_key_map_pairs;

// The ST scan code of each host key code, 0 for a key the ST does not get.
// Filled from g_key_map_pairs and the cursor keys at program start.
extern std::int32_t g_key_map[256];

// The cursor keys' host codes.
inline constexpr int key_up = 0xC8;
inline constexpr int key_down = 0xD0;
inline constexpr int key_left = 0xCB;
inline constexpr int key_right = 0xCD;
inline constexpr int key_left_control = 0x1D;

// Clears the map, fills it from the pairs and sets the cursor keys
// (input_apply_arrow_keys).
void input_fill_key_map();
// The cursor keys give the ST's cursor codes, or nothing while
// "bArrowForJoystick" is set (they then move joystick 1).
void input_apply_arrow_keys();

// A host key's code by its DirectInput name without the DIK_ prefix ("A",
// "RETURN", "SPACE", "LSHIFT", "F11", "UP" ...); -1 for a name that is no
// key.
int input_key_code(std::string_view name);
