// The shell around the running machine: the crash log and the reboot after
// a crash, the stop of a crash loop, the run states with their hot keys,
// the debug run's stops, the command line, and a TOS image refused at
// start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "debugger/run_control.h"
#include "floppy/disk.h"
#include "host/host.h"
#include "host/input.h"
#include "m68k/census.h"
#include "m68k/crash.h"
#include "machine/machine.h"
#include "sound/mixer.h"
#include "tests/app/own_folder.h"
#include "tests/machine/rom_run.h"

namespace {

// A file that cannot be opened gives an empty string, which the callers' checks then report. It is
// opened in text mode, so line ends compare as a plain newline on Windows too.
std::string read_file(const char* path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(Crash, APcOutsideEveryFetchRegionLeavesTheCrashLogAndTheMachineBootsAgain)
{
    // An old log has to go first, or it could pass for the one this run should write.
    std::remove("crashLog.txt");
    RomRun run(std::span(k_m68k_crash, k_m68k_crash_size));
    // The crash counter is shared by the whole test program, so only its increase is checked.
    const std::int32_t crashes = g_crash_count;
    run.frames(3);
    EXPECT_EQ(g_crash_count, crashes + 1);
    EXPECT_EQ(RomRun::long_at(0x2000), 0xC0FFEE00u) << "the second boot ran";
    EXPECT_EQ(g_run_state, run_running) << "the run goes on";

    const std::string log = read_file("crashLog.txt");
    // Everything but the odometer, which says where in the frame it happened.
    const std::string odometer = "Odometer: $000";
    const std::size_t at = log.find(odometer);
    // This has to end the test, because substr with npos as its start would throw.
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.substr(0, at), "PC: $00500000  SR: $2708\n"
                                 "D0: $d0000000  A0: $a0000000\n"
                                 "D1: $d1111111  A1: $a1111111\n"
                                 "D2: $d2222222  A2: $a2222222\n"
                                 "D3: $d3333333  A3: $a3333333\n"
                                 "D4: $d4444444  A4: $a4444444\n"
                                 "D5: $d5555555  A5: $a5555555\n"
                                 "D6: $d6666666  A6: $a6666666\n"
                                 "D7: $d7777777  A7: $00008000\n"
                                 "ASP: $5a5a0000\n");
    // The odometer has eight digits. The search text includes the first three, which are 0 because
    // a frame is shorter than $100000 cycles, and the 5 skips the rest.
    EXPECT_EQ(log.substr(at + odometer.size() + 5), "\n$466 = $466c0de5\n") << "after " << log.substr(at, 22);
}

// The keys as the keyboard processor's input scan leaves them.
void keys(std::initializer_list<int> down)
{
    // Every key is released first, so the list is the complete state of the keyboard and a key
    // from an earlier call cannot stay down.
    for (int code = 0; code < 256; ++code)
        headless_set_key(code, false);
    for (int code : down)
        headless_set_key(code, true);
    // The new state reaches the hot keys only through a poll, so without this call the next pass
    // would still act on the old keys.
    input_poll_keyboard();
}

void pass(int n = 1)
{
    for (int i = 0; i < n; ++i)
        shell_main_loop_pass();
}

TEST(RunStates, TheHotKeysResetTheMachineAndOpenTheGui)
{
    RomRun run(std::span(k_m68k_census, k_m68k_census_size));
    run.frames(2);
    EXPECT_TRUE(g_headless_audio_playing);
    EXPECT_EQ(g_input_acquired, 1);

    // Bytes are swapped within each word of RAM, so index 0x3000 is the byte the 68000 sees at
    // $3001, which is the address read back below.
    g_ram_base[0x3000] = 0x77;
    keys({key_f11});
    pass();
    EXPECT_EQ(g_run_state, run_reset_held) << "F11: a reset, then the machine waits for the key";
    EXPECT_EQ(RomRun::byte(0x3001), 0x77) << "without Shift the reset is warm";
    // Taken after the reset, so the comparisons below do not depend on what the reset itself does
    // to the counter.
    const std::int32_t frame = g_sched.frame_counter;
    pass(5);
    EXPECT_EQ(g_run_state, run_reset_held);
    EXPECT_EQ(g_sched.frame_counter, frame) << "the machine stays frozen while F11 is held";
    keys({});
    // The pass that sees the key released only switches the state back; the frame runs in the pass
    // after it, hence the count of one frame after two passes.
    pass();
    EXPECT_EQ(g_run_state, run_running);
    pass();
    EXPECT_EQ(g_sched.frame_counter, frame + 1);

    keys({key_right_shift, key_f11});
    pass();
    EXPECT_EQ(RomRun::byte(0x3001), 0x00) << "Shift+F11 clears RAM";
    keys({});
    pass();

    keys({key_f11, key_f12});
    pass();
    EXPECT_EQ(g_run_state, run_reset_held) << "F11 wins over F12";
    keys({});
    // One pass leaves the held state and the second runs a frame, so the F12 test below starts
    // from a running machine.
    pass(2);

    // A page other than the disk browser, the one put back at the end, so that the check on the
    // opened page proves this setting was used.
    g_page_to_open = page_options;
    keys({key_f12});
    pass();
    EXPECT_EQ(g_run_state, run_gui);
    EXPECT_FALSE(g_headless_audio_playing) << "leaving the machine stops the sound";
    EXPECT_EQ(g_input_acquired, 0);
    // The F12 pass only enters the state; the page is opened by the next one, and the passes after
    // that must not open it again.
    pass();
    EXPECT_EQ(g_headless_page, page_options) << "the GUI opens its page on entering the state";
    const std::int32_t shown = g_headless_pages_shown;
    pass(3);
    EXPECT_EQ(g_headless_pages_shown, shown) << "once";
    g_page_to_open = page_disk_browser;
}

// A busy host can hand over a hot key's press and release together; the
// keyboard processor's scans, several a frame, then apply them at two polls
// of one frame, and the look at the hot keys between two frames finds the
// key up again. The tap counts all the same.
TEST(RunStates, AHotKeyTappedWithinOneFrameActs)
{
    const struct {
        const char* name;
        int key;
        std::int32_t state;
    } cases[] = {{"F11 resets", key_f11, run_reset_held}, {"F12 opens the GUI", key_f12, run_gui}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RomRun run(std::span(k_m68k_census, k_m68k_census_size));
        run.frames(2);
        keys({});
        // Unlike in keys(), no poll comes between the press and the release, so both are still
        // waiting when the passes below run the machine.
        headless_set_key(c.key, true);
        headless_set_key(c.key, false);
        pass(2);
        EXPECT_EQ(g_run_state, c.state);
        // The state can therefore have changed only because the press was remembered, not because
        // the key was still seen as down.
        EXPECT_FALSE(input_key_down(c.key)) << "the key itself is up again";
    }
}

class DebugRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        run_.frames(2);
        // The frames above must run first: only then is the program in its idle loop, and the PC
        // read here an address that the debug run is sure to meet.
        idle_pc_ = g_cpu_context.pc; // the census idles stopped in its STOP loop
        g_breakpoint_count = 0;
        // Neither value can match: an address has 24 bits, and -1 marks the cycle target as off.
        // Together with the empty breakpoint count and the cleared flags, this leaves a case only
        // the stop it sets itself.
        g_run_to_address = 0xFFFFFFFF;
        g_cycle_target = -1;
        std::fill(std::begin(g_irq_break_flags), std::end(g_irq_break_flags), 0);
        keys({});
    }
    void TearDown() override
    {
        // These are globals, so a stop left behind could end a later test's debug run.
        g_breakpoint_count = 0;
        g_run_to_address = 0xFFFFFFFF;
        g_cycle_target = -1;
        std::fill(std::begin(g_irq_break_flags), std::end(g_irq_break_flags), 0);
    }

    // Passes of the debug run until it stops, at most a frame's worth.
    static bool runs_until_stopped()
    {
        // Entering the state anew on each call lets a case run, change its stops and run again.
        shell_set_run_state(run_debug);
        for (int i = 0; i < 50000 && g_run_state == run_debug; ++i)
            pass();
        // A stop puts the shell in the GUI, so false means that the passes ran out with the debug
        // run still going.
        return g_run_state == run_gui;
    }

    RomRun run_{std::span(k_m68k_census, k_m68k_census_size)};
    std::uint32_t idle_pc_ = 0;
};

