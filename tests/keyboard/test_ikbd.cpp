// The keyboard processor: its commands and their answers, the output queue,
// the scan of the host's keys, joystick and mouse, the time-of-day clock
// and the snapshot chunk.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

#include "machine/mfp.h"
#include "media/snapshot.h"
#include "tests/keyboard/ikbd_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A mode word and the value a case expects in it.
struct Mode {
    // Points straight into the global g_ikbd. SetUp assigns that object a new value but does not
    // move it, so the addresses taken when the table is built still hold while a test runs.
    std::int32_t* word;
    std::int32_t value;
};

// The command byte goes in alone, then the parameters, and then the whole queue is compared with
// answer. An empty answer therefore demands silence, while an empty list of modes leaves the modes
// unchecked.
struct CommandCase {
    const char* behaviour;
    // Runs after SetUp has put a fresh Ikbd in place, so what it sets is the state the first byte
    // meets.
    std::function<void()> before;
    Bytes bytes;
    std::int32_t parameters; // still expected after the first byte
    Bytes answer;
    std::vector<Mode> modes;
};
// GoogleTest finds this by argument lookup and prints the behaviour when a case fails; without it
// the case would be shown as raw bytes.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.behaviour; }
const auto nothing = [] {};
// $09 takes 02 7F as 2 * 256 + 127 = 639. In the $0D answer the byte after the header adds 1 for
// the right button pressed, 2 for it released, 4 for the left pressed and 8 for it released: left
// released with right pressed gives 8 + 1 = $09, the reverse 4 + 2 = $06. $20 first awaits three
// bytes, and the count then adds its own number: 03 keeps three more bytes from being commands,
// while 00 lets the next $12 turn the mouse off.
const CommandCase command_cases[] = {
    {"the reset command answers $F0 once and puts every mode back to power-on",
     [] {
         // These words start away from their power-on values, so the case passes only if the reset
         // really writes them; a word that already held 319 or 1 would prove nothing.
         g_ikbd.modes.mouse_absolute = 1, g_ikbd.modes.y_origin_top = 0, g_ikbd.modes.mouse_enabled = 0, g_ikbd.modes.max_x = 5;
         g_ikbd.modes.max_y = 6, g_ikbd.modes.scale_x = 9, g_ikbd.modes.mouse_x = 77, g_ikbd.modes.joystick_interrogate = 1;
         g_ikbd.modes.joystick_enabled = 0, g_ikbd.modes.button_action = 3;
     },
     {0x80, 0x01}, 1, {0xF0},
     {{&g_ikbd.modes.mouse_absolute, 0}, {&g_ikbd.modes.y_origin_top, 1}, {&g_ikbd.modes.mouse_enabled, 1}, {&g_ikbd.modes.max_x, 319},
      {&g_ikbd.modes.max_y, 199}, {&g_ikbd.modes.scale_x, 1}, {&g_ikbd.modes.mouse_x, 0}, {&g_ikbd.modes.joystick_interrogate, 0},
      {&g_ikbd.modes.joystick_enabled, 1}, {&g_ikbd.modes.button_action, 0}}},
    {"the reset command resets whatever its parameter byte", nothing, {0x80, 0x00}, 1, {0xF0}, {}},
    {"$03 resets as $80 does", [] { g_ikbd.modes.max_x = 5; }, {0x03, 0x55}, 1, {0xF0}, {{&g_ikbd.modes.max_x, 319}}},
    {"$07 turns the mouse on and keeps its button action", [] { g_ikbd.modes.mouse_enabled = 0; }, {0x07, 0x04}, 1,
     {}, {{&g_ikbd.modes.mouse_enabled, 1}, {&g_ikbd.modes.button_action, 4}}},
    {"$08 turns relative reports and the mouse on",
     [] { g_ikbd.modes.mouse_absolute = 1, g_ikbd.modes.mouse_enabled = 0; }, {0x08}, 0, {},
     {{&g_ikbd.modes.mouse_absolute, 0}, {&g_ikbd.modes.mouse_enabled, 1}}},
    {"$09 sets absolute mode and the X and Y limits, high bytes first", nothing, {0x09, 0x02, 0x7F, 0x01, 0x8F},
     4, {}, {{&g_ikbd.modes.mouse_absolute, 1}, {&g_ikbd.modes.max_x, 639}, {&g_ikbd.modes.max_y, 399}}},
    {"$09 01 3F 00 C7 gives the limits 319 and 199", [] { g_ikbd.modes.max_x = 0, g_ikbd.modes.max_y = 0; },
     {0x09, 0x01, 0x3F, 0x00, 0xC7}, 4, {}, {{&g_ikbd.modes.max_x, 319}, {&g_ikbd.modes.max_y, 199}}},
    {"$0A keeps the keycode deltas and relative reports",
     [] { g_ikbd.modes.mouse_absolute = 1, g_ikbd.modes.mouse_enabled = 0; }, {0x0A, 0x03, 0x05}, 2, {},
     {{&g_ikbd.modes.mouse_absolute, 0}, {&g_ikbd.modes.mouse_enabled, 1}, {&g_ikbd.modes.keycode_dx, 3}, {&g_ikbd.modes.keycode_dy, 5}}},
    {"$0B keeps the thresholds", nothing, {0x0B, 0x06, 0x07}, 2, {},
     {{&g_ikbd.modes.threshold_x, 6}, {&g_ikbd.modes.threshold_y, 7}}},
    {"$0C keeps the scales", nothing, {0x0C, 0x08, 0x09}, 2, {}, {{&g_ikbd.modes.scale_x, 8}, {&g_ikbd.modes.scale_y, 9}}},
    {"$0E places the mouse at X 256, Y 100 and $0D reports it", nothing,
     {0x0E, 0x00, 0x01, 0x00, 0x00, 0x64, 0x0D}, 5, {0xF7, 0x00, 0x01, 0x00, 0x00, 0x64},
     {{&g_ikbd.modes.mouse_x, 256}, {&g_ikbd.modes.mouse_y, 100}}},
    {"$0D reports the buttons pressed and released since its last report, once",
     [] { g_ikbd.last_report.left = 1, g_ikbd.mouse_report.right = 1; }, {0x0D, 0x0D}, 0,
     {0xF7, 0x09, 0x00, 0x00, 0x00, 0x00, 0xF7, 0x00, 0x00, 0x00, 0x00, 0x00}, {}},
    {"$0D reports the left button pressed and the right one released",
     [] { g_ikbd.last_report.right = 1, g_ikbd.mouse_report.left = 1; }, {0x0D}, 0,
     {0xF7, 0x06, 0x00, 0x00, 0x00, 0x00}, {}},
    {"$0F puts the Y origin at the bottom", nothing, {0x0F}, 0, {}, {{&g_ikbd.modes.y_origin_top, 0}}},
    {"$10 puts it back at the top", [] { g_ikbd.modes.y_origin_top = 0; }, {0x10}, 0, {}, {{&g_ikbd.modes.y_origin_top, 1}}},
    {"$12 turns the mouse off", nothing, {0x12}, 0, {}, {{&g_ikbd.modes.mouse_enabled, 0}}},
    {"$14 turns joystick events on",
     [] { g_ikbd.modes.joystick_interrogate = 1, g_ikbd.modes.joystick_enabled = 0; }, {0x14}, 0, {},
     {{&g_ikbd.modes.joystick_interrogate, 0}, {&g_ikbd.modes.joystick_enabled, 1}}},
    {"$15 turns joystick interrogation on", [] { g_ikbd.modes.joystick_enabled = 0; }, {0x15}, 0, {},
     {{&g_ikbd.modes.joystick_interrogate, 1}, {&g_ikbd.modes.joystick_enabled, 1}}},
    {"$16 turns the joystick on and reports joystick 1",
     [] {
         // SetUp leaves bUseJoystick at 0, and with that the poll would not see the host joystick
         // and the answer could not carry $81.
         g_ikbd.modes.joystick_enabled = 0, bUseJoystick = 1;
         headless_set_joystick(0x81);
         // $16 answers at once, without a scan, so the polled state has to be in place before the
         // command is sent.
         input_poll_joystick();
     },
     {0x16}, 0, {0xFD, 0x00, 0x81}, {{&g_ikbd.modes.joystick_enabled, 1}}},
    {"$1A turns the joystick off", nothing, {0x1A}, 0, {}, {{&g_ikbd.modes.joystick_enabled, 0}}},
    {"$11 and $13 take no parameter", nothing, {0x11, 0x13, 0x80, 0x01}, 0, {0xF0}, {}},
    {"any byte resumes the output", [] { g_ikbd.modes.output_paused = 1; }, {0x11}, 0, {},
     {{&g_ikbd.modes.output_paused, 0}}},
    {"the bytes after an unknown command are commands of their own", nothing, {0x42, 0x80, 0x01}, 0, {0xF0}, {}},
    {"the status inquiries get no answer", nothing, {0x87, 0x88, 0x8C, 0x90, 0x9A}, 0, {}, {}},
    {"a byte awaited as a parameter is no command", nothing, {0x09, 0x80, 0x01, 0x00, 0xC7}, 4, {},
     {{&g_ikbd.modes.max_x, 0x8001}, {&g_ikbd.modes.max_y, 0xC7}}},
    // Commands whose work is not done here still take their parameters:
    // $12 among them would turn the mouse off, $1A the joystick.
    {"$17 takes the joystick monitoring rate", nothing, {0x17, 0x12}, 1, {}, {{&g_ikbd.modes.mouse_enabled, 1}}},
    {"$19 takes the six timings of the joystick keycode mode", nothing, {0x19, 0x12, 0x1A, 0x12, 0x1A, 0x12, 0x1A},
     6, {}, {{&g_ikbd.modes.mouse_enabled, 1}, {&g_ikbd.modes.joystick_enabled, 1}}},
    {"$20 takes an address, a count and that many bytes", nothing, {0x20, 0x12, 0x1A, 0x03, 0x12, 0x1A, 0x12}, 3,
     {}, {{&g_ikbd.modes.mouse_enabled, 1}, {&g_ikbd.modes.joystick_enabled, 1}}},
    {"$20 with a count of 0 ends at the count", nothing, {0x20, 0x12, 0x1A, 0x00, 0x12}, 3, {},
     {{&g_ikbd.modes.mouse_enabled, 0}}},
    {"$21 takes an address", nothing, {0x21, 0x12, 0x1A}, 2, {},
     {{&g_ikbd.modes.mouse_enabled, 1}, {&g_ikbd.modes.joystick_enabled, 1}}},
    {"$22 takes an address", nothing, {0x22, 0x12, 0x1A}, 2, {},
     {{&g_ikbd.modes.mouse_enabled, 1}, {&g_ikbd.modes.joystick_enabled, 1}}},
    {"$1B sets the clock and $1C reports it", nothing, {0x1B, 0x26, 0x03, 0x27, 0x14, 0x05, 0x09, 0x1C}, 6,
     {0xFC, 0x26, 0x03, 0x27, 0x14, 0x05, 0x09}, {}},
    {"the set-clock command TOS sends leaves the modes alone", nothing,
     {0x1B, 0x26, 0x03, 0x09, 0x12, 0x09, 0x00, 0x1C}, 6, {0xFC, 0x26, 0x03, 0x09, 0x12, 0x09, 0x00},
     {{&g_ikbd.modes.mouse_enabled, 1}, {&g_ikbd.modes.mouse_absolute, 0}}},
    {"a byte of $1B that is no BCD number leaves its field as it was", nothing,
     {0x1B, 0xFF, 0x12, 0x31, 0xA0, 0x59, 0x0A, 0x1C}, 6, {0xFC, 0x26, 0x12, 0x31, 0x14, 0x59, 0x09}, {}},
};

