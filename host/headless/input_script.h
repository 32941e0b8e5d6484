// A script of timed host input for the headless host, one event a line:
//   FRAME key down|up NAME       NAME a DirectInput key constant without DIK_
//   FRAME mouse DX DY            a relative movement
//   FRAME button left|right down|up
//   FRAME joystick [up] [down] [left] [right] [fire]
//   FRAME joystick none
// FRAME counts the frames run from 0; an event takes effect before its frame
// runs, a key's change at the frame's first keyboard scan, or at a later
// one when the key changed already in that scan (a tap within one frame
// still makes and breaks). Blank lines and lines starting with # are
// skipped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct InputEvent {
    enum class Kind : std::uint8_t { key, mouse, button, joystick };
    std::int32_t frame;
    Kind kind;
    std::int32_t a; // key: host code; mouse: dx; button: 1 right, 0 left; joystick: its bits
    std::int32_t b; // key and button: 1 down; mouse: dy
};

// Parses a whole script into events in frame order (a frame's events in the
// order of their lines). False at the first malformed line, with a message
// that names its number.
bool headless_parse_input_script(std::string_view text, std::vector<InputEvent>* events, std::string* error);

// Reads and parses a script file into the script that headless_apply_input
// plays; false with a message when the file cannot be read or a line is
// malformed (the script is then empty).
bool headless_load_input_script(const char* path, std::string* error);
// The script holds joystick events.
bool headless_input_script_uses_joystick();
// Hands the headless host every event of the script up to this frame not
// handed over yet.
void headless_apply_input(std::int32_t frame);
