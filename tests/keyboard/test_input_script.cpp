// The headless host's script of timed input: its lines, its errors, and the
// events reaching the keyboard processor in their frames.
#include <filesystem>
#include <fstream>

#include "host/headless/input_script.h"
#include "tests/keyboard/ikbd_fixture.h"
#include "tests/temp_path.h"

// Found by argument lookup beside InputEvent.
bool operator==(const InputEvent& x, const InputEvent& y)
{
    // What a and b mean depends on the kind: host key code and down, the X and Y move, right
    // button and down, or the joystick's bits and 0.
    return x.frame == y.frame && x.kind == y.kind && x.a == y.a && x.b == y.b;
}

// Stands outside the unnamed namespace, beside InputEvent, so that GoogleTest finds it by argument
// lookup also for events inside a vector.
void PrintTo(const InputEvent& e, std::ostream* os)
{
    *os << "{frame " << e.frame << ", kind " << int(e.kind) << ", " << e.a << ", " << e.b << "}";
}

namespace {

using Kind = InputEvent::Kind;

// A case either lists its events or names a bad line. Lines count from 1, which leaves 0 free to
// mean that the script parses.
struct ScriptCase {
    const char* behaviour;
    const char* text;
    std::vector<InputEvent> events; // when it parses
    int bad_line = 0;               // else the line its message names
};
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.behaviour; }
const ScriptCase script_cases[] = {
    {"a key press and release by DirectInput name", "0 key down A\n7 key up RETURN\n",
     {{0, Kind::key, 0x1E, 1}, {7, Kind::key, 0x1C, 0}}},
    {"a mouse move with signs", "3 mouse -200 15", {{3, Kind::mouse, -200, 15}}},
    {"the buttons", "2 button right down\n2 button left up", {{2, Kind::button, 1, 1}, {2, Kind::button, 0, 0}}},
    {"a joystick held up with fire, then let go", "4 joystick up fire\n5 joystick none",
     {{4, Kind::joystick, 0x81, 0}, {5, Kind::joystick, 0, 0}}},
    {"every joystick direction", "1 joystick right left down up", {{1, Kind::joystick, 0x0F, 0}}},
    {"spaces, tabs, blank lines, comments and Windows line ends are skipped",
     "# typed at once\r\n\r\n  0 \t key   down  SPACE  \r\n", {{0, Kind::key, 0x39, 1}}},
    {"events come in frame order, a frame's in line order", "9 key down B\n1 key down A\n9 key up B\n",
     {{1, Kind::key, 0x1E, 1}, {9, Kind::key, 0x30, 1}, {9, Kind::key, 0x30, 0}}},
    {"an empty script has no events", "", {}},
    {"a frame that is no number", "x key down A", {}, 1},
    {"a negative frame", "-1 key down A", {}, 1},
    {"a frame beyond 32 bits", "99999999999 key down A", {}, 1},
    {"a frame and nothing else", "0", {}, 1},
    {"an unknown event", "0 jump", {}, 1},
    {"a key that has no DirectInput name", "0 key down ENTER", {}, 1},
    {"a key that is neither down nor up", "0 key press A", {}, 1},
    {"a key line with a word too many", "0 key down A B", {}, 1},
    {"a mouse move without DY", "0 mouse 1", {}, 1},
    {"a mouse move that is not whole", "0 mouse 1.5 2", {}, 1},
    {"a middle button", "0 button middle down", {}, 1},
    {"a joystick with no directions", "0 joystick", {}, 1},
    {"an unknown joystick direction", "0 joystick sideways", {}, 1},
    {"none with a direction", "0 joystick none fire", {}, 1},
    {"the message names the malformed line", "0 key down A\n\n# fine so far\n1 mouse 1 x\n2 key up A", {}, 4},
};

using Script = IkbdCases<ScriptCase>;
TEST_P(Script, ParsesItsLinesOrNamesTheMalformedOne)
{
    const ScriptCase& c = GetParam();
    // Starts with an event no script here contains: a good parse has to replace it and a failed
    // one to clear it.
    std::vector<InputEvent> events{{99, Kind::key, 1, 1}};
    std::string error;
    const bool parsed = headless_parse_input_script(c.text, &events, &error);
    EXPECT_EQ(parsed, c.bad_line == 0) << error;
    if (c.bad_line == 0) {
        EXPECT_EQ(events, c.events);
    } else {
        // rfind from position 0 can match only at the very start, so the message must begin with
        // these words.
        EXPECT_EQ(error.rfind("input script line " + std::to_string(c.bad_line) + ": ", 0), 0u) << error;
        EXPECT_TRUE(events.empty());
    }
}
INSTANTIATE_TEST_SUITE_P(Headless, Script, ::testing::ValuesIn(script_cases), BehaviourName{});

// Gives a test a script file of its own, beside the fixture's machine.
class ScriptFile : public IkbdTest {
protected:
    void TearDown() override
    {
        // The file goes first, then the fixture puts back the state it saved.
        std::filesystem::remove(path);
        IkbdTest::TearDown();
    }
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before a load reads it.
    void write(const char* text) { std::ofstream(path) << text; }
    const std::string path = korvo_temp_path("input").string();
};

TEST_F(ScriptFile, EventsReachTheKeyboardProcessorInTheirFrames)
{
    write("0 key down A\n2 key up A\n2 mouse 3 -4\n2 button left down\n3 joystick fire\n");
    std::string error;
    ASSERT_TRUE(headless_load_input_script(path.c_str(), &error)) << error;
    // True because the script has a joystick line, though nothing has been played yet.
    EXPECT_TRUE(headless_input_script_uses_joystick());
    bUseJoystick = 1;
    // Indexed by frame. In frame 2 the button and the move share one packet: $FA for the left
    // button, then 3 and -4 ($FC). The joystick is polled after the scan, so its fire from frame 3
    // is sent in frame 4.
    const std::vector<std::uint8_t> sent_in_frame[] = {
        {0x1E}, {}, {0x9E, 0xFA, 0x03, 0xFC}, {}, {0xFF, 0x80},
    };
    // One frame beyond the script's last, to let the joystick event out.
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        headless_apply_input(frame);
        ikbd_scan_input();
        input_poll_joystick(); // at the frame's end
        EXPECT_EQ(drain(), sent_in_frame[frame]);
    }
}

TEST_F(ScriptFile, AScriptThatCannotBeReadOrParsedIsRefusedAndLeavesNoEvents)
{
    std::string error;
    // Nothing has been written yet, so there is no file at the path and the message has to name
    // it.
    EXPECT_FALSE(headless_load_input_script(path.c_str(), &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    // The first line is good and the second is not, so the joystick event has been read before the
    // script is refused.
    write("0 joystick up\n1 key down NOKEY\n");
    EXPECT_FALSE(headless_load_input_script(path.c_str(), &error));
    EXPECT_EQ(error.rfind("input script line 2: ", 0), 0u) << error;
    // The good first line must not survive the refusal.
    EXPECT_FALSE(headless_input_script_uses_joystick());
}

} // namespace