using Commands = IkbdCases<CommandCase>;
// Follows a command through the three things it may get wrong: how many bytes it claims, what it
// answers and which modes it leaves behind.
TEST_P(Commands, TakeTheirParametersAndGiveTheirAnswers)
{
    const CommandCase& c = GetParam();
    c.before();
    // The first byte is sent on its own so that bytes_pending can be read before a parameter has
    // counted it down.
    send({c.bytes.front()});
    EXPECT_EQ(g_ikbd.bytes_pending, c.parameters) << "parameters awaited after the command byte";
    // For a command of one byte this range is empty and nothing is sent.
    send(Bytes(c.bytes.begin() + 1, c.bytes.end()));
    // A command that claimed too many bytes would still be waiting here and would swallow the next
    // command.
    EXPECT_EQ(g_ikbd.bytes_pending, 0);
    // drain takes the queue down to empty, so a surplus byte fails the case just as a missing one
    // does.
    EXPECT_EQ(drain(), c.answer);
    for (const Mode& m : c.modes)
        EXPECT_EQ(*m.word, m.value);
}
INSTANTIATE_TEST_SUITE_P(Ikbd, Commands, ::testing::ValuesIn(command_cases), BehaviourName{});

// The bytes moved turn the ring, the bytes pushed fill it, and the first of these, as many as kept
// says, must come out again.
struct QueueCase {
    const char* behaviour;
    int moved;  // bytes put and taken first, so that the ring has turned
    int pushed; // bytes i & $FF, in order
    // Equal to pushed as long as the bytes fit; a queue holds 1,024, so of 1,030 pushed the last 6
    // are lost.
    int kept;
};
void PrintTo(const QueueCase& c, std::ostream* os) { *os << c.behaviour; }
// After 1,000 bytes moved, 100 pushed ones take the last 24 places of the ring and then 76 from
// its start. After 500 moved, a full load takes 524 places up to the end and 500 from the start.
const QueueCase queue_cases[] = {
    {"bytes come out in the order they went in", 0, 10, 10},
    {"the order holds across the end of the ring", 1000, 100, 100},
    {"a full queue drops what follows", 0, 1030, 1024},
    {"a full queue across the end of the ring drops what follows", 500, 1030, 1024},
    {"an empty queue gives nothing", 0, 0, 0},
};

