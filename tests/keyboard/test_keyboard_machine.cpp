// The keyboard, mouse and joystick as a user drives them: korvo_headless
// runs with an input script, first on a test ROM that keeps every byte the
// keyboard ACIA's interrupt brings, then on EmuTOS, whose keyboard buffer
// and mouse pointer must follow the script.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "m68k/acia_collect.h"
#include "tests/machine/headless_run.h"
#include "tests/keyboard/behaviour_name.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Each run of the runner in the test's own folder, with the RAM it leaves.
class KeyboardMachine : public HeadlessRun {
protected:
    std::string file(const std::string& name, const std::string& text) const { return write(name, text); }

    struct Run {
        int status;
        std::string errors;
        Bytes ram; // in the 68000's byte order; empty when none was written
    };

    // A floppy made with mtools whose AUTO folder holds the program, as
    // "--disk-a '...'".
    std::string auto_floppy(const std::string& program, const char* prg) const
    {
        const std::string disk = path(program + ".st");
        for (const std::string& c : {"mformat -C -i '" + disk + "' -f 720 ::", "mmd -i '" + disk + "' ::AUTO",
                                     "mcopy -i '" + disk + "' '" + prg + "' ::AUTO/" + program + ".PRG"})
            if (std::system(c.c_str()) != 0)
                ADD_FAILURE() << c;
        return " --disk-a '" + disk + "'";
    }

    // korvo_headless with these arguments; the RAM after the last frame.
    Run run(const std::string& arguments) const
    {
        std::filesystem::remove(folder_ / "ram.bin");
        const Result r = HeadlessRun::run(arguments + " --ram-out ram.bin");
        const std::string bytes = read("ram.bin");
        return {r.status, r.err, Bytes(bytes.begin(), bytes.end())};
    }
};


TEST_F(KeyboardMachine, ScriptedInputArrivesAtTheAciaInterruptAsTheKeyboardProcessorSendsIt)
{
    const std::string rom = file("collect.img", std::string(reinterpret_cast<const char*>(k_m68k_acia_collect),
                                                            k_m68k_acia_collect_size));
    const std::string script = file("input.txt",
                                    "2 key down A\n"
                                    "3 key up A\n"
                                    "4 key down LSHIFT\n"
                                    "4 key down SPACE\n"
                                    "5 key up SPACE\n"
                                    "5 key up LSHIFT\n"
                                    "6 key down RCONTROL\n"
                                    "7 key up RCONTROL\n"
                                    "8 mouse 5 -3\n"
                                    "9 mouse 200 -150\n"
                                    "10 button left down\n"
                                    "11 button left up\n"
                                    "12 button right down\n"
                                    "13 mouse -1 1\n"
                                    "14 button right up\n"
                                    "15 joystick up fire\n"
                                    "16 joystick none\n"
                                    "18 key down B\n"
                                    "18 key up B\n"
                                    "20 key down C\n"
                                    "20 key down D\n"
                                    "20 key up C\n"
                                    "20 key up D\n");
    const Run r = run("--rom '" + rom + "' --frames 30 --input '" + script + "'");
    ASSERT_EQ(r.status, 0) << r.errors;
    ASSERT_FALSE(r.ram.empty());
    const std::uint32_t end = long_at(r.ram, 0xF000);
    ASSERT_GE(end, 0x10000u);
    ASSERT_LE(end, 0x10100u);
    const Bytes received(r.ram.begin() + 0x10000, r.ram.begin() + end);
    const Bytes expected = {
        0xF0,                   // the answer to the reset command
        0x1E, 0x9E,             // A pressed and released
        0x2A, 0x39, 0xAA, 0xB9, // Shift and space down in one scan, up in the next: host code order
        0x1D, 0x9D,             // right Control is the ST's Control
        0xF8, 0x05, 0xFD,       // right 5, up 3
        0xF8, 0x7F, 0x80,       // right 200, up 150: two packets, both the same way
        0xF8, 0x49, 0xEA,
        0xFA, 0x00, 0x00,       // the left button down, then up
        0xF8, 0x00, 0x00,
        0xF9, 0x00, 0x00,       // the right button down, a move while it is held, up
        0xF9, 0xFF, 0x01,
        0xF8, 0x00, 0x00,
        0xFF, 0x81,             // joystick 1 up with fire, a frame after the host's
        0xFF, 0x00,
        0x30, 0xB0,             // B pressed and released within one frame
        0x20, 0x2E, 0xA0, 0xAE, // C and D tapped together within one frame: host code order
    };
    EXPECT_EQ(received, expected);
}