TEST_F(DebugRun, StopsAtABreakpointAndComparesOnlyTheCountedOnes)
{
    g_breakpoints[0] = 0x123456;
    g_breakpoints[1] = idle_pc_;
    // Both addresses are stored but only the first counts, and the program does not reach that
    // one. The idle loop passes the second all the time, so the run would stop if it were
    // compared.
    g_breakpoint_count = 1;
    EXPECT_FALSE(runs_until_stopped()) << "a breakpoint beyond the count is not compared";
    g_breakpoint_count = 2;
    EXPECT_TRUE(runs_until_stopped());
    // Compared as 24 bits, the width of the 68000's address bus.
    EXPECT_EQ(g_cpu_context.pc & 0xFFFFFF, idle_pc_);
    EXPECT_FALSE(g_headless_audio_playing);
}

TEST_F(DebugRun, StopsAtTheRunToAddress)
{
    g_run_to_address = idle_pc_;
    EXPECT_TRUE(runs_until_stopped());
    EXPECT_EQ(g_cpu_context.pc, idle_pc_);
}

TEST_F(DebugRun, StopsOnceTheCycleTargetIsReachedAndClearsIt)
{
    g_cycle_target = 0;
    EXPECT_FALSE(runs_until_stopped()) << "a target of 0 never stops the run";
    shell_set_run_state(run_gui);
    // The frame brings the odometer back to the start of a new one, so a target 4,000 cycles ahead
    // is reached well before the frame ends and the odometer goes back again.
    run_.frames(1);
    g_cycle_target = g_cpu_context.odometer + 4000;
    // The stop sets the global to -1, so the value has to be kept for the comparisons after it.
    const std::int32_t target = g_cycle_target;
    EXPECT_TRUE(runs_until_stopped());
    EXPECT_EQ(g_cycle_target, -1);
    EXPECT_GE(g_cpu_context.odometer, target);
    // The target can fall in the middle of an instruction, so the run may end a little past it;
    // 200 cycles is the most this test accepts.
    EXPECT_LT(g_cpu_context.odometer, target + 200);
}