using Queue = IkbdCases<QueueCase>;
// The bytes are numbered as they go in, so a lost, doubled or swapped byte shows up in the
// comparison.
TEST_P(Queue, KeepsItsOrderAndDropsWhatDoesNotFit)
{
    const QueueCase& c = GetParam();
    // A push followed by a pop leaves the queue empty but carries its read and write places one
    // step on.
    for (int i = 0; i < c.moved; ++i) {
        ikbd_push_byte(0xEE);
        ikbd_pop_byte();
    }
    for (int i = 0; i < c.pushed; ++i)
        ikbd_push_byte(static_cast<std::uint8_t>(i));
    EXPECT_EQ(g_ikbd.queue_count, c.kept);
    Bytes expected;
    // The expected bytes count from 0: a full queue keeps the oldest and refuses the newest. Had
    // it overwritten instead, 1,030 pushes would come out starting at 6.
    for (int i = 0; i < c.kept; ++i)
        expected.push_back(static_cast<std::uint8_t>(i));
    EXPECT_EQ(drain(), expected);
    EXPECT_EQ(ikbd_pop_byte(), 0) << "an empty queue gives 0";
    // The pop from the empty queue just above must not take the count below 0.
    EXPECT_EQ(g_ikbd.queue_count, 0);
}
INSTANTIATE_TEST_SUITE_P(Ikbd, Queue, ::testing::ValuesIn(queue_cases), BehaviourName{});