struct BadScriptCase {
    const char* behaviour;
    const char* script; // null: no such file
    const char* message;
};
void PrintTo(const BadScriptCase& c, std::ostream* os) { *os << c.behaviour; }
const BadScriptCase bad_script_cases[] = {
    {"a malformed line stops the run before it starts", "0 key down A\n# fine\n4 key sideways A\n",
     "input script line 3: "},
    {"a script that does not exist stops the run before it starts", nullptr, "missing.txt: no such file"},
};

class BadScript : public KeyboardMachine, public ::testing::WithParamInterface<BadScriptCase> {};
TEST_P(BadScript, EndsTheRunnerWithStatus2AndSaysWhy)
{
    const BadScriptCase& c = GetParam();
    const std::string rom = file("collect.img", std::string(reinterpret_cast<const char*>(k_m68k_acia_collect),
                                                            k_m68k_acia_collect_size));
    const std::string script = c.script ? file("input.txt", c.script) : path("missing.txt");
    const Run r = run("--rom '" + rom + "' --frames 30 --input '" + script + "'");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
    EXPECT_TRUE(r.ram.empty()) << "no frame ran";
}
INSTANTIATE_TEST_SUITE_P(Headless, BadScript, ::testing::ValuesIn(bad_script_cases), BehaviourName{});

// What TOS keeps, found in its RAM by the documented layouts.
//
// Iorec (what XBIOS 14 returns): the buffer's address (long), its size,
// head, tail, low and high water marks (words). TOS's keyboard buffer has
// 256 bytes with the marks at a quarter and three quarters, and the MIDI
// buffer's Iorec (128 bytes) follows it.
std::uint32_t keyboard_iorec(const Bytes& ram)
{
    std::vector<std::uint32_t> found;
    for (std::uint32_t a = 0x400; a + 28 <= 0x20000; a += 2) {
        const auto is_iorec = [&](std::uint32_t at, std::uint32_t size) {
            const std::uint32_t buffer = long_at(ram, at);
            return buffer >= 0x400 && buffer + size <= ram.size() && word_at(ram, at + 4) == size &&
                   word_at(ram, at + 6) < size && word_at(ram, at + 8) < size && word_at(ram, at + 10) == size / 4 &&
                   word_at(ram, at + 12) == size * 3 / 4;
        };
        if (is_iorec(a, 256) && is_iorec(a + 14, 128))
            found.push_back(a);
    }
    EXPECT_EQ(found.size(), 1u) << "one keyboard Iorec";
    return found.empty() ? 0 : found.front();
}

// The line-A variables (their base is what the line-A init gives): at the
// base the number of planes and the bytes per line, below it the bytes per
// line again (-2), the vertical (-4) and horizontal (-12) resolution; the
// mouse pointer GCURX and GCURY at -602 and -600.
std::uint32_t line_a_base(const Bytes& ram)
{
    std::vector<std::uint32_t> found;
    for (std::uint32_t a = 0x400; a + 4 <= 0x20000; a += 2) {
        const std::uint32_t planes = word_at(ram, a), line = word_at(ram, a + 2);
        const std::uint32_t width = word_at(ram, a - 12), height = word_at(ram, a - 4);
        if ((planes == 1 || planes == 2 || planes == 4) && line == word_at(ram, a - 2) && line == width * planes / 8 &&
            (height == 200 || height == 400) && (width == 320 || width == 640))
            found.push_back(a);
    }
    EXPECT_EQ(found.size(), 1u) << "one block of line-A variables";
    return found.empty() ? 0 : found.front();
}

