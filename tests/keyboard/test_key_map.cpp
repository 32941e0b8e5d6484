// The map from host keys to ST scan codes, and the host keys' names.
#include <set>

#include "tests/keyboard/ikbd_fixture.h"

namespace {

// A host key and the ST code it gives under each setting; 0 means that the key does nothing on the
// ST.
struct MapCase {
    const char* behaviour;
    const char* key;           // DirectInput name
    std::int32_t with_arrows;  // ST scan code while "bArrowForJoystick" is set
    std::int32_t without;      // and while it is clear
};
void PrintTo(const MapCase& c, std::ostream* os) { *os << c.behaviour; }
// Many host codes equal the ST's, such as $1E for A, but the extended keys do not: the host's
// cursor up is $C8 and the ST's is $48. Only the four cursor keys have different values in the two
// columns.
const MapCase map_cases[] = {
    {"Esc is Esc", "ESCAPE", 0x01, 0x01},
    {"the main block keeps its codes from 1 to right Shift", "1", 0x02, 0x02},
    {"Backspace", "BACK", 0x0E, 0x0E},
    {"Return", "RETURN", 0x1C, 0x1C},
    {"left Control is Control", "LCONTROL", 0x1D, 0x1D},
    {"A", "A", 0x1E, 0x1E},
    {"the grave accent", "GRAVE", 0x29, 0x29},
    {"backslash", "BACKSLASH", 0x2B, 0x2B},
    {"right Shift", "RSHIFT", 0x36, 0x36},
    {"left Alt is Alternate", "LMENU", 0x38, 0x38},
    {"space", "SPACE", 0x39, 0x39},
    {"Caps Lock", "CAPITAL", 0x3A, 0x3A},
    {"F1", "F1", 0x3B, 0x3B},
    {"F10", "F10", 0x44, 0x44},
    {"keypad minus", "SUBTRACT", 0x4A, 0x4A},
    {"keypad plus", "ADD", 0x4E, 0x4E},
    {"right Control is Control", "RCONTROL", 0x1D, 0x1D},
    {"Home is cursor up", "HOME", 0x48, 0x48},
    {"Delete is cursor left", "DELETE", 0x4B, 0x4B},
    {"Page Down is cursor right", "NEXT", 0x4D, 0x4D},
    {"End is cursor down", "END", 0x50, 0x50},
    {"Insert is Insert", "INSERT", 0x52, 0x52},
    {"Page Up is Delete", "PRIOR", 0x53, 0x53},
    {"Scroll Lock is Undo", "SCROLL", 0x61, 0x61},
    {"Print Screen is Help", "SYSRQ", 0x62, 0x62},
    {"keypad slash", "DIVIDE", 0x65, 0x65},
    {"keypad star", "MULTIPLY", 0x66, 0x66},
    {"keypad 7", "NUMPAD7", 0x67, 0x67},
    {"keypad 8", "NUMPAD8", 0x68, 0x68},
    {"keypad 9", "NUMPAD9", 0x69, 0x69},
    {"keypad 4", "NUMPAD4", 0x6A, 0x6A},
    {"keypad 5", "NUMPAD5", 0x6B, 0x6B},
    {"keypad 6", "NUMPAD6", 0x6C, 0x6C},
    {"keypad 1", "NUMPAD1", 0x6D, 0x6D},
    {"keypad 2", "NUMPAD2", 0x6E, 0x6E},
    {"keypad 3", "NUMPAD3", 0x6F, 0x6F},
    {"keypad 0", "NUMPAD0", 0x70, 0x70},
    {"cursor up moves the joystick or is cursor up", "UP", 0, 0x48},
    {"cursor down", "DOWN", 0, 0x50},
    {"cursor left", "LEFT", 0, 0x4B},
    {"cursor right", "RIGHT", 0, 0x4D},
    {"Num Lock is no ST key", "NUMLOCK", 0, 0},
    {"keypad Enter is no ST key", "NUMPADENTER", 0, 0},
    {"keypad point is no ST key", "DECIMAL", 0, 0},
    {"right Alt is no ST key", "RMENU", 0, 0},
    {"F11 is no ST key", "F11", 0, 0},
    {"F12 is no ST key", "F12", 0, 0},
    {"the Windows key is no ST key", "LWIN", 0, 0},
};

using KeyMap = IkbdCases<MapCase>;
// Builds the map with the cursor keys on the joystick, then switches them over in place, and
// checks the same key each time.
TEST_P(KeyMap, GivesEachHostKeyItsStScanCodeAndTheCursorKeysFollowTheSetting)
{
    const MapCase& c = GetParam();
    const int code = input_key_code(c.key);
    // An unknown name gives -1, which must not be used as an index into the map, so the test stops
    // here.
    ASSERT_GE(code, 0);
    bArrowForJoystick = 1;
    input_fill_key_map();
    EXPECT_EQ(g_key_map[code], c.with_arrows);
    bArrowForJoystick = 0;
    // Changes the map already built, without a second input_fill_key_map(), which is how a setting
    // changed while running takes effect.
    input_apply_arrow_keys();
    EXPECT_EQ(g_key_map[code], c.without) << "switching the setting off takes effect at once";
}
INSTANTIATE_TEST_SUITE_P(Input, KeyMap, ::testing::ValuesIn(map_cases), BehaviourName{});

// The rows above sample the map; this goes through all 256 host codes, so that a stray entry for a
// key nobody listed is found too.
TEST_F(IkbdTest, NoHostKeyButThePairsAndTheCursorKeysReachesTheSt)
{
    std::set<int> hosts;
    // A set keeps one copy of each code, so its size equals the table's only if no host key is
    // listed twice.
    for (const KeyMapPair& p : g_key_map_pairs)
        hosts.insert(p.host);
    EXPECT_EQ(hosts.size(), g_key_map_pairs.size()) << "each host key is listed once";
    for (const std::int32_t arrows : {1, 0}) {
        bArrowForJoystick = arrows;
        input_fill_key_map();
        for (int code = 0; code < 256; ++code) {
            const bool cursor = code == key_up || code == key_down || code == key_left || code == key_right;
            // A code must be non-zero exactly when the key is in the pairs, or is a cursor key
            // while the joystick does not have them. Cursor up ($C8) is therefore expected to be 0
            // in the first round and non-zero in the second.
            EXPECT_EQ(g_key_map[code] != 0, hosts.count(code) == 1 || (cursor && !arrows))
                << "host key $" << std::hex << code << (arrows ? " with" : " without") << " the cursor keys on the joystick";
        }
    }
}

// A name and the host code expected for it, or -1 if it must not be known.
struct NameCase {
    const char* behaviour;
    const char* name;
    int code;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.behaviour; }
// The lookup is exact: "A" gives $1E, while "a" and "DIK_A" give -1. An alias gives the code of
// the main name, so UP and UPARROW are both $C8.
const NameCase name_cases[] = {
    {"a letter", "A", 0x1E},
    {"a digit", "0", 0x0B},
    {"Return", "RETURN", 0x1C},
    {"left Shift", "LSHIFT", 0x2A},
    {"F11", "F11", 0x57},
    {"cursor up", "UP", 0xC8},
    {"an alias names the same key", "UPARROW", 0xC8},
    {"Backspace under its alias", "BACKSPACE", 0x0E},
    {"the last key", "MEDIASELECT", 0xED},
    {"names are upper case", "a", -1},
    {"the prefix is not part of the name", "DIK_A", -1},
    {"an unknown name", "F16", -1},
    {"an empty name", "", -1},
};

using KeyNames = IkbdCases<NameCase>;
// Scripts and the other tests name keys through this lookup, so a changed name or code here would
// alter the input they send.
TEST_P(KeyNames, AreDirectInputsConstantsWithoutTheirPrefix)
{
    EXPECT_EQ(input_key_code(GetParam().name), GetParam().code);
}
INSTANTIATE_TEST_SUITE_P(Input, KeyNames, ::testing::ValuesIn(name_cases), BehaviourName{});

} // namespace
