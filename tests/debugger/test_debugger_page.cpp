// The debugger page's panes and key actions on a running machine: the
// texts it draws for a known state, the disassembly window that follows
// the PC, single steps and debug runs, breakpoints set by clicks, and bytes
// typed into the memory dump that the 68000 then reads.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "debugger/disasm.h"
#include "debugger/panes.h"
#include "debugger_machine.h"
#include "floppy/fdc.h"
#include "tests/keyboard/behaviour_name.h"

namespace {

// Checks the debugger page by setting the machine's globals by hand, calling the page's own
// functions, and comparing what they return and what they leave in those globals. GoogleTest
// builds a new fixture for every test and table row, so each starts from a stopped machine with no
// breakpoints and the keys on the disassembly pane. Key and click tests read the returned outcome
// beside the window, dump and breakpoint globals; pane tests look up drawn texts by position.
// Debug runs first start through a key or a NOP count, and then need main-loop passes before
// anything executes.
std::string trimmed(std::string text)
{
    // Only trailing blanks go, since panes pad their texts. Leading blanks stay, because they are
    // part of what the rows check, as in " 6F 7276" at an odd address. A text of blanks alone ends
    // up empty, so empty() is asked before back().
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// Finds a drawn text by its exact position; the mark flag is part of the key, so a breakpoint's
// mark is never taken for a text. Null means nothing is drawn there. The result points into the
// vector passed, so it must not outlive it.
const PaneText* text_at(const std::vector<PaneText>& texts, std::int32_t x, std::int32_t y, bool mark)
{
    for (const PaneText& t : texts)
        if (t.x == x && t.y == y && t.mark == mark)
            return &t;
    return nullptr;
}

// The values index the array of drawn panes in the test below, so the two must keep the same
// order.
enum class Pane { registers, disassembly, memory };

// One text expected in one pane, at pixel coordinates counted from that pane's corner.
struct TextCase {
    const char* behaviour;
    Pane pane;
    std::int32_t x;
    std::int32_t y;
    // Compared after the drawn text has lost its trailing blanks, so a text ending in a blank here
    // could never match.
    const char* text;
    // A row that names no colours still checks them: its text must have the plain ones, so a
    // highlight on the wrong line fails.
    std::uint32_t colour = pane_text_colour;
    std::uint32_t background = pane_background;
    bool mark = false;
};

// A clear flag's letter is still drawn, only in another colour, so the flag rows tell set from
// clear by this.
constexpr std::uint32_t dim = pane_flag_clear_colour;
constexpr std::uint32_t pc_fg = pane_pc_colour;
constexpr std::uint32_t pc_bg = pane_pc_background;

// All rows describe the single state set up by the next test. Lines are 16 pixels high, so D7 lies
// at 7 * 16 = 112. In the dump, byte i has its digits at 64 + 24 * i and its character at 264 + 8
// * i: byte 7 is at 232 and 320.
const TextCase k_text_cases[] = {
    {"a data register in hex", Pane::registers, 0, 0, "D0 0000002A"},
    {"the last data register", Pane::registers, 0, 112, "D7 FFFFFFFF"},
    {"an address register", Pane::registers, 104, 0, "A0 00001000"},
    {"five words at an even address register", Pane::registers, 200, 0, " 4B6F 7276 6F21 0080 0000"},
    {"a byte first at an odd address register", Pane::registers, 200, 16, " 6F 7276 6F21 0080 0000"},
    {"unmapped memory at an address register reads all ones", Pane::registers, 200, 32,
     " FFFF FFFF FFFF FFFF FFFF"},
    {"the stack pointer", Pane::registers, 104, 112, "A7 00007FF0"},
    {"the status register", Pane::registers, 0, 128, "SR 2715"},
    {"the inactive stack pointer", Pane::registers, 104, 128, "A7'00001003"},
    {"memory at the inactive stack pointer", Pane::registers, 200, 128, " 76 6F21 0080 0000 0000"},
    {"the trace flag clear is dim", Pane::registers, 24, 144, "T", dim},
    {"the supervisor flag set is lit", Pane::registers, 32, 144, "S"},
    {"the extend flag set is lit", Pane::registers, 40, 144, "X"},
    {"the negative flag clear is dim", Pane::registers, 48, 144, "N", dim},
    {"the zero flag set is lit", Pane::registers, 56, 144, "Z"},
    {"the overflow flag clear is dim", Pane::registers, 64, 144, "V", dim},
    {"the carry flag set is lit", Pane::registers, 72, 144, "C"},
    {"the program counter", Pane::registers, 104, 144, "PC 00FC0102"},
    {"the cycles since the frame's start", Pane::registers, 104, 160, "CS 000004D2"},
    {"the window's first line", Pane::disassembly, 0, 0, "FC0100"},
    {"the disassembler's text of the first line", Pane::disassembly, 64, 0, "addq.l  #1,d0"},
    {"the PC's address is highlighted", Pane::disassembly, 0, 16, "FC0102", pc_fg, pc_bg},
    {"the PC's instruction is highlighted", Pane::disassembly, 64, 16, "move.b  $2000.W,d2", pc_fg, pc_bg},
    {"the line after the PC", Pane::disassembly, 64, 32, "nop"},
    {"a breakpoint's line carries a mark", Pane::disassembly, 51, 34, "", pane_mark_colour, pane_mark_colour, true},
    {"a call to the subroutine", Pane::disassembly, 64, 48, "bsr     $FC0120"},
    {"the branch back", Pane::disassembly, 0, 64, "FC010A"},
    {"the branch back's text", Pane::disassembly, 64, 64, "bra.s   $FC0100"},
    {"the last of sixteen lines", Pane::disassembly, 0, 240, "FC0130"},
    {"a dump row's address", Pane::memory, 0, 0, "001000"},
    {"a dump row's first byte", Pane::memory, 64, 0, "4B"},
    {"a dump row's last byte", Pane::memory, 232, 0, "80"},
    {"a printable byte as itself", Pane::memory, 264, 0, "K"},
    {"a zero byte as a dot", Pane::memory, 312, 0, "."},
    {"a byte from $80 up as a dot", Pane::memory, 320, 0, "."},
    {"the next row's address", Pane::memory, 0, 16, "001008"},
};

class DebuggerPanes : public DebuggerMachine {};

// The machine is not run: the state is written directly, the three panes are drawn once, and every
// row is looked up in the result.
TEST_F(DebuggerPanes, ShowTheTextsOfAKnownMachineState)
{
    const std::uint8_t bytes[] = {'K', 'o', 'r', 'v', 'o', '!', 0x00, 0x80};
    // Written bytewise through poke, which stores at address ^ 1 because RAM is kept as host-order
    // words. 'K' at 0x1000 goes to offset 0x1001, and the 68000 then reads the word 0x4B6F there.
    for (std::uint32_t i = 0; i < sizeof bytes; ++i)
        poke(0x1000 + i, bytes[i]);
    CpuContext& c = g_cpu_context;
    // Start-up and the fixture's steps leave counts in the registers, so they are cleared to make
    // the state independent of how long the machine ran.
    for (int i = 0; i < 8; ++i)
        c.d[i] = c.a[i] = 0;
    c.d[0] = 0x2A;
    c.d[7] = 0xFFFFFFFF;
    c.a[0] = 0x1000;
    c.a[1] = 0x1001;
    c.a[2] = 0x200000; // above the 1 MB of RAM
    c.a[7] = 0x7FF0;
    // With the supervisor bit set in SR, a7 is the supervisor's stack pointer and asp holds the
    // user's, shown as A7'. Its odd value also covers the byte-first form there.
    c.asp = 0x1003;
    // 0x2000 is S, 0x0700 the interrupt mask, and 0x15 is X (0x10), Z (0x04) and C (0x01). T, N
    // and V are clear and must be dim.
    c.sr = 0x2715; // S, X, Z, C
    c.pc = k_read_probe;
    c.odometer = 1234;
    // The window starts one instruction before the PC, so the highlight has to fall on the second
    // line, at y 16, and not simply on the first.
    debugger_go_to(k_loop);
    debugger_toggle_breakpoint(k_nop);
    debugger_dump_at(0x1000);

    // In the order of the Pane values, which index this array.
    const std::vector<PaneText> panes[] = {debugger_register_texts(), debugger_disassembly_texts(),
                                           debugger_memory_texts()};
    for (const TextCase& t : k_text_cases) {
        SCOPED_TRACE(t.behaviour);
        const PaneText* found = text_at(panes[static_cast<int>(t.pane)], t.x, t.y, t.mark);
        // An assertion that ends the test, because the lines after it dereference the result.
        ASSERT_NE(found, nullptr) << "nothing drawn at " << t.x << "," << t.y;
        EXPECT_EQ(trimmed(found->text), t.text);
        EXPECT_EQ(found->colour, t.colour);
        EXPECT_EQ(found->background, t.background);
    }

    const std::vector<PaneText>& registers = panes[0];
    // rfind from position 0 matches only at the start, so this is a prefix test. The counter's
    // value is not part of the state set above, so only the label and the total length are
    // checked: 6 characters and 6 more.
    EXPECT_EQ(registers.back().text.rfind("Video:", 0), 0u) << "the video address counter comes last";
    EXPECT_EQ(registers.back().text.size(), 12u);
    std::size_t marks = 0;
    for (const PaneText& t : panes[1]) {
        marks += t.mark;
        // Column 64 holds the instruction texts; the addresses at 0 and the mark at 51 are not
        // padded to this width.
        if (t.x == 64) {
            EXPECT_EQ(t.text.size(), 44u) << "instruction texts are padded or cut to 44 characters";
        }
    }
    EXPECT_EQ(marks, 1u) << "only the breakpoint's line is marked";
}

TEST_F(DebuggerPanes, ShowTheFloppyControllersFields)
{
    // The controller's state is a global that the fixture does not reset, so it is put back at the
    // end. The checks between are all EXPECT, which do not return early, so a mismatch still
    // reaches the restore.
    const Fdc saved = g_fdc;
    g_fdc.track = 79;
    g_fdc.sector = 9;
    g_fdc.data = -1;
    g_fdc.dma_to_disk = 1;
    g_fdc.dma_address = 0x07A2C0;
    // The flag is stored inverted: 0 shows as "Yes", and 1 further down as "No".
    g_fdc.dma_off = 0;
    g_fdc.sector_count = 2;
    FloppyFields f = debugger_floppy_fields();
    EXPECT_EQ(f.track, "79");
    EXPECT_EQ(f.sector, "9");
    EXPECT_EQ(f.data, "-1");
    EXPECT_EQ(f.direction, "Write");
    EXPECT_EQ(f.address, "0007A2C0");
    EXPECT_EQ(f.enabled, "Yes");
    EXPECT_EQ(f.block_size, "2");
    g_fdc.dma_to_disk = 0;
    g_fdc.dma_off = 1;
    f = debugger_floppy_fields();
    EXPECT_EQ(f.direction, "Read");
    EXPECT_EQ(f.enabled, "No");
    g_fdc = saved;
}

TEST_F(DebuggerPanes, TheCaretStandsOnTheDigitTheNextKeyWrites)
{
    struct Case {
        const char* behaviour;
        std::uint32_t cursor;
        std::uint8_t low_nibble;
        std::int32_t x;
        std::int32_t y;
    };
    // The caret's x is 64 + 24 * column, plus 8 on the low digit, and its y is 16 * row, with
    // eight bytes to a row. For 0x100A the offset from 0x1000 is 10, so row 1 and column 2 give
    // 112 and 16.
    const Case cases[] = {
        {"the first byte's high digit", 0x1000, 0, 64, 0},
        {"a byte's low digit is one character on", 0x1000, 1, 72, 0},
        {"the third byte of the second row", 0x100A, 0, 112, 16},
        {"past the dump's end after an edit, below its last row", 0x1080, 0, 64, 256},
    };
    g_dump_start = 0x1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        g_dump_cursor = c.cursor;
        g_dump_low_nibble = c.low_nibble;
        // Neither -1 is a position expected below, so a coordinate left unwritten fails the check.
        std::int32_t x = -1;
        std::int32_t y = -1;
        debugger_caret_position(&x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

// What a key or an action does to the disassembly window and the PC.
struct WindowCase {
    const char* behaviour;
    std::uint32_t pc;
    std::uint32_t start;
    // A plain function pointer, which a lambda converts to only when it captures nothing; an
    // action therefore works on the globals the test has set.
    DebuggerOutcome (*action)();
    std::uint32_t expected_start;
    std::uint32_t expected_pc;
};

// Page Down goes from FC0100 to FC0134 because those sixteen instructions take 0x34 bytes. The row
// that rebuilds the window starts 0x34 bytes before the loop and needs those bytes to fill
// thirteen lines: FC0100, FC0102 and FC0106 are then the last three, and the call at FC0108 falls
// outside.
const WindowCase k_window_cases[] = {
    {"F6 with the PC in the window moves only the highlight", k_loop, k_loop,
     [] { return debugger_key(debugger_key_f6, false); }, k_loop, k_read_probe},
    {"F6 on the call enters the subroutine", k_call, k_loop, [] { return debugger_key(debugger_key_f6, false); },
     k_loop, k_count},
    {"F8 skips the call without running the subroutine", k_call, k_loop,
     [] { return debugger_key(debugger_key_f8, false); }, k_loop, k_loop_back},
    {"F8 past the window's last line rebuilds it at the PC", k_nop, 0xFC00CC,
     [] { return debugger_key(debugger_key_f8, false); }, k_call, k_call},
    {"Down moves the window one instruction on", k_loop, k_loop,
     [] { return debugger_key(debugger_key_down, false); }, k_read_probe, k_loop},
    {"Page Down moves it sixteen instructions on", k_loop, k_loop,
     [] { return debugger_key(debugger_key_page_down, false); }, 0xFC0134, k_loop},
    {"Up steps back to the instruction before", k_loop, k_call, [] { return debugger_key(debugger_key_up, false); },
     k_nop, k_loop},
    {"Home brings the window back to the PC", k_nop, 0x1000, [] { return debugger_key(debugger_key_home, false); },
     k_nop, k_nop},
    {"Home leaves a window that shows the PC", k_nop, k_loop, [] { return debugger_key(debugger_key_home, false); },
     k_loop, k_nop},
    {"G starts the window at the address typed, away from the PC", k_loop, k_loop,
     [] { return debugger_go_to(0x1000); }, 0x1000, k_loop},
};

class DebuggerWindow : public DebuggerMachine, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(DebuggerWindow, FollowsTheKeysAndThePc)
{
    const WindowCase& c = GetParam();
    // The PC is set directly and not with stop_at, which would bring the window to it; several
    // rows need the window away from the PC.
    g_cpu_context.pc = c.pc;
    debugger_go_to(c.start);
    // The subroutine at k_count adds 1 to D3, so this count tells later whether it ran.
    const std::uint32_t counted = g_cpu_context.d[3];
    const DebuggerOutcome outcome = c.action();
    EXPECT_EQ(g_disasm_window_start, c.expected_start);
    EXPECT_EQ(g_cpu_context.pc, c.expected_pc);
    EXPECT_EQ(g_run_state, run_gui) << "the machine stays stopped in the GUI";
    EXPECT_NE(outcome.repaint & repaint_disassembly, 0u);
    // The end is always sixteen instructions on from the start.
    const std::uint32_t end = g_disasm_window_end;
    // Works the end out afresh from the start and compares it with the one the action left, so an
    // action that moved the start alone is caught. The call overwrites the global, hence the copy
    // taken before it.
    debugger_find_window_end();
    EXPECT_EQ(g_disasm_window_end, end);
    // Picks out the row where F8 steps over the call; F6 on the same call ends at k_count instead.
    if (c.pc == k_call && c.expected_pc == k_loop_back) {
        EXPECT_EQ(g_cpu_context.d[3], counted) << "the subroutine did not run";
    }
}

// GoogleTest requires the generated names to be unique within the suite, so rows should differ in
// their behaviour text.
INSTANTIATE_TEST_SUITE_P(Page, DebuggerWindow, ::testing::ValuesIn(k_window_cases), BehaviourName{});

TEST_F(DebuggerMachine, F6TakesAQueuedVblAndTheWindowFollowsToItsHandler)
{
    stop_at(k_loop);
    int steps = 0;
    // The limit turns a VBL that never comes into a failure of the assertion after the loop
    // instead of an endless test.
    while (g_cpu_context.pc != k_vbl && steps < 100000) {
        debugger_step();
        ++steps;
    }
    ASSERT_EQ(g_cpu_context.pc, k_vbl);
    // The handler at FC0140 lies past the window opened at FC0100, which ends at FC0134, so the
    // window had to be rebuilt at the PC.
    EXPECT_EQ(g_disasm_window_start, k_vbl);
    const std::uint32_t vbls = g_cpu_context.d[1];
    // Taking the interrupt was a step of its own that ended before the handler's first
    // instruction; D1 is therefore counted up only by this one.
    debugger_step();
    EXPECT_EQ(g_cpu_context.d[1], vbls + 1) << "the next step runs the handler's first instruction";
}

TEST_F(DebuggerMachine, CtrlTabMovesTheKeysToTheOtherPaneAndTabAloneDoesNothing)
{
    EXPECT_EQ(debugger_key(debugger_key_tab, false).repaint, 0u);
    EXPECT_EQ(g_debugger_focus, 0);
    const DebuggerOutcome outcome = debugger_key(debugger_key_tab, true);
    EXPECT_EQ(g_debugger_focus, 1);
    // Masking and comparing with both flags requires all their bits; a plain non-zero test would
    // pass on one of them.
    EXPECT_EQ(outcome.repaint & (repaint_all | refocus_keys), repaint_all | refocus_keys);
    // The arrows now move the dump's cursor, not the window.
    stop_at(k_loop);
    debugger_key(debugger_key_down, false);
    EXPECT_EQ(g_disasm_window_start, k_loop);
    // The fixture leaves the cursor at 0, and Down moves it one row of eight bytes.
    EXPECT_EQ(g_dump_cursor, 8u);
}

TEST_F(DebuggerMachine, F5RunsToABreakpointAndThePageOpensAgain)
{
    stop_at(k_loop);
    g_run_to_address = k_call; // F5 drops it
    debugger_toggle_breakpoint(k_nop);
    const DebuggerOutcome outcome = debugger_key(debugger_key_f5, false);
    EXPECT_NE(outcome.repaint & page_left, 0u);
    EXPECT_EQ(g_headless_page, page_none) << "the GUI is left for the run";
    EXPECT_EQ(g_run_state, run_debug);
    EXPECT_EQ(g_run_to_address, 0xFFFFFFFFu);
    // The key only changes the run state and closes the page. The instructions run in these
    // main-loop passes, until the breakpoint puts the state back to run_gui.
    ASSERT_TRUE(runs_until_stopped());
    EXPECT_EQ(g_cpu_context.pc, k_nop);
    // Stopping does not itself show the page; the next main-loop pass opens it.
    shell_main_loop_pass();
    EXPECT_EQ(g_headless_page, page_debugger);
}

// F7 works by a run-to address just behind the call, FC0108 + 2, and a debug run up to it. The
// subroutine really executes, so D3 goes up by one, unlike with F8.
TEST_F(DebuggerMachine, F7OnACallRunsTheSubroutineAndStopsAfterIt)
{
    stop_at(k_call);
    const std::uint32_t counted = g_cpu_context.d[3];
    debugger_key(debugger_key_f7, false);
    EXPECT_EQ(g_run_to_address, k_loop_back);
    ASSERT_TRUE(runs_until_stopped());
    EXPECT_EQ(g_cpu_context.pc, k_loop_back);
    EXPECT_EQ(g_cpu_context.d[3], counted + 1);
    EXPECT_EQ(g_run_to_address, k_loop_back) << "reaching it does not clear it";
}

TEST_F(DebuggerMachine, TRunsUntilTheNopsCyclesHavePassedAndClearsTheTarget)
{
    // The target counts from the frame's start and not from the current cycle, so the check below
    // means something only if cycle 4000 is still ahead.
    ASSERT_LT(g_cpu_context.odometer, 4000) << "the machine stopped near the frame's start";
    debugger_run_nops(1000);
    // 1000 NOPs at 4 cycles each.
    EXPECT_EQ(g_cycle_target, 4000);
    ASSERT_TRUE(runs_until_stopped());
    EXPECT_GE(g_cpu_context.odometer, 4000);
    // A run stops between instructions, so it may pass the target by a little; the margin of 100
    // allows for that while still catching a late stop.
    EXPECT_LT(g_cpu_context.odometer, 4100);
    EXPECT_EQ(g_cycle_target, -1);
}

TEST_F(DebuggerMachine, ANopCountIsHeldSoItsCyclesFitTheTarget)
{
    struct Case {
        const char* behaviour;
        std::int32_t count;
        std::int32_t target;
    };
    // The target is the count times 4 in 32 bits, which INT_MAX * 4 would overflow. The count is
    // therefore held to the limit on both sides of zero before it is multiplied.
    const Case cases[] = {
        {"the largest count whose cycles fit", debugger_nop_count_limit, debugger_nop_count_limit * 4},
        {"a count past it is held at it", INT_MAX, debugger_nop_count_limit * 4},
        {"a count of 0 leaves a target that never stops a run", 0, 0},
        {"a negative count far below is held too", INT_MIN, -debugger_nop_count_limit * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        debugger_run_nops(c.count);
        EXPECT_EQ(g_cycle_target, c.target);
        // Setting a target also starts a debug run. No main-loop pass is made here, so the state
        // is simply put back before the next row.
        shell_set_run_state(run_gui);
    }
}

TEST(DebuggerDialogs, ReadTheirTextsAsTheirOkDoes)
{
    struct Case {
        const char* text;
        std::uint32_t address;
        std::int32_t count;
    };
    // Both readers get the same text, one as hex and one as decimal, and stop at the first
    // character they cannot use: "12abc" is 0x12ABC but a count of 12. An address too long keeps
    // its low 32 bits, so "123456789ABC" gives 0x56789ABC, while a count too large is held at the
    // limit.
    const Case cases[] = {
        {"E00738", 0xE00738, 0},    {"0x1f", 0x1F, 0},       {"  fc0100 ", 0xFC0100, 0},
        {"1000", 0x1000, 1000},     {"12abc", 0x12ABC, 12},  {"zz", 0, 0},
        {"", 0, 0},                 {"-1", 0xFFFFFFFF, -1},  {"123456789ABC", 0x56789ABC, 123456789},
        {"99999999999", 0x99999999, debugger_nop_count_limit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(debugger_address_from_text(c.text), c.address);
        EXPECT_EQ(debugger_nop_count_from_text(c.text), c.count);
    }
}

// What a key does on the memory dump.
struct DumpCase {
    const char* behaviour;
    std::uint32_t start;
    std::uint32_t cursor;
    // 1 when the caret stands on the byte's low digit, 0 on the high one.
    std::uint8_t low_nibble;
    std::uint32_t key;
    std::uint32_t expected_start;
    std::uint32_t expected_cursor;
    // Compared exactly, so repainting more than the move needs fails as well.
    std::uint32_t repaint;
};

// The dump shows 16 rows of 8 bytes, 0x1000 to 0x107F here. Right on 0x107F leads to 0x1080, and
// the start moves to 0x1001 so that this byte is the last one shown. Down from 0x107A adds 8 to
// both cursor and start. Addresses wrap in 32 bits: 0 less 0x80 is 0xFFFFFF80.
const DumpCase k_dump_cases[] = {
    {"Right inside the dump moves only the caret", 0x1000, 0x1000, 0, debugger_key_right, 0x1000, 0x1001,
     repaint_caret},
    {"Right on the last byte scrolls by one byte", 0x1000, 0x107F, 0, debugger_key_right, 0x1001, 0x1080,
     repaint_memory},
    {"Left from the low digit returns to the same byte's high digit", 0x1000, 0x1005, 1, debugger_key_left, 0x1000,
     0x1005, repaint_caret},
    {"Left on the first byte scrolls back one byte", 0x1000, 0x1000, 0, debugger_key_left, 0x0FFF, 0x0FFF,
     repaint_memory},
    {"Down on the last row scrolls down one row", 0x1000, 0x107A, 0, debugger_key_down, 0x1008, 0x1082,
     repaint_memory},
    {"Up on the first row scrolls up one row", 0x1000, 0x1003, 0, debugger_key_up, 0x0FF8, 0x0FFB, repaint_memory},
    {"Page Down moves the dump and the cursor 128 bytes on", 0x1000, 0x1003, 1, debugger_key_page_down, 0x1080,
     0x1083, repaint_memory},
    {"Page Up from 0 goes below zero", 0, 0, 0, debugger_key_page_up, 0xFFFFFF80, 0xFFFFFF80, repaint_memory},
    {"Backspace between the digits returns to the high digit", 0x1000, 0x1004, 1, debugger_key_backspace, 0x1000,
     0x1004, repaint_caret},
    {"Delete does the same", 0x1000, 0x1004, 1, debugger_key_delete, 0x1000, 0x1004, repaint_caret},
};

class DebuggerDump : public DebuggerMachine, public ::testing::WithParamInterface<DumpCase> {};

TEST_P(DebuggerDump, MovesItsCursorAndScrolls)
{
    const DumpCase& c = GetParam();
    // Keys go to the dump only while it has the focus; with 0 the arrows would move the
    // disassembly window.
    g_debugger_focus = 1;
    g_dump_start = c.start;
    g_dump_cursor = c.cursor;
    g_dump_low_nibble = c.low_nibble;
    const std::uint8_t before = debugger_peek_byte(c.cursor);
    const DebuggerOutcome outcome = debugger_key(c.key, false);
    EXPECT_EQ(g_dump_start, c.expected_start);
    EXPECT_EQ(g_dump_cursor, c.expected_cursor);
    // The same for every row: a move ends on a high digit even when it began on a low one.
    EXPECT_EQ(g_dump_low_nibble, 0);
    EXPECT_EQ(outcome.repaint, c.repaint);
    EXPECT_EQ(debugger_peek_byte(c.cursor), before) << "moving writes nothing";
}

INSTANTIATE_TEST_SUITE_P(Page, DebuggerDump, ::testing::ValuesIn(k_dump_cases), BehaviourName{});

// The fixture starts the dump at 0, so Page Up puts it at 0xFFFFFF80 and the first row's address
// must drop the top byte.
TEST_F(DebuggerMachine, ADumpBelowZeroShowsItsAddressesIn24Bits)
{
    g_debugger_focus = 1;
    debugger_key(debugger_key_page_up, false);
    const std::vector<PaneText> texts = debugger_memory_texts();
    EXPECT_EQ(texts.front().text, "FFFF80");
}

// Hex digits typed on the dump, and the byte they leave.
struct EditCase {
    const char* behaviour;
    std::uint32_t address;
    // Digits are given as character codes and other keys as the page's key codes, pressed in
    // order.
    std::vector<std::uint32_t> keys;
    std::uint8_t byte;
    std::uint32_t cursor;
    std::uint8_t low_nibble;
};

// Writing starts at the high digit: '4' then '2' give 0x42, and a lone '9' leaves 0x90 with the
// caret on the low digit. In the ROM row 0x52 is the first byte of addq.l #1,d0; the cursor moves
// on as after an edit, but the byte is unchanged.
const EditCase k_edit_cases[] = {
    {"two digits write a byte and move to the next byte's high digit", k_probe, {'4', '2'}, 0x42, k_probe + 1, 0},
    {"one digit writes the high half and waits for the low one", k_probe, {'9'}, 0x90, k_probe, 1},
    {"the keypad's digits and the letters A to F are digits too", k_probe, {0x61, 'F'}, 0x1F, k_probe + 1, 0},
    {"Backspace between the digits starts the byte again", k_probe, {'7', debugger_key_backspace, 'A', 'B'}, 0xAB,
     k_probe + 1, 0},
    {"the digits after a byte go on into the next", k_probe, {'1', '2', '3'}, 0x12, k_probe + 1, 1},
    {"a byte of ROM stays as it is", k_loop, {'0', '0'}, 0x52, k_loop + 1, 0},
};

class DebuggerEdit : public DebuggerMachine, public ::testing::WithParamInterface<EditCase> {};

TEST_P(DebuggerEdit, WritesTheByteThroughTheBus)
{
    const EditCase& c = GetParam();
    g_debugger_focus = 1;
    g_dump_start = g_dump_cursor = c.address;
    DebuggerOutcome outcome;
    // Each key overwrites the outcome, so the repaint check below concerns the last key alone.
    for (const std::uint32_t key : c.keys)
        outcome = debugger_key(key, false);
    EXPECT_EQ(debugger_peek_byte(c.address), c.byte);
    EXPECT_EQ(g_dump_cursor, c.cursor);
    EXPECT_EQ(g_dump_low_nibble, c.low_nibble);
    EXPECT_EQ(g_dump_start, c.address) << "an edit never scrolls the dump";
    EXPECT_NE(outcome.repaint & repaint_edited_byte, 0u);
    // Holds for the ROM row too: typing there is ignored without a message, unlike at the
    // addresses refused in a later test.
    EXPECT_TRUE(g_headless_messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Page, DebuggerEdit, ::testing::ValuesIn(k_edit_cases), BehaviourName{});

TEST_F(DebuggerMachine, AByteTypedIntoTheDumpIsWhatThe68000ReadsThere)
{
    g_debugger_focus = 1;
    debugger_dump_at(k_probe);
    debugger_key('C', false);
    debugger_key('3', false);
    stop_at(k_read_probe);
    // Normally one step is enough, but an interrupt taken in between would first run its handler,
    // so it steps until the instruction after the read, within a limit.
    for (int guard = 0; g_cpu_context.pc != k_nop && guard < 1000; ++guard)
        debugger_step();
    // move.b replaces only the low byte of D2; the rest keeps earlier contents.
    EXPECT_EQ(g_cpu_context.d[2] & 0xFF, 0xC3u);
    // The byte is drawn again in place: digits and, from $80 up, itself.
    const std::vector<PaneText> texts = debugger_edited_byte_texts(k_probe);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "C3");
    EXPECT_EQ(texts[0].x, 64);
    EXPECT_EQ(texts[1].text, "\xC3");
    EXPECT_EQ(texts[1].x, 264);
    EXPECT_EQ(text_at(debugger_memory_texts(), 264, 0, false)->text, ".") << "the dump itself shows a dot";
}

TEST_F(DebuggerMachine, AnAddressOutsideRamRomAndTheCartridgeIsNotEdited)
{
    struct Case {
        const char* behaviour;
        std::uint32_t address;
    };
    const Case cases[] = {
        {"a palette register", 0xFF8240},
        {"memory above the RAM size", 0x100000},
        {"the gap below the cartridge", 0xF00000},
    };
    g_debugger_focus = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // Emptied for each row so that the count of one below belongs to this row's key.
        g_headless_messages.clear();
        g_dump_start = g_dump_cursor = c.address;
        // Starting on the high digit makes an accepted key visible, since it would leave the caret
        // on the low digit.
        g_dump_low_nibble = 0;
        const std::int32_t before = cpu_peek_word(c.address);
        debugger_key('5', false);
        EXPECT_EQ(cpu_peek_word(c.address), before);
        EXPECT_EQ(g_dump_low_nibble, 0) << "the digit did nothing";
        ASSERT_EQ(g_headless_messages.size(), 1u);
        EXPECT_NE(g_headless_messages[0].text.find("cannot be edited"), std::string::npos);
    }
}

TEST_F(DebuggerMachine, AClickInTheAddressColumnSetsAndClearsABreakpoint)
{
    stop_at(k_loop);
    // The focus starts on the dump so that the click has to take it; the second click finds it
    // already on this pane and must not ask for it again.
    g_debugger_focus = 1;
    // y 53 lies in the line from 48 to 63, the fourth one, which shows the call. The second click
    // uses that line's last pixel and the address column's last, x 63.
    DebuggerOutcome outcome = debugger_disassembly_click(10, 3 * 16 + 5);
    ASSERT_EQ(g_breakpoint_count, 1);
    EXPECT_EQ(g_breakpoints[0], k_call);
    // The breakpoint's index in the list, not a flag: 0 is the first entry, and -1 means none was
    // added.
    EXPECT_EQ(outcome.breakpoint_added, 0);
    EXPECT_EQ(g_debugger_focus, 0);
    EXPECT_NE(outcome.repaint & refocus_keys, 0u);
    EXPECT_NE(text_at(debugger_disassembly_texts(), 51, 3 * 16 + 2, true), nullptr);

    outcome = debugger_disassembly_click(63, 3 * 16 + 15);
    EXPECT_EQ(g_breakpoint_count, 0);
    EXPECT_EQ(outcome.breakpoint_removed, 0);
    EXPECT_EQ(outcome.repaint & refocus_keys, 0u) << "the pane had the focus already";

    // The first pixel past the address column; the click after it is on the first pixel below the
    // sixteenth line, y 256.
    outcome = debugger_disassembly_click(64, 5);
    EXPECT_EQ(g_breakpoint_count, 0) << "right of the address column a click sets nothing";
    outcome = debugger_disassembly_click(10, 16 * 16);
    EXPECT_EQ(g_breakpoint_count, 0) << "below the sixteenth line neither";
}

TEST_F(DebuggerMachine, ClearingABreakpointMovesTheLaterOnesDown)
{
    debugger_toggle_breakpoint(0x100);
    debugger_toggle_breakpoint(0x200);
    debugger_toggle_breakpoint(0x300);
    const DebuggerOutcome outcome = debugger_toggle_breakpoint(0x200);
    EXPECT_EQ(outcome.breakpoint_removed, 1);
    ASSERT_EQ(g_breakpoint_count, 2);
    EXPECT_EQ(g_breakpoints[0], 0x100u);
    EXPECT_EQ(g_breakpoints[1], 0x300u);
}

TEST_F(DebuggerMachine, A257thBreakpointIsNotAdded)
{
    // The addresses must all differ, because toggling one a second time would clear it and the
    // list would not fill.
    for (std::uint32_t i = 0; i < breakpoint_capacity; ++i)
        debugger_toggle_breakpoint(0x1000 + 2 * i);
    ASSERT_EQ(g_breakpoint_count, breakpoint_capacity);
    const DebuggerOutcome outcome = debugger_toggle_breakpoint(0x8000);
    EXPECT_EQ(outcome.breakpoint_added, -1);
    EXPECT_EQ(g_breakpoint_count, breakpoint_capacity);
    // Removal is looked for before the room for a new entry matters; 0x1000 was set first, so its
    // index is 0.
    EXPECT_EQ(debugger_toggle_breakpoint(0x1000).breakpoint_removed, 0) << "one set can still be cleared";
}

TEST_F(DebuggerMachine, ABreakpointClickedBelowZeroIsKeptIn24BitsAndMarked)
{
    // Page Up from 0 shows $FFFFxx; the PC there is reduced to 24 bits
    // when the debug run compares it.
    debugger_go_to(0xFFFFFF80);
    debugger_disassembly_click(0, 0);
    ASSERT_EQ(g_breakpoint_count, 1);
    EXPECT_EQ(g_breakpoints[0], 0xFFFF80u);
    // The line's own address is still 0xFFFFFF80, so it must be reduced in the same way before it
    // is matched with the stored breakpoint.
    EXPECT_NE(text_at(debugger_disassembly_texts(), 51, 2, true), nullptr) << "its line is marked";
}

TEST_F(DebuggerMachine, AClickInTheDumpPutsTheCursorOnTheByteAndTakesTheKeys)
{
    g_dump_start = 0x1000;
    g_dump_low_nibble = 1;
    // The x lies 77 pixels into the byte columns, so 77 / 24 is column 3, and y 35 is row 2:
    // 0x1000 + 2 * 8 + 3 = 0x1013.
    const DebuggerOutcome outcome = debugger_memory_click(64 + 24 * 3 + 5, 16 * 2 + 3);
    EXPECT_EQ(g_dump_cursor, 0x1013u);
    EXPECT_EQ(g_dump_low_nibble, 1) << "the caret stays on the low digit it was on";
    std::int32_t x = 0;
    std::int32_t y = 0;
    debugger_caret_position(&x, &y);
    EXPECT_EQ(x, 64 + 24 * 3 + 8) << "and shows it on the byte clicked";
    EXPECT_EQ(y, 32);
    EXPECT_EQ(g_debugger_focus, 1);
    EXPECT_NE(outcome.repaint & refocus_keys, 0u);
    // Clicks outside the byte columns leave the cursor alone: x 40 is left of the first one at 64,
    // and 64 + 24 * 8 = 256 is the first pixel after the eighth.
    debugger_memory_click(40, 5);
    EXPECT_EQ(g_dump_cursor, 0x1013u) << "the address column is no byte";
    debugger_memory_click(64 + 24 * 8, 5);
    EXPECT_EQ(g_dump_cursor, 0x1013u) << "nor is the text column";
}

} // namespace