struct TosState {
    std::vector<std::uint32_t> typed; // scan code << 16 | character, from the buffer's start to its tail
    std::int32_t x, y;                // GCURX, GCURY
};

TosState tos_state(const Bytes& ram)
{
    TosState s{};
    const std::uint32_t iorec = keyboard_iorec(ram);
    const std::uint32_t base = line_a_base(ram);
    if (!iorec || !base)
        return s;
    const std::uint32_t buffer = long_at(ram, iorec), tail = word_at(ram, iorec + 8);
    // TOS steps the tail before it stores an entry: the first lies at 4.
    for (std::uint32_t at = 4; at <= tail && tail != 0; at += 4)
        s.typed.push_back(long_at(ram, buffer + at) & 0x00FFFFFF);
    s.x = static_cast<std::int16_t>(word_at(ram, base - 602));
    s.y = static_cast<std::int16_t>(word_at(ram, base - 600));
    return s;
}

// The desktop is up long before this frame; the script plays after it.
constexpr int desktop_frame = 1200;
constexpr int frames = 1400;

struct TosCase {
    const char* behaviour;
    const char* script; // frames counted from desktop_frame
    std::vector<std::uint32_t> typed;
    std::int32_t dx, dy; // the pointer's move from where it starts
};
void PrintTo(const TosCase& c, std::ostream* os) { *os << c.behaviour; }
const TosCase tos_cases[] = {
    {"typed keys reach the keyboard buffer as scan codes and characters",
     "0 key down LSHIFT\n1 key down K\n3 key up K\n4 key up LSHIFT\n"
     "6 key down O\n8 key up O\n10 key down 1\n12 key up 1\n14 key down SPACE\n16 key up SPACE\n",
     {0x25004B, 0x18006F, 0x020031, 0x390020}, 0, 0},
    {"a move right and down takes the pointer as far that way", "0 mouse 150 60\n", {}, 150, 60},
    {"a move left and up takes the pointer as far that way", "0 mouse -100 -40\n20 mouse -30 -40\n", {}, -130, -80},
};

class Tos : public KeyboardMachine, public ::testing::WithParamInterface<TosCase> {
protected:
    void SetUp() override
    {
        KeyboardMachine::SetUp();
        if (!fs::exists(KORVO_ETOS_ROM))
            GTEST_SKIP() << "no EmuTOS image at " << KORVO_ETOS_ROM;
    }

    // The script with its frames moved after the desktop's.
    static std::string after_desktop(const char* script)
    {
        std::istringstream lines(script);
        std::string out, line;
        while (std::getline(lines, line)) {
            const std::size_t space = line.find(' ');
            out += std::to_string(desktop_frame + std::stoi(line.substr(0, space))) + line.substr(space) + "\n";
        }
        return out;
    }
};

TEST_P(Tos, FollowsTheScriptedKeyboardAndMouse)
{
    const TosCase& c = GetParam();
    const std::string args = std::string("--rom '") + KORVO_ETOS_ROM + "' --frames " + std::to_string(frames);
    const Run quiet = run(args);
    ASSERT_EQ(quiet.status, 0) << quiet.errors;
    const TosState before = tos_state(quiet.ram);
    EXPECT_TRUE(before.typed.empty()) << "nothing typed, nothing in the buffer";

    const std::string script = file("input.txt", after_desktop(c.script));
    const Run scripted = run(args + " --input '" + script + "'");
    ASSERT_EQ(scripted.status, 0) << scripted.errors;
    const TosState after = tos_state(scripted.ram);
    EXPECT_EQ(after.typed, c.typed);
    EXPECT_EQ(after.x - before.x, c.dx);
    EXPECT_EQ(after.y - before.y, c.dy);
}
INSTANTIATE_TEST_SUITE_P(EmuTos, Tos, ::testing::ValuesIn(tos_cases), BehaviourName{});

} // namespace