// One scan's input, changed on the headless host before the scan.
using Input = std::function<void()>;
// The name is looked up when the returned function runs, inside the test and after SetUp's
// input_init, not while the table of cases is being built.
Input key(const char* name, bool down)
{
    return [=] { headless_set_key(input_key_code(name), down); };
}
// Positive values go right and down, so mouse(5, -3) is 5 right and 3 up.
Input mouse(std::int32_t dx, std::int32_t dy)
{
    return [=] { headless_move_mouse(dx, dy); };
}
// The first argument picks the button, true for the right one, and the second says whether it is
// held from now on.
Input button(bool right, bool down)
{
    return [=] { headless_set_button(right, down); };
}
// Among the bits, $01 is up, $08 is right and $80 is fire, so fire alone is joystick(0x80).
Input joystick(std::uint8_t bits)
{
    return [=] {
        // The state is set before it is polled, so the scan that follows in the same step already
        // sees it.
        headless_set_joystick(bits);
        input_poll_joystick(); // as the frame end does
    };
}
// For changing a mode or the run state as part of a scan's input, after SetUp has set its own
// values.
Input set(std::int32_t& word, std::int32_t value)
{
    // The capture refers to the caller's object, not to the parameter, so it stays good after the
    // return. It needs a word that outlives the table, as the globals passed here do.
    return [&word, value] { word = value; };
}

// The queue's expected content when a case has first filled it with that many zero bytes: those
// come out ahead of what the scan sent.
Bytes waiting_then(int waiting, Bytes then)
{
    Bytes bytes(static_cast<std::size_t>(waiting), 0x00);
    bytes.insert(bytes.end(), then.begin(), then.end());
    return bytes;
}

