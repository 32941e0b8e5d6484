/*
 * Turns key presses, clicks and dialog answers into changes to the debugger's global state, the
 * CPU's PC and memory, and the shell's run state. Handlers that act on the page hand back a
 * DebuggerOutcome saying what to redraw, which dialog to open or which breakpoint line changed;
 * they draw nothing in the page themselves. debugger_key takes the page-wide keys first and gives
 * the rest to the pane that has the focus. The window's start and end are a pair: code that moves
 * the start must call debugger_find_window_end before debugger_keep_pc_in_view next compares the
 * PC with them.
 */
#include "debugger/debugger.h"

#include <cstdio>

#include "app/settings.h"
#include "app/shell.h"
#include "cpu/cpu.h"
#include "debugger/disasm.h"
#include "debugger/run_control.h"
#include "host/host.h"
#include "machine/machine.h"
#include "machine/memory.h"
#include "machine/sched.h"

std::int32_t g_debugger_focus = 0;
std::uint32_t g_disasm_window_start = 0;
std::uint32_t g_disasm_window_end = 0;
std::uint32_t g_dump_start = 0;
std::uint32_t g_dump_cursor = 0;
std::uint8_t g_dump_low_nibble = 0;
// C, V, Z, N and X are bits 0 to 4, S is bit 13 and T is bit 15; the blanks keep each letter at
// its bit's index.
const char g_sr_flag_letters[17] = "CVZNX        S T";

namespace {

constexpr std::int32_t window_lines = 16;
constexpr std::int32_t dump_bytes = 128; // 16 rows of 8
constexpr std::int32_t dump_row_bytes = 8;
constexpr std::int32_t row_height = 16;
// Both bounds are inclusive: the area is 128 KB.
constexpr std::uint32_t cartridge_low = 0xFA0000;
constexpr std::uint32_t cartridge_high = 0xFBFFFF;

DebuggerOutcome repaint(std::uint32_t what)
{
    DebuggerOutcome outcome;
    outcome.repaint = what;
    return outcome;
}

// A debug run starts from a clean picture, without the GUI.
DebuggerOutcome start_debug_run()
{
    display_clear(true);
    gui_show_page(page_none);
    shell_set_run_state(run_debug);
    return repaint(page_left);
}

// The cursor's place in the dump, in bytes from its first one.
std::int32_t cursor_offset() { return static_cast<std::int32_t>(g_dump_cursor - g_dump_start); }

DebuggerOutcome scroll_window(std::uint32_t key)
{
    switch (key) {
    case debugger_key_down:
        g_disasm_window_start = disasm_at(g_disasm_window_start);
        break;
    case debugger_key_page_down:
        for (int i = 0; i < window_lines; ++i)
            g_disasm_window_start = disasm_at(g_disasm_window_start);
        break;
    case debugger_key_up:
        g_disasm_window_start = disasm_step_back(g_disasm_window_start);
        break;
    case debugger_key_page_up:
        for (int i = 0; i < window_lines; ++i)
            g_disasm_window_start = disasm_step_back(g_disasm_window_start);
        break;
    case debugger_key_home:
        // With the PC already inside the window this moves nothing, so Home then leaves the window
        // where it is.
        debugger_keep_pc_in_view();
        break;
    default:
        return {};
    }
    debugger_find_window_end();
    return repaint(repaint_disassembly);
}

// A hex digit typed on the dump: the cursor byte's high half, then its low
// half, after which the cursor moves on (the dump does not scroll).
DebuggerOutcome edit_byte(std::uint8_t digit)
{
    // Kept before the cursor can advance, so that the write and edited_address both name the byte
    // that was typed on.
    const std::uint32_t address = g_dump_cursor;
    if (!debugger_can_edit(address)) {
        char text[96];
        std::snprintf(text, sizeof text, "$%06X is not in RAM, ROM or the cartridge: it cannot be edited.",
                      static_cast<unsigned>(address & 0xFFFFFF));
        host_message_box(text, "Memory Dump...", HostIcon::warning);
        return {};
    }
    std::uint8_t byte = debugger_peek_byte(address);
    // Each digit is written to memory at once, not held until the pair is complete. Typing A then
    // 5 on $3C writes $AC, then $A5, and only the second digit moves the cursor.
    if (!g_dump_low_nibble) {
        byte = static_cast<std::uint8_t>((byte & 0x0F) | digit << 4);
        g_dump_low_nibble = 1;
    } else {
        byte = static_cast<std::uint8_t>((byte & 0xF0) | digit);
        ++g_dump_cursor;
        g_dump_low_nibble = 0;
    }
    cpu_poke_byte(address, byte);
    // The disassembly is redrawn too, since the byte may belong to an instruction on show.
    DebuggerOutcome outcome = repaint(repaint_disassembly | repaint_edited_byte | repaint_caret);
    outcome.edited_address = address;
    return outcome;
}

// A cursor move; past the end of the dump it moves towards, the dump
// scrolls by the scroll given and is drawn again.
DebuggerOutcome move_cursor(std::int32_t step, std::int32_t scroll)
{
    g_dump_cursor += static_cast<std::uint32_t>(step);
    g_dump_low_nibble = 0;
    const std::int32_t offset = cursor_offset();
    // Only the edge in the direction of travel is tested. Down from offset 125 gives 133, past the
    // 128 bytes shown, so the start moves on by 8 and the cursor is at offset 125 again, now on
    // the new last row.
    if (scroll > 0 ? offset >= dump_bytes : offset < 0) {
        g_dump_start += static_cast<std::uint32_t>(scroll);
        return repaint(repaint_memory);
    }
    return repaint(repaint_caret);
}

// The start of a number as scanf reads it: blanks, then a sign; true for
// a minus.
bool scan_sign(const char*& p)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    if (*p != '+' && *p != '-')
        return false;
    // Steps over either sign, but reports only the minus.
    return *p++ == '-';
}