TEST_F(DebugRun, StopsWhenAnInterruptOfAFlaggedEventIsQueued)
{
    // The flags are indexed by the scheduler's event numbers, the same numbers last_event holds.
    g_irq_break_flags[event_vbl] = 1;
    EXPECT_TRUE(runs_until_stopped());
    EXPECT_EQ(g_sched.last_event, event_vbl);
    EXPECT_NE(g_cpu_context.pc, idle_pc_) << "the interrupt was taken: the CPU is in the VBL handler";
}

TEST_F(DebugRun, F12StopsItAndF11ResetsAndWaitsForTheKey)
{
    shell_set_run_state(run_debug);
    pass(10);
    keys({key_f12});
    pass();
    EXPECT_EQ(g_run_state, run_gui);

    // F12 has to be up before the debug run starts again, or the next pass would stop it at once.
    keys({});
    shell_set_run_state(run_debug);
    pass();
    keys({key_f11});
    pass();
    // The debug run has a held state of its own, so that releasing F11 leads back to the debug run
    // and not to the normal one.
    EXPECT_EQ(g_run_state, run_debug_reset_held);
    EXPECT_FALSE(g_headless_audio_playing);
    pass(3);
    EXPECT_EQ(g_run_state, run_debug_reset_held);
    keys({});
    pass();
    EXPECT_EQ(g_run_state, run_debug);
    EXPECT_TRUE(g_headless_audio_playing);
}

TEST(CommandLine, OnlyTheWholeTokenDebugOffersTheDebugger)
{
    struct Case {
        const char* line;
        bool debug;
    };
    // Only spaces separate tokens and the case must match, so a tab beside the word makes it part
    // of a longer token, as in the two rows with a tab.
    const Case cases[] = {
        {"-debug", true},      {"a -debug b", true},  {"  -debug  ", true}, {"", false},
        {"-debugx", false},    {"x-debug", false},    {"-DEBUG", false},    {"a\t-debug", false},
        {"-debug\tb", false},  {"-deb ug", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Cleared for every row, so that a 1 left by the row before cannot pass for this row's
        // result.
        g_debug_mode = 0;
        shell_parse_command_line(c.line);
        EXPECT_EQ(g_debug_mode != 0, c.debug);
    }
    g_debug_mode = 0;
}

} // namespace