// Each inner list of scans is what changes before one scan. An empty list still scans, which shows
// that a held key is not sent again, or that a change held back comes out now.
struct ScanCase {
    const char* behaviour;
    std::int32_t arrow_for_joystick;
    std::int32_t use_joystick;
    std::vector<std::vector<Input>> scans;
    // The bytes of the scans joined together, since the queue is drained once at the end.
    Bytes sent;
    // A negative x means neither coordinate is checked; the position is clamped at 0, so a real
    // one is never negative.
    std::int32_t x = -1, y = -1; // the absolute position after, when checked
};
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.behaviour; }
// Eight packets of 127 make 24 bytes and carry 1,016 of the 100,000 steps asked for. This has to
// stand before scan_cases, which copies it while the file's constants are being set up in order.
const Bytes eight_packets = [] {
    Bytes b;
    for (int i = 0; i < 8; ++i)
        b.insert(b.end(), {0xF8, 0x7F, 0x00});
    return b;
}();
// A break code is the make code plus $80: $1E, then $9E. A packet's header is $F8 plus 2 for the
// left button and 1 for the right. A delta is a signed byte, so 200 goes as 127 + 73 ($7F, $49)
// and -300 as -128 - 128 - 44 ($80, $80, $D4), with a small Y move wholly in the first packet.
// When B goes down and up and then A goes down, the first scan stops at B's second change; the
// next sends A ($1E) before B's release ($B0).
const ScanCase scan_cases[] = {
    {"a key press sends its make code once and its release the break code", 1, 0,
     {{key("A", true)}, {}, {key("A", false)}, {}}, {0x1E, 0x9E}},
    {"keys that change in one scan go in host code order", 1, 0,
     {{key("SPACE", true), key("RETURN", true), key("A", true)}}, {0x1C, 0x1E, 0x39}},
    {"a press and release between two scans sends the make code, then the break code at the next scan", 1, 0,
     {{key("A", true), key("A", false)}, {}, {}}, {0x1E, 0x9E}},
    {"a key pressed twice between two scans sends each press", 1, 0,
     {{key("A", true), key("A", false), key("A", true), key("A", false)}, {}, {}, {}, {}},
     {0x1E, 0x9E, 0x1E, 0x9E}},
    {"two keys tapped together between two scans: both made in one scan, both broken in the next", 1, 0,
     {{key("A", true), key("B", true), key("A", false), key("B", false)}, {}, {}}, {0x1E, 0x30, 0x9E, 0xB0}},
    {"a change behind a key's second change waits with it for the next scan, which goes in host code order", 1, 0,
     {{key("B", true), key("B", false), key("A", true)}, {}, {}}, {0x30, 0x1E, 0xB0}},
    {"a key held when the machine starts is pressed at the first scan", 1, 0,
     {{key("A", true), [] { input_acquire(); }}, {}}, {0x1E}},
    {"keys the ST lacks send nothing", 1, 0,
     {{key("F11", true), key("F12", true), key("NUMPADENTER", true), key("RMENU", true), key("DECIMAL", true)}},
     {}},
    {"with the cursor keys on the joystick, up is a joystick event and no key", 1, 0,
     {{key("UP", true)}, {key("UP", false)}}, {0xFF, 0x01, 0xFF, 0x00}},
    {"with the cursor keys on the joystick, left Control is fire and a key too", 1, 0,
     {{key("LCONTROL", true)}}, {0x1D, 0xFF, 0x80}},
    {"without it the cursor keys are the ST's", 0, 0,
     {{key("UP", true)}, {key("UP", false), key("RIGHT", true)}}, {0x48, 0xC8, 0x4D}},
    {"Home still sends cursor up while the cursor keys drive the joystick", 1, 0, {{key("HOME", true)}}, {0x48}},
    {"the host joystick's fire sends $FF $80; an unchanged joystick sends nothing", 1, 1,
     {{joystick(0x80)}, {}, {joystick(0x80)}, {joystick(0x00)}}, {0xFF, 0x80, 0xFF, 0x00}},
    {"the joystick's directions and the cursor keys add up", 1, 1,
     {{joystick(0x05)}, {key("RIGHT", true)}}, {0xFF, 0x05, 0xFF, 0x0D}},
    {"without bUseJoystick the host joystick is not there", 1, 0, {{joystick(0x80)}}, {}},
    {"in interrogation mode the joystick sends no events", 1, 1,
     {{set(g_ikbd.modes.joystick_interrogate, 1), joystick(0x01)}}, {}},
    {"a joystick turned off sends no events", 1, 1, {{set(g_ikbd.modes.joystick_enabled, 0), joystick(0x01)}}, {}},
    {"a mouse move is one relative packet with its signs", 1, 0, {{mouse(5, -3)}, {}}, {0xF8, 0x05, 0xFD}, 5, 0},
    {"a button change alone sends a packet with the buttons held", 1, 0,
     {{button(false, true)}, {}, {button(true, true)}, {button(false, false)}},
     {0xFA, 0x00, 0x00, 0xFB, 0x00, 0x00, 0xF9, 0x00, 0x00}},
    {"a move of +200 goes as two packets, both to the right", 1, 0, {{mouse(200, 0)}},
     {0xF8, 0x7F, 0x00, 0xF8, 0x49, 0x00}, 200, 0},
    {"a move of -300 goes as three packets, all to the left", 1, 0, {{mouse(-300, 10)}},
     {0xF8, 0x80, 0x0A, 0xF8, 0x80, 0x00, 0xF8, 0xD4, 0x00}},
    {"a move too large for the queue is cut after eight packets", 1, 0, {{mouse(100000, 0)}}, eight_packets},
    {"with the mouse off nothing is sent but the position follows, clamped", 1, 0,
     {{set(g_ikbd.modes.mouse_enabled, 0), mouse(50, 20)}, {mouse(-100, 500)}}, {}, 0, 199},
    {"in absolute mode nothing is sent and the position stops at the limits", 1, 0,
     {{set(g_ikbd.modes.mouse_absolute, 1), mouse(400, 30)}}, {}, 319, 30},
    {"with 1,023 bytes waiting a packet keeps only its header", 1, 0,
     {{[] {
           // Leaves one free place of the 1,024: the packet's header takes it and its two deltas
           // are dropped.
           for (int i = 0; i < 1023; ++i)
               ikbd_push_byte(0x00);
       },
       mouse(5, 5)}},
     waiting_then(1023, {0xF8})},
    {"nothing is scanned while the machine is stopped", 1, 1,
     {{set(g_run_state, run_gui), key("A", true), mouse(5, 5), joystick(0x80)}}, {}, 0, 0},
};