namespace {

// A program on a floppy reads the keys typed at the machine through GEMDOS.
TEST_F(KeyboardMachine, AProgramOnAFloppyReadsTheTypedKeysThroughCconin)
{
    KORVO_NEEDS_ETOS();
    const std::string disk = auto_floppy("CONIN", KORVO_CONIN_PRG);
    std::string script;
    int frame = 500;
    for (const char* key : {"K", "O", "R", "V", "O"}) {
        script += std::to_string(frame) + " key down " + key + "\n";
        script += std::to_string(frame + 4) + " key up " + key + "\n";
        frame += 12;
    }
    const Run r = run(etos() + disk + " --frames 1200 --input '" + file("keys.txt", script) + "'");
    ASSERT_EQ(r.status, 0) << r.errors;
    ASSERT_FALSE(r.ram.empty());
    EXPECT_EQ(long_at(r.ram, 0x3F8), 5u) << "five characters read";
    EXPECT_EQ(std::string(r.ram.begin() + 0x3F0, r.ram.begin() + 0x3F5), "korvo");
}

// With nothing plugged into the MIDI port, its ACIA takes every byte sent
// at once and never has one to give.
TEST_F(KeyboardMachine, AProgramSendsToTheEmptyMidiPortAndFindsNothingWaiting)
{
    KORVO_NEEDS_ETOS();
    const Run r = run(etos() + auto_floppy("MIDI", KORVO_MIDI_PRG) + " --frames 1000");
    ASSERT_EQ(r.status, 0) << r.errors;
    ASSERT_FALSE(r.ram.empty());
    EXPECT_EQ(long_at(r.ram, 0x3F4), 100u) << "Bconout(3, 'A') returned a hundred times";
    EXPECT_EQ(long_at(r.ram, 0x3F0), 0u) << "Bconstat(3): no byte waits";
}

// The host's local date as the six BCD bytes' first three, and as mtools
// lists a file's date.
struct HostDate {
    std::uint8_t bcd[3];
    std::string listed;
};

HostDate host_date_now()
{
    const std::time_t now = std::time(nullptr);
    const std::tm t = *std::localtime(&now);
    auto bcd = [](int v) { return static_cast<std::uint8_t>((v / 10 % 10) << 4 | v % 10); };
    char listed[16];
    std::snprintf(listed, sizeof listed, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return {{bcd(t.tm_year % 100), bcd(t.tm_mon + 1), bcd(t.tm_mday)}, listed};
}

// The keyboard processor's clock runs from the host's local time: TOS
// dates the files it writes by it, a program reads it through the ACIA,
// and a time set through the ACIA runs on over midnight into a new year.
TEST_F(KeyboardMachine, TheClockStartsAtTheHostsDateAndRunsOnFromATimeSetThroughTheAcia)
{
    KORVO_NEEDS_ETOS();
    const HostDate before = host_date_now();
    const std::string disk = auto_floppy("CLOCK", KORVO_CLOCK_PRG);
    const Run r = run(etos() + disk + " --frames 1400");
    const HostDate after = host_date_now();
    ASSERT_EQ(r.status, 0) << r.errors;
    ASSERT_FALSE(r.ram.empty());
    ASSERT_EQ(word_at(r.ram, 0x3FC), 0x4B4Bu) << "both answers came and the file was written";
    EXPECT_EQ(word_at(r.ram, 0x3FE), 0u) << "Fclose";

    const Bytes date(r.ram.begin() + 0x3F0, r.ram.begin() + 0x3F3);
    EXPECT_TRUE(date == Bytes(before.bcd, before.bcd + 3) || date == Bytes(after.bcd, after.bcd + 3))
        << "the clock's date is the host's";
    const Bytes ran_on(r.ram.begin() + 0x3F6, r.ram.begin() + 0x3FC);
    EXPECT_EQ(ran_on, (Bytes{0x00, 0x01, 0x01, 0x00, 0x00, 0x01})) << "3.5 s after 1999-12-31 23:59:58";

    const std::string image = path("CLOCK.st");
    const std::string listing = "mdir -i '" + image + "' ::CLOCK.TXT >" + path("listing.txt");
    ASSERT_EQ(std::system(listing.c_str()), 0) << listing;
    const std::string listed = read("listing.txt");
    EXPECT_TRUE(listed.find(before.listed) != std::string::npos || listed.find(after.listed) != std::string::npos)
        << listed;
}

} // namespace