// Works on key codes, not characters: 0x43 (C) gives 12 and 0x67 (numpad 7) gives 7. Any other key
// gives -1, which memory_key takes as nothing to do.
int hex_digit(std::uint32_t key)
{
    if (key >= debugger_key_0 && key <= debugger_key_0 + 9)
        return static_cast<int>(key - debugger_key_0);
    if (key >= debugger_key_numpad_0 && key <= debugger_key_numpad_0 + 9)
        return static_cast<int>(key - debugger_key_numpad_0);
    if (key >= debugger_key_a && key <= debugger_key_a + 5)
        return static_cast<int>(key - debugger_key_a) + 10;
    return -1;
}

DebuggerOutcome memory_key(std::uint32_t key)
{
    switch (key) {
    case debugger_key_right:
        return move_cursor(1, 1);
    case debugger_key_left:
        // From the low digit the caret only goes back to the high one.
        return move_cursor(g_dump_low_nibble ? 0 : -1, -1);
    case debugger_key_down:
        return move_cursor(dump_row_bytes, dump_row_bytes);
    case debugger_key_up:
        return move_cursor(-dump_row_bytes, -dump_row_bytes);
    case debugger_key_page_down:
    case debugger_key_page_up: {
        // Page up relies on unsigned wrap: -128 becomes 0xFFFFFF80, and adding that subtracts 128.
        // Cursor and start move together, so the caret stays at the same place on the page.
        const std::uint32_t step = key == debugger_key_page_down ? dump_bytes : -dump_bytes;
        g_dump_cursor += step;
        g_dump_start += step;
        g_dump_low_nibble = 0;
        return repaint(repaint_memory);
    }
    case debugger_key_backspace:
    case debugger_key_delete:
        // Nothing is erased: the caret just returns to the high half of the same byte.
        g_dump_low_nibble = 0;
        return repaint(repaint_caret);
    default: {
        const int digit = hex_digit(key);
        return digit >= 0 ? edit_byte(static_cast<std::uint8_t>(digit)) : DebuggerOutcome{};
    }
    }
}

// Focus on a pane clicked: the titles show it, and the keyboard focus
// goes back to where the page takes its keys.
void take_focus(DebuggerOutcome& outcome, std::int32_t pane)
{
    // A click in the pane that already has the focus adds nothing to what the click itself asked
    // to redraw.
    if (g_debugger_focus == pane)
        return;
    g_debugger_focus = pane;
    outcome.repaint |= repaint_all | refocus_keys;
}

} // namespace

void debugger_find_window_end()
{
    // The disassembler has one current address, which disasm_next moves on, so it must be set
    // before each walk.
    disasm_set_address(g_disasm_window_start);
    for (int i = 0; i < window_lines; ++i)
        disasm_next();
    g_disasm_window_end = disasm_get_address();
}