using Scan = IkbdCases<ScanCase>;
// Applies the case's settings, plays its scans one after another and compares everything they
// queued.
TEST_P(Scan, TurnsHostInputIntoKeyCodesJoystickEventsAndMousePackets)
{
    const ScanCase& c = GetParam();
    bArrowForJoystick = c.arrow_for_joystick;
    // SetUp has already handed over the settings with the cursor keys on the joystick, so the
    // case's own choice has to be handed over again.
    shell_hand_over_settings();
    bUseJoystick = c.use_joystick;
    // Comes after bArrowForJoystick is set, so that the cursor keys follow the case and not what
    // SetUp chose.
    input_apply_arrow_keys();
    // Changes in one list all happen before its single scan; that is how a tap between two scans
    // comes about.
    for (const std::vector<Input>& scan : c.scans) {
        for (const Input& change : scan)
            change();
        ikbd_scan_input();
    }
    EXPECT_EQ(drain(), c.sent);
    if (c.x >= 0) {
        EXPECT_EQ(g_ikbd.modes.mouse_x, c.x);
        EXPECT_EQ(g_ikbd.modes.mouse_y, c.y);
    }
}
INSTANTIATE_TEST_SUITE_P(Ikbd, Scan, ::testing::ValuesIn(scan_cases), BehaviourName{});

// The clock report as the host's local clock spells it: the digits of
// "%y%m%d%H%M%S" read as hex give the BCD bytes.
Bytes clock_report_at(std::time_t t)
{
    // Twelve digits and the closing zero need 13 characters.
    char digits[16];
    std::strftime(digits, sizeof digits, "%y%m%d%H%M%S", std::localtime(&t));
    Bytes report{0xFC};
    // Two digits at a time: the text "26" read in base 16 is $26, which is 26 in BCD.
    for (int i = 0; i < 12; i += 2)
        report.push_back(static_cast<std::uint8_t>(std::stoi(std::string(digits + i, 2), nullptr, 16)));
    return report;
}

// Replaces SetUp's fixed time by the host's and reads it back with $1C, as a program would.
TEST_F(IkbdTest, AtPowerOnTheClockTakesTheHostsLocalTime)
{
    // The host's second may turn between setting the clock and comparing, so the time is taken on
    // both sides and a match with either will do.
    const std::time_t before = std::time(nullptr);
    ikbd_set_clock_from_host();
    send({0x1C});
    const Bytes report = drain();
    const std::time_t after = std::time(nullptr);
    EXPECT_TRUE(report == clock_report_at(before) || report == clock_report_at(after))
        << "the report matches the clock when it was set";
}