namespace {

// With both options off, a test neither starts from a snapshot of an earlier run nor leaves
// settings or a snapshot behind.
ShellSession quiet_session()
{
    ShellSession session;
    session.keep_default_snapshot = false;
    session.save_settings = false;
    return session;
}

TEST(Startup, ASecondCopySaysSoAndEndsWith0)
{
    headless_reset();
    g_headless_other_instance = true;
    // A value the start-up would not give by itself, so the 0 below must have been written by it.
    int exit_code = -5;
    EXPECT_FALSE(shell_startup("", quiet_session(), &exit_code));
    EXPECT_EQ(exit_code, 0);
    // Stops the test if the count is wrong, since the lines after it index the first message.
    ASSERT_EQ(g_headless_messages.size(), 1u);
    EXPECT_EQ(g_headless_messages[0].text, "Korvo is already running!");
    EXPECT_EQ(g_headless_messages[0].caption, "Already Running...");
    headless_reset();
}

TEST(Startup, TheFullScreenQuestionsAnswerReplacesTheSetting)
{
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        headless_reset();
        g_headless_answer_yes = yes;
        ShellSession session = quiet_session();
        // Forces the question to be asked whatever the settings say. Trying both answers shows
        // that the setting follows the answer in each direction.
        session.override_settings = [] { bAskFullscreen = 1; };
        int exit_code = 0;
        ASSERT_TRUE(shell_startup("", session, &exit_code));
        ASSERT_EQ(g_headless_messages.size(), 1u);
        EXPECT_EQ(g_headless_messages[0].text, "Do you want to run Korvo in fullscreen ?");
        EXPECT_EQ(g_headless_messages[0].caption, "Korvo v1.40b");
        EXPECT_EQ(bFullscreen, yes ? 1 : 0);
        EXPECT_EQ(g_run_state, run_gui) << "no default snapshot: the GUI opens";
        // Each successful start-up needs its shutdown before the next turn starts the shell again.
        shell_shutdown();
    }
    bFullscreen = 0;
    headless_reset();
}

TEST(SoundScope, DrawsTheFramesOutputOverThePictureFromEightSamples)
{
    std::vector<std::uint16_t> surface(800 * 600, 0);
    // A constant level draws a level line, so the same rows can be checked at any column.
    for (int i = 0; i < 882; ++i)
        g_output_samples[i] = 0x4000; // a high byte of 64
    // 1600 is the length of a line in bytes, 800 pixels of two bytes. Seven samples are one too
    // few, so the surface must stay all 0.
    sched_draw_sound_scope(surface.data(), 1600, 7);
    EXPECT_EQ(std::count(surface.begin(), surface.end(), 0), 800 * 600) << "fewer than 8 samples draw nothing";
    sched_draw_sound_scope(surface.data(), 1600, 882);
    const auto at = [&](int line, int x) { return surface[line * 800 + x]; };
    for (int x : {0, 1, 400, 799}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(at(298, x), 0xFF00) << "the zero line";
        EXPECT_EQ(at(44 + 2 * (127 - 64), x), 0xFFFF) << "the samples, 2:1";
        EXPECT_EQ(at(44 + 2 * (127 - 64) + 1, x), 0);
    }
    // The sample buffer is a global, so it is silenced again for the tests that follow.
    std::fill(g_output_samples, g_output_samples + 882, std::int16_t{0});
}

} // namespace

namespace {

// The shell in a folder of its own, the current one while the test runs
// (where the start-up makes MemoryShot and the crash log goes).
class ShellFolder : public OwnFolder {
protected:
    static void write(const char* name, const std::vector<std::uint8_t>& bytes)
    {
        // Binary mode keeps a byte of 0x0A from being expanded on Windows. The stream is a
        // temporary, so the file is closed, and complete on disk, when the statement ends.
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    }