void debugger_keep_pc_in_view()
{
    const auto pc = static_cast<std::int32_t>(g_cpu_context.pc);
    // The end is exclusive: a PC equal to it is on the line below the last one shown. When the
    // window is rebuilt, the PC's instruction becomes its top line.
    if (pc < static_cast<std::int32_t>(g_disasm_window_start) || pc >= static_cast<std::int32_t>(g_disasm_window_end)) {
        g_disasm_window_start = g_cpu_context.pc;
        debugger_find_window_end();
    }
}

DebuggerOutcome debugger_key(std::uint32_t key, bool ctrl)
{
    // These keys act whichever pane has the focus. G, M and T only ask for a dialog and change no
    // state here; the letters A to F are not among them, so they still reach the dump as hex
    // digits.
    switch (key) {
    case debugger_key_f5:
        return debugger_run();
    case debugger_key_f6:
        return debugger_step();
    case debugger_key_f7:
        return debugger_run_to_next();
    case debugger_key_f8:
        return debugger_skip();
    case debugger_key_g: {
        DebuggerOutcome outcome;
        outcome.ask = DebuggerAsk::window_start;
        return outcome;
    }
    case debugger_key_m: {
        DebuggerOutcome outcome;
        outcome.ask = DebuggerAsk::dump_start;
        return outcome;
    }
    case debugger_key_t: {
        DebuggerOutcome outcome;
        outcome.ask = DebuggerAsk::nop_count;
        return outcome;
    }
    case debugger_key_tab:
        if (!ctrl)
            return {};
        g_debugger_focus = 1 - g_debugger_focus;
        return repaint(repaint_all | refocus_keys);
    default:
        return g_debugger_focus == 0 ? scroll_window(key) : memory_key(key);
    }
}

DebuggerOutcome debugger_run()
{
    // Replaces any address left by debugger_run_to_next with one above the 24-bit range.
    g_run_to_address = 0xFFFFFFFF;
    return start_debug_run();
}

DebuggerOutcome debugger_run_to_next()
{
    // This is the next instruction in memory, not the next one executed: at a subroutine call, the
    // subroutine runs before the stop is reached.
    g_run_to_address = disasm_at(g_cpu_context.pc);
    return start_debug_run();
}

DebuggerOutcome debugger_run_nops(std::int32_t count)
{
    const std::int32_t limit = debugger_nop_count_limit;
    // Must come before the multiplication: the limit times 4 is 2147483644, and one NOP more would
    // overflow the signed 32-bit target.
    count = count > limit ? limit : count < -limit ? -limit : count;
    g_cycle_target = count * 4;
    return debugger_run();
}

DebuggerOutcome debugger_step()
{
    machine_step(MachineStepMode::instruction, shell_end_frame);
    debugger_keep_pc_in_view();
    return repaint(repaint_all);
}

DebuggerOutcome debugger_skip()
{
    // Only the PC changes; the skipped instruction's effects on registers and memory do not
    // happen.
    g_cpu_context.pc = disasm_at(g_cpu_context.pc);
    debugger_keep_pc_in_view();
    return repaint(repaint_all);
}

DebuggerOutcome debugger_go_to(std::uint32_t address)
{
    g_disasm_window_start = address;
    debugger_find_window_end();
    return repaint(repaint_all);
}

DebuggerOutcome debugger_dump_at(std::uint32_t address)
{
    g_dump_start = address;
    g_dump_cursor = address;
    g_dump_low_nibble = 0;
    return repaint(repaint_all);
}

DebuggerOutcome debugger_memory_click(std::int32_t x, std::int32_t y)
{
    DebuggerOutcome outcome;
    // The hex bytes start at x 64, each 24 pixels wide and 16 high. A click at (130, 35) is column
    // 2 of row 2, byte 18 of the dump. A click elsewhere in the pane leaves the cursor alone but
    // still takes the focus.
    if (x >= 64 && x < 64 + 24 * dump_row_bytes && y >= 0 && y < row_height * 16) {
        // The caret keeps its digit: after a lone high digit typed, the next
        // digit writes the low half of the byte clicked.
        g_dump_cursor = g_dump_start + static_cast<std::uint32_t>((x - 64) / 24 + dump_row_bytes * (y / row_height));
        outcome.repaint |= repaint_memory;
    }
    take_focus(outcome, 1);
    return outcome;
}