// Both times are the six BCD bytes from year to second, without the command byte $1B or the
// report's header $FC.
struct ClockCase {
    const char* behaviour;
    Bytes set;
    std::int64_t cycles;
    Bytes reported;
};
void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.behaviour; }
// Counting is in BCD, so the second after $09 is $10 and not $0A, and the year after $99 is $00.
// Year 24 gives February a 29th day, year 23 goes from the 28th to 1 March.
const ClockCase clock_cases[] = {
    {"a second less a cycle leaves the time", {0x26, 0x03, 0x27, 0x14, 0x05, 0x09}, g_cpu_clock_hz - 1,
     {0x26, 0x03, 0x27, 0x14, 0x05, 0x09}},
    {"a second of cycles is one second on", {0x26, 0x03, 0x27, 0x14, 0x05, 0x09}, g_cpu_clock_hz,
     {0x26, 0x03, 0x27, 0x14, 0x05, 0x10}},
    {"the last second of a year carries into the next", {0x99, 0x12, 0x31, 0x23, 0x59, 0x59}, g_cpu_clock_hz,
     {0x00, 0x01, 0x01, 0x00, 0x00, 0x00}},
    {"a leap year's February has 29 days", {0x24, 0x02, 0x28, 0x23, 0x59, 0x59}, g_cpu_clock_hz,
     {0x24, 0x02, 0x29, 0x00, 0x00, 0x00}},
    {"another year's has 28", {0x23, 0x02, 0x28, 0x23, 0x59, 0x59}, g_cpu_clock_hz,
     {0x23, 0x03, 0x01, 0x00, 0x00, 0x00}},
    {"April ends after its 30th", {0x26, 0x04, 0x30, 0x23, 0x59, 0x59}, g_cpu_clock_hz,
     {0x26, 0x05, 0x01, 0x00, 0x00, 0x00}},
    {"an hour of keyboard ticks is an hour on", {0x26, 0x03, 0x27, 0x14, 0x05, 0x09}, 3600 * g_cpu_clock_hz,
     {0x26, 0x03, 0x27, 0x15, 0x05, 0x09}},
};

using Clock = IkbdCases<ClockCase>;
// Sets the time, lets the cycles go by and asks for the time, with both commands going through the
// ACIA.
TEST_P(Clock, RunsOnFromTheTimeSetThroughTheAcia)
{
    const ClockCase& c = GetParam();
    Bytes command{0x1B};
    command.insert(command.end(), c.set.begin(), c.set.end());
    send(command);
    // The cycles come in slices with the rest in the last one, so their sum is exact: 25,000 would
    // go as 10,016, 10,016 and 4,968. The case one cycle short of a second depends on that, and on
    // the clock carrying its part second from call to call.
    for (std::int64_t left = c.cycles; left > 0; left -= 10016)
        ikbd_run_clock(static_cast<std::int32_t>(std::min<std::int64_t>(left, 10016)));
    send({0x1C});
    Bytes expected{0xFC};
    expected.insert(expected.end(), c.reported.begin(), c.reported.end());
    EXPECT_EQ(drain(), expected);
}
INSTANTIATE_TEST_SUITE_P(Ikbd, Clock, ::testing::ValuesIn(clock_cases), BehaviourName{});

// The first pair goes into the modes before the save, the second is what the load must give back.
struct ChunkCase {
    const char* behaviour;
    std::int32_t stored_max_x, stored_max_y;
    std::int32_t max_x, max_y;
};
void PrintTo(const ChunkCase& c, std::ostream* os) { *os << c.behaviour; }
// A limit keeps its low 16 bits: $12345 becomes $2345, and -1, with all its bits set, becomes
// $FFFF.
const ChunkCase chunk_cases[] = {
    {"the saved modes come back", 639, 399, 639, 399},
    {"stored limits beyond 16 bits are cut to 0..65535", 0x12345, -1, 0x2345, 0xFFFF},
};