    // The start-up as korvo.exe runs it with this TOS image, the default
    // snapshot kept or not, and the image in drive A given.
    static bool start(const char* tos, bool keep_default_snapshot = true, const char* drive_a = "")
    {
        // The lambda below captures nothing and so cannot see the parameter; the static member
        // carries the path to it.
        s_drive_a = drive_a;
        ShellSession session;
        session.keep_default_snapshot = keep_default_snapshot;
        session.save_settings = false;
        session.tos_path = tos;
        session.override_settings = [] {
            // With the full screen question off, the only messages a test finds are those it is
            // about.
            bAskFullscreen = 0;
            std::snprintf(DriveA, sizeof DriveA, "%s", s_drive_a);
        };
        int exit_code = 0;
        return shell_startup("", session, &exit_code);
    }

    inline static const char* s_drive_a = "";
};

using CrashLoop = ShellFolder;
using RomRefusal = ShellFolder;
using ShutDown = ShellFolder;

// SSP $8000, PC $FC000C, base $FC0000, then JMP $500000: no memory there.
const std::vector<std::uint8_t> k_jump_into_nothing = {0x00, 0x00, 0x80, 0x00, 0x00, 0xFC, 0x00, 0x0C, 0x00,
                                                       0xFC, 0x00, 0x00, 0x4E, 0xF9, 0x00, 0x50, 0x00, 0x00};

TEST_F(CrashLoop, AMachineThatCrashesAtEveryBootStopsInTheGuiAndIsNotSavedAsTheDefaultSnapshot)
{
    write("loop.img", k_jump_into_nothing);
    ASSERT_TRUE(start("loop.img"));
    ASSERT_TRUE(g_rom_loaded) << "its reset PC lies inside the image";
    shell_set_run_state(run_running);
    const std::int32_t crashes = g_crash_count, frames = g_sched.frame_counter;
    // Twice the limit bounds the loop, so the test still ends if the shell never stops the
    // machine.
    for (int pass = 0; pass < 2 * shell_crash_loop_limit && g_run_state == run_running; ++pass)
        shell_main_loop_pass();
    EXPECT_EQ(g_run_state, run_gui) << "stopped";
    // Each crash counts, and the stop comes at the limit exactly, neither one boot earlier nor one
    // later.
    EXPECT_EQ(g_crash_count - crashes, shell_crash_loop_limit);
    EXPECT_EQ(g_sched.frame_counter, frames) << "not one frame completed";
    EXPECT_TRUE(g_crash_loop);
    EXPECT_TRUE(g_headless_messages.empty()) << "the message waits for the GUI";
    shell_main_loop_pass();
    EXPECT_EQ(g_headless_page, page_disk_browser) << "the GUI opened";
    ASSERT_EQ(g_headless_messages.size(), 1u);
    EXPECT_EQ(g_headless_messages[0].text, shell_crash_loop_text());
    // The 50 is written out here, so a change to the limit shows up as a change to the text the
    // user reads.
    EXPECT_NE(g_headless_messages[0].text.find("crashed 50 times in a row, with no frame free of crashes"),
              std::string::npos);
    EXPECT_EQ(g_headless_messages[0].caption, "Crash !");
    shell_shutdown();
    EXPECT_TRUE(std::filesystem::exists("crashLog.txt"));
    // This session keeps a default snapshot, so the file is absent only because the crash loop is
    // still marked at the shutdown.
    EXPECT_FALSE(std::filesystem::exists("MemoryShot/DefaultSnapshot.Korvo")) << "the stopped machine is not kept";
    // The flag outlives the shell, so it is cleared by hand for the tests that follow.
    g_crash_loop = false;
}

TEST_F(CrashLoop, AStoppedMachineGivenAnotherTosImageIsSavedAgain)
{
    write("loop.img", k_jump_into_nothing);
    std::vector<std::uint8_t> idle = k_jump_into_nothing;
    // The first twelve bytes, with the stack pointer and the reset PC, stay as they are; only the
    // code at offset 12 changes. $60FE branches back by 2 from the address after it, which is its
    // own.
    idle.resize(14);
    idle[12] = 0x60; // BRA.S to itself
    idle[13] = 0xFE;
    write("idle.img", idle);
    ASSERT_TRUE(start("loop.img"));
    shell_set_run_state(run_running);
    for (int pass = 0; pass < 2 * shell_crash_loop_limit && g_run_state == run_running; ++pass)
        shell_main_loop_pass();
    ASSERT_TRUE(g_crash_loop);
    // Loading another image has to lift the block on saving, even though the shell is still
    // stopped in the GUI when it shuts down.
    ASSERT_TRUE(romlist_load_tos("idle.img")) << "the options page makes another image active";
    shell_shutdown();
    EXPECT_TRUE(std::filesystem::exists("MemoryShot/DefaultSnapshot.Korvo"));
    g_crash_loop = false;
}

TEST_F(RomRefusal, ATosImageThatCannotStartIsNotLoadedAndTheGuiOpensWithWhy)
{
    std::vector<std::uint8_t> before_image = k_jump_into_nothing, past_image = k_jump_into_nothing;
    // Bytes 4 to 7 are the reset PC. The image has 18 bytes, $FC0000 to $FC0011, so $FC0012 is the
    // nearest address that must be refused above it and tests the limit exactly.
    before_image[5] = 0xFB; // $FB000C
    past_image[7] = 0x12;   // $FC0012, one past the last byte
    write("before.img", before_image);
    write("past.img", past_image);
    std::filesystem::create_directory("folder.img");
    struct Case {
        const char* behaviour;
        const char* path;
        std::string message; // none: no message
    };
    // The first three are refused with a reason; a missing file leaves no image loaded either but
    // brings no message.
    const Case cases[] = {
        {"a reset PC below the image", "before.img",
         "ERROR: before.img is not a TOS image (its reset PC lies outside the image)."},
        {"a reset PC just past the image", "past.img",
         "ERROR: past.img is not a TOS image (its reset PC lies outside the image)."},
        {"a folder", "folder.img", "ERROR: folder.img is a folder, not a TOS image file."},
        {"a file that is not there, as before", "missing.img", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // Messages add up in the headless host, so they are cleared for each case before they are
        // counted.
        headless_reset();
        // The start-up succeeds even without a usable image; the refusal shows only in
        // g_rom_loaded and in the message held back until the GUI opens.
        ASSERT_TRUE(start(c.path, false));
        EXPECT_FALSE(g_rom_loaded);
        EXPECT_TRUE(g_headless_messages.empty()) << "nothing before the GUI";
        shell_main_loop_pass();
        EXPECT_EQ(g_headless_page, page_disk_browser) << "the GUI opened";
        if (c.message.empty()) {
            EXPECT_TRUE(g_headless_messages.empty());
        } else {
            ASSERT_EQ(g_headless_messages.size(), 1u);
            EXPECT_EQ(g_headless_messages[0].text, c.message);
            EXPECT_EQ(g_headless_messages[0].caption, "TOS Error !");
        }
        shell_shutdown();
    }
}

TEST_F(ShutDown, AChangedDiskThatCannotBeWrittenBackAtTheExitIsTold)
{
    write("loop.img", k_jump_into_nothing);
    std::filesystem::create_directory("gone");
    // 737,280 bytes are 80 tracks x 2 sides x 9 sectors x 512 bytes, a standard double-sided disk.
    std::vector<std::uint8_t> st(737280, 0);
    write("gone/A.ST", st);
    ASSERT_TRUE(start("loop.img", false, "gone/A.ST"));
    ASSERT_TRUE(g_drive_a.loaded);
    g_drive_a.modified = true; // a sector was written
    // The folder goes only after the image is loaded, so reading it works and creating the file
    // again at the shutdown cannot.
    std::filesystem::remove_all("gone");
    shell_shutdown();
    ASSERT_EQ(g_headless_messages.size(), 1u);
    EXPECT_EQ(g_headless_messages[0].caption, "Disk Error !");
    // rfind from position 0 tests that the text begins this way; what comes after the space is
    // left open.
    EXPECT_EQ(g_headless_messages[0].text.rfind("ERROR: Unable to create gone/A.ST ! ", 0), 0u)
        << g_headless_messages[0].text;
}

} // namespace