DebuggerOutcome debugger_disassembly_click(std::int32_t x, std::int32_t y)
{
    DebuggerOutcome outcome;
    // Only the sixteen lines shown take breakpoints.
    if (x >= 0 && x < 64 && y >= 0 && y < row_height * window_lines) {
        // Instructions differ in length, so a line's address is found only by walking from the
        // top: y 40 takes two steps to the third line.
        disasm_set_address(g_disasm_window_start);
        for (std::int32_t i = 0; i < y / row_height; ++i)
            disasm_next();
        // This assignment replaces the whole outcome, so the repaint bits have to be added after
        // it.
        outcome = debugger_toggle_breakpoint(disasm_get_address());
        outcome.repaint |= repaint_disassembly;
    }
    take_focus(outcome, 0);
    return outcome;
}

DebuggerOutcome debugger_toggle_breakpoint(std::uint32_t address)
{
    // The debug run compares the 24-bit PC, so that is what is kept.
    address &= 0xFFFFFF;
    DebuggerOutcome outcome;
    const std::int32_t count = debugger_breakpoints_set();
    for (std::int32_t i = 0; i < count; ++i) {
        if (g_breakpoints[i] == address) {
            // Closes the gap and keeps the order, so that indexes still match the list box's
            // lines: removing 1 of 4 entries at index 1 moves entries 2 and 3 down to 1 and 2.
            for (std::int32_t j = i; j + 1 < count; ++j)
                g_breakpoints[j] = g_breakpoints[j + 1];
            g_breakpoint_count = count - 1;
            outcome.breakpoint_removed = i;
            return outcome;
        }
    }
    // When the list is full, both indexes stay at -1 and the caller sees no change.
    if (count < breakpoint_capacity) {
        g_breakpoints[count] = address;
        g_breakpoint_count = count + 1;
        outcome.breakpoint_added = count;
    }
    return outcome;
}

std::uint32_t debugger_address_from_text(const char* text)
{
    // As "%x" scans: blanks, a sign, an optional 0x, then hex digits; the
    // low 32 bits of what was typed.
    const char* p = text;
    const bool negative = scan_sign(p);
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    // The prefix is skipped only when a hex digit follows it; a bare "0x" reads as the digit 0 and
    // stops at the x.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digit(p[2]) >= 0)
        p += 2;
    // Digits beyond eight push the first ones out at the top: "123456789" gives 0x23456789. A
    // minus negates modulo 2^32, so "-10" gives 0xFFFFFFF0.
    std::uint32_t value = 0;
    for (; digit(*p) >= 0; ++p)
        value = value << 4 | static_cast<std::uint32_t>(digit(*p));
    return negative ? 0u - value : value;
}

std::int32_t debugger_nop_count_from_text(const char* text)
{
    // As "%d" scans, but a count too large for the target is held at the
    // limit rather than overflowing.
    const char* p = text;
    const bool negative = scan_sign(p);
    // Needs 64 bits: a value held at the limit can still be multiplied by 10 before it is cut
    // back. "999999999" ends as 536870911.
    std::int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > debugger_nop_count_limit)
            value = debugger_nop_count_limit;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::int32_t debugger_breakpoints_set()
{
    // Holding the count to the array's bounds keeps the loops over g_breakpoints inside it,
    // whatever the shared count says.
    return g_breakpoint_count < 0 ? 0 : g_breakpoint_count > breakpoint_capacity ? breakpoint_capacity
                                                                                  : g_breakpoint_count;
}

std::uint8_t debugger_peek_byte(std::uint32_t address)
{
    const auto word = static_cast<std::uint32_t>(cpu_peek_word(address & ~1u));
    // The 68000 is big-endian: the even address is the word's high byte. With $12AB at $1000,
    // $1000 reads $12 and $1001 reads $AB.
    return static_cast<std::uint8_t>(address & 1 ? word : word >> 8);
}

bool debugger_can_edit(std::uint32_t address)
{
    // The top byte is dropped first, so $FF000100 is judged as $000100. The RAM size is an
    // exclusive bound, while the ROM and cartridge ends are inclusive.
    const std::uint32_t a = address & 0xFFFFFF;
    const MemoryRegion& rom = g_machine_memory_map.read_byte_regions[memory_map_rom];
    return a < g_ram_size || (a >= rom.low && a <= rom.high) || (a >= cartridge_low && a <= cartridge_high);
}