using Chunk = IkbdCases<ChunkCase>;
// Saves a known state, checks the bytes, disturbs the machine and loads the state back.
TEST_P(Chunk, KeepsTheModesAndItsLoadEmptiesTheQueue)
{
    const ChunkCase& c = GetParam();
    // The 17 words get 100 to 116 in the order the chunk stores them, so two words swapped on the
    // way out or back would show.
    std::int32_t value = 100;
    for (std::int32_t* w : {&g_ikbd.modes.mouse_absolute, &g_ikbd.modes.y_origin_top, &g_ikbd.modes.mouse_enabled,
                            &g_ikbd.modes.button_action, &g_ikbd.modes.max_y, &g_ikbd.modes.max_x, &g_ikbd.modes.keycode_dy,
                            &g_ikbd.modes.keycode_dx, &g_ikbd.modes.threshold_y, &g_ikbd.modes.threshold_x, &g_ikbd.modes.scale_y,
                            &g_ikbd.modes.scale_x, &g_ikbd.modes.mouse_y, &g_ikbd.modes.mouse_x, &g_ikbd.modes.joystick_interrogate,
                            &g_ikbd.modes.joystick_enabled, &g_ikbd.modes.output_paused})
        *w = value++;
    // These replace the 105 and 104 just given, so that the case's limits are the ones stored.
    g_ikbd.modes.max_x = c.stored_max_x;
    g_ikbd.modes.max_y = c.stored_max_y;
    // Far less than a second: the time stays at 14:05:09 and clock_cycles alone moves on, to
    // 10,000, stored as 10 27 00 00.
    ikbd_run_clock(10000);
    std::vector<std::uint8_t> payload;
    SnapshotFile out;
    out.out = &payload;
    ASSERT_TRUE(ikbd_save_chunk(out));
    // Four bytes of version, 17 mode words of four, six clock fields of four and the four of the
    // cycle count: 4 + 68 + 24 + 4.
    ASSERT_EQ(payload.size(), 100u);
    EXPECT_EQ(Bytes(payload.begin(), payload.begin() + 12), (Bytes{2, 0, 0, 0, 100, 0, 0, 0, 101, 0, 0, 0}))
        << "the version, then the mode words as little-endian ints in their order";
    // The clock starts at 72, just behind the version and the 17 words.
    EXPECT_EQ(Bytes(payload.begin() + 72, payload.end()),
              (Bytes{0x26, 0, 0, 0, 0x03, 0, 0, 0, 0x27, 0, 0, 0, 0x14, 0, 0, 0, 0x05, 0, 0, 0, 0x09, 0, 0, 0,
                     0x10, 0x27, 0, 0}))
        << "then the clock's six BCD bytes and the cycles of its second gone by";

    ikbd_reset();
    // The closing $1C leaves a report waiting, so the load has something to throw away.
    send({0x1B, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x1C});
    SnapshotFile in;
    in.data = payload.data();
    in.end = payload.size();
    ASSERT_TRUE(ikbd_load_chunk(in));
    // Bytes left over would mean that the load and the save disagree on the layout.
    EXPECT_EQ(in.pos, in.end) << "the reader takes the whole payload";
    EXPECT_FALSE(ikbd_has_byte());
    // The load puts both ends of the ring back to its start, besides leaving it empty.
    EXPECT_EQ(g_ikbd.queue_read, 0);
    EXPECT_EQ(g_ikbd.queue_write, 0);
    EXPECT_EQ(g_ikbd.modes.mouse_absolute, 100);
    // Checked before the next send, because any byte sent to the keyboard processor resumes the
    // output and sets this to 0.
    EXPECT_EQ(g_ikbd.modes.output_paused, 116);
    EXPECT_EQ(g_ikbd.modes.mouse_x, 113);
    EXPECT_EQ(g_ikbd.modes.max_x, c.max_x);
    EXPECT_EQ(g_ikbd.modes.max_y, c.max_y);
    send({0x1C});
    EXPECT_EQ(drain(), (Bytes{0xFC, 0x26, 0x03, 0x27, 0x14, 0x05, 0x09}));
    // The part of the second already gone comes back too, so the next second ends when it would
    // have without the save.
    EXPECT_EQ(g_ikbd.clock_cycles, 10000);
}
INSTANTIATE_TEST_SUITE_P(Ikbd, Chunk, ::testing::ValuesIn(chunk_cases), BehaviourName{});

// A chunk of version 1, which has no clock: the modes come back and the
// clock runs on as it was.
TEST_F(IkbdTest, AChunkWithoutTheClockLeavesTheClockRunning)
{
    // The version and the 17 mode words, 4 + 68 bytes, with nothing behind them.
    Bytes payload(72, 0);
    // The low byte of the version, which is stored little-endian.
    payload[0] = 1;
    // Word 0 is the version, followed by mouse_absolute, y_origin_top and mouse_enabled, so this
    // is the low byte of the third mode.
    payload[4 * 3] = 1; // the mouse on
    SnapshotFile in;
    in.data = payload.data();
    in.end = payload.size();
    ASSERT_TRUE(ikbd_load_chunk(in));
    EXPECT_EQ(in.pos, in.end);
    EXPECT_EQ(g_ikbd.modes.mouse_enabled, 1);
    send({0x1C});
    // Still the time SetUp gave the clock.
    EXPECT_EQ(drain(), (Bytes{0xFC, 0x26, 0x03, 0x27, 0x14, 0x05, 0x09}));
}

} // namespace
