#include "host/key_map.h"

#include <cstring>

#include "app/settings.h"

namespace {

// The ST keyboard's scan codes are the PC's for Esc, the main block and the
// function keys. The PC's navigation block stands for the ST's cursor
// block: Insert, Home and Page Up for Insert, cursor up and Delete, and
// Delete, End and Page Down below them for cursor left, down and right.
constexpr std::array<KeyMapPair, key_map_pair_count> make_pairs()
{
    std::array<KeyMapPair, key_map_pair_count> pairs{};
    std::size_t n = 0;
    const auto same = [&](int first, int last) {
        for (int code = first; code <= last; ++code)
            pairs[n++] = {std::uint8_t(code), std::uint8_t(code)};
    };
    same(0x01, 0x36); // Esc, the main block, left and right Shift
    same(0x38, 0x44); // left Alt, space, Caps Lock, F1-F10
    same(0x4A, 0x4A); // keypad -
    same(0x4E, 0x4E); // keypad +
    const KeyMapPair moved[] = {
        {0x9D, 0x1D}, // right Ctrl: Control
        {0xC7, 0x48}, // Home: cursor up
        {0xD3, 0x4B}, // Delete: cursor left
        {0xD1, 0x4D}, // Page Down: cursor right
        {0xCF, 0x50}, // End: cursor down
        {0xD2, 0x52}, // Insert
        {0xC9, 0x53}, // Page Up: Delete
        {0x46, 0x61}, // Scroll Lock: Undo
        {0xB7, 0x62}, // Print Screen: Help
        {0xB5, 0x65}, // keypad /
        {0x37, 0x66}, // keypad *
        {0x47, 0x67}, {0x48, 0x68}, {0x49, 0x69}, // keypad 7, 8, 9
        {0x4B, 0x6A}, {0x4C, 0x6B}, {0x4D, 0x6C}, // keypad 4, 5, 6
        {0x4F, 0x6D}, {0x50, 0x6E}, {0x51, 0x6F}, // keypad 1, 2, 3
        {0x52, 0x70},                             // keypad 0
    };
    for (const KeyMapPair& p : moved)
        pairs[n++] = p;
    if (n != pairs.size())
        throw "the key map has 90 pairs"; // stops the constant evaluation
    return pairs;
}

// The cursor keys and the ST scan codes they give unless they drive the
// joystick.
constexpr KeyMapPair cursor_keys[] = {{key_up, 0x48}, {key_down, 0x50}, {key_left, 0x4B}, {key_right, 0x4D}};

struct KeyName {
    std::string_view name;
    std::uint8_t code;
};

// DirectInput's key constants without their DIK_ prefix, the aliases
// included.
constexpr KeyName key_names[] = {
    {"ESCAPE", 0x01}, {"1", 0x02}, {"2", 0x03}, {"3", 0x04}, {"4", 0x05}, {"5", 0x06}, {"6", 0x07},
    {"7", 0x08}, {"8", 0x09}, {"9", 0x0A}, {"0", 0x0B}, {"MINUS", 0x0C}, {"EQUALS", 0x0D}, {"BACK", 0x0E},
    {"TAB", 0x0F}, {"Q", 0x10}, {"W", 0x11}, {"E", 0x12}, {"R", 0x13}, {"T", 0x14}, {"Y", 0x15}, {"U", 0x16},
    {"I", 0x17}, {"O", 0x18}, {"P", 0x19}, {"LBRACKET", 0x1A}, {"RBRACKET", 0x1B}, {"RETURN", 0x1C},
    {"LCONTROL", 0x1D}, {"A", 0x1E}, {"S", 0x1F}, {"D", 0x20}, {"F", 0x21}, {"G", 0x22}, {"H", 0x23},
    {"J", 0x24}, {"K", 0x25}, {"L", 0x26}, {"SEMICOLON", 0x27}, {"APOSTROPHE", 0x28}, {"GRAVE", 0x29},
    {"LSHIFT", 0x2A}, {"BACKSLASH", 0x2B}, {"Z", 0x2C}, {"X", 0x2D}, {"C", 0x2E}, {"V", 0x2F}, {"B", 0x30},
    {"N", 0x31}, {"M", 0x32}, {"COMMA", 0x33}, {"PERIOD", 0x34}, {"SLASH", 0x35}, {"RSHIFT", 0x36},
    {"MULTIPLY", 0x37}, {"LMENU", 0x38}, {"SPACE", 0x39}, {"CAPITAL", 0x3A}, {"F1", 0x3B}, {"F2", 0x3C},
    {"F3", 0x3D}, {"F4", 0x3E}, {"F5", 0x3F}, {"F6", 0x40}, {"F7", 0x41}, {"F8", 0x42}, {"F9", 0x43},
    {"F10", 0x44}, {"NUMLOCK", 0x45}, {"SCROLL", 0x46}, {"NUMPAD7", 0x47}, {"NUMPAD8", 0x48},
    {"NUMPAD9", 0x49}, {"SUBTRACT", 0x4A}, {"NUMPAD4", 0x4B}, {"NUMPAD5", 0x4C}, {"NUMPAD6", 0x4D},
    {"ADD", 0x4E}, {"NUMPAD1", 0x4F}, {"NUMPAD2", 0x50}, {"NUMPAD3", 0x51}, {"NUMPAD0", 0x52},
    {"DECIMAL", 0x53}, {"OEM_102", 0x56}, {"F11", 0x57}, {"F12", 0x58}, {"F13", 0x64}, {"F14", 0x65},
    {"F15", 0x66}, {"KANA", 0x70}, {"ABNT_C1", 0x73}, {"CONVERT", 0x79}, {"NOCONVERT", 0x7B}, {"YEN", 0x7D},
    {"ABNT_C2", 0x7E}, {"NUMPADEQUALS", 0x8D}, {"PREVTRACK", 0x90}, {"CIRCUMFLEX", 0x90}, {"AT", 0x91},
    {"COLON", 0x92}, {"UNDERLINE", 0x93}, {"KANJI", 0x94}, {"STOP", 0x95}, {"AX", 0x96}, {"UNLABELED", 0x97},
    {"NEXTTRACK", 0x99}, {"NUMPADENTER", 0x9C}, {"RCONTROL", 0x9D}, {"MUTE", 0xA0}, {"CALCULATOR", 0xA1},
    {"PLAYPAUSE", 0xA2}, {"MEDIASTOP", 0xA4}, {"VOLUMEDOWN", 0xAE}, {"VOLUMEUP", 0xB0}, {"WEBHOME", 0xB2},
    {"NUMPADCOMMA", 0xB3}, {"DIVIDE", 0xB5}, {"SYSRQ", 0xB7}, {"RMENU", 0xB8}, {"PAUSE", 0xC5},
    {"HOME", 0xC7}, {"UP", 0xC8}, {"PRIOR", 0xC9}, {"LEFT", 0xCB}, {"RIGHT", 0xCD}, {"END", 0xCF},
    {"DOWN", 0xD0}, {"NEXT", 0xD1}, {"INSERT", 0xD2}, {"DELETE", 0xD3}, {"LWIN", 0xDB}, {"RWIN", 0xDC},
    {"APPS", 0xDD}, {"POWER", 0xDE}, {"SLEEP", 0xDF}, {"WAKE", 0xE3}, {"WEBSEARCH", 0xE5},
    {"WEBFAVORITES", 0xE6}, {"WEBREFRESH", 0xE7}, {"WEBSTOP", 0xE8}, {"WEBFORWARD", 0xE9}, {"WEBBACK", 0xEA},
    {"MYCOMPUTER", 0xEB}, {"MAIL", 0xEC}, {"MEDIASELECT", 0xED},
    {"BACKSPACE", 0x0E}, {"NUMPADSTAR", 0x37}, {"LALT", 0x38}, {"CAPSLOCK", 0x3A}, {"NUMPADMINUS", 0x4A},
    {"NUMPADPLUS", 0x4E}, {"NUMPADPERIOD", 0x53}, {"NUMPADSLASH", 0xB5}, {"RALT", 0xB8}, {"UPARROW", 0xC8},
    {"PGUP", 0xC9}, {"LEFTARROW", 0xCB}, {"RIGHTARROW", 0xCD}, {"DOWNARROW", 0xD0}, {"PGDN", 0xD1},
};

} // namespace

constexpr std::array<KeyMapPair, key_map_pair_count> g_key_map_pairs = make_pairs();

std::int32_t g_key_map[256] = {};

// Filled once before main, so that the machine has its keys before a host
// sets the map up.
[[maybe_unused]] const bool g_key_map_ready = (input_fill_key_map(), true);

void input_fill_key_map()
{
    std::memset(g_key_map, 0, sizeof g_key_map);
    for (const KeyMapPair& p : g_key_map_pairs)
        g_key_map[p.host] = p.st;
    input_apply_arrow_keys();
}

void input_apply_arrow_keys()
{
    for (const KeyMapPair& p : cursor_keys)
        g_key_map[p.host] = bArrowForJoystick ? 0 : p.st;
}

int input_key_code(std::string_view name)
{
    for (const KeyName& k : key_names)
        if (k.name == name)
            return k.code;
    return -1;
}
