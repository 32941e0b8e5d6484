// The debugger page's state and what its keys and clicks do to the machine
// and to the page: the disassembly window that follows the PC, the memory
// dump with its cursor, the breakpoints, single steps and the starts of
// debug runs. The Windows page (debugger/win32) turns messages into these
// calls and redraws what each one says; the texts it draws come from
// debugger/panes.h.
#pragma once

#include <cstdint>

// Which pane has the keys: 0 the disassembly, 1 the memory dump.
extern std::int32_t g_debugger_focus;
// The first of the sixteen disassembled lines and the address after the
// sixteenth instruction.
extern std::uint32_t g_disasm_window_start;
extern std::uint32_t g_disasm_window_end;
// The memory dump: its first address (16 rows of 8 bytes), the byte under
// the caret, and whether the next hex digit writes that byte's low half.
// Addresses are not bounded; memory is reached by their low 24 bits.
extern std::uint32_t g_dump_start;
extern std::uint32_t g_dump_cursor;
extern std::uint8_t g_dump_low_nibble;
// One letter per SR bit, by bit number; a blank for the bits without one.
extern const char g_sr_flag_letters[17];

// The most NOPs that T takes: their cycles (4 each) must fit the signed
// cycle target.
inline constexpr std::int32_t debugger_nop_count_limit = (1 << 29) - 1;

// What the page does after an action.
enum DebuggerRepaint : std::uint32_t {
    repaint_titles = 1u << 0,
    repaint_registers = 1u << 1,
    repaint_disassembly = 1u << 2,
    repaint_memory = 1u << 3,
    repaint_floppy = 1u << 4,
    repaint_caret = 1u << 5,       // only the caret moved
    repaint_edited_byte = 1u << 6, // the byte at edited_address is redrawn in place
    repaint_all = repaint_titles | repaint_registers | repaint_disassembly | repaint_memory | repaint_floppy,
    refocus_keys = 1u << 7, // the keyboard focus goes back to where the page takes its keys
    page_left = 1u << 8,            // the GUI was left for a debug run: the page is gone
};

// A dialog that the page opens before the action can be done.
enum class DebuggerAsk { none, window_start, dump_start, nop_count };

struct DebuggerOutcome {
    std::uint32_t repaint = 0;
    DebuggerAsk ask = DebuggerAsk::none;
    std::uint32_t edited_address = 0;
    // The breakpoint list box's change: the line added at the end, or the
    // line removed, by index; -1 for none.
    std::int32_t breakpoint_added = -1;
    std::int32_t breakpoint_removed = -1;
};

// The Windows virtual-key codes that the page acts on; the page passes the
// codes of its key messages on unchanged.
enum DebuggerKey : std::uint32_t {
    debugger_key_backspace = 0x08,
    debugger_key_tab = 0x09,
    debugger_key_page_up = 0x21,
    debugger_key_page_down = 0x22,
    debugger_key_home = 0x24,
    debugger_key_left = 0x25,
    debugger_key_up = 0x26,
    debugger_key_right = 0x27,
    debugger_key_down = 0x28,
    debugger_key_delete = 0x2E,
    debugger_key_0 = 0x30, // to 0x39
    debugger_key_a = 0x41, // to 0x46 for the hex digits
    debugger_key_g = 0x47,
    debugger_key_m = 0x4D,
    debugger_key_t = 0x54,
    debugger_key_numpad_0 = 0x60, // to 0x69
    debugger_key_f5 = 0x74,
    debugger_key_f6 = 0x75,
    debugger_key_f7 = 0x76,
    debugger_key_f8 = 0x77,
};

// The window walks sixteen instructions from its start to find its end.
void debugger_find_window_end();
// Rebuilds the window at the PC when the PC lies outside it (compared as
// signed numbers).
void debugger_keep_pc_in_view();

// A key pressed on the page, Ctrl held or not.
DebuggerOutcome debugger_key(std::uint32_t key, bool ctrl);

// F5: a debug run to the next stop; F7: a run to the instruction after the
// current one. Both leave the GUI.
DebuggerOutcome debugger_run();
DebuggerOutcome debugger_run_to_next();
// T once the count is given: a debug run until that many NOPs' cycles have
// passed since the frame's start (the count is held to what the target can
// take; 0 or less never stops the run).
DebuggerOutcome debugger_run_nops(std::int32_t count);
// F6: the due events, then one instruction or the interrupt they queued.
DebuggerOutcome debugger_step();
// F8: the current instruction is skipped, not run.
DebuggerOutcome debugger_skip();
// G and M once the address is given: the window, or the dump, starts there.
DebuggerOutcome debugger_go_to(std::uint32_t address);
DebuggerOutcome debugger_dump_at(std::uint32_t address);

// The left button in a pane, at the pane's client coordinates: in the
// memory dump (press, double click or drag) it puts the cursor on a byte;
// in the disassembly (press or double click) the address column sets or
// clears a breakpoint on the line's instruction.
DebuggerOutcome debugger_memory_click(std::int32_t x, std::int32_t y);
DebuggerOutcome debugger_disassembly_click(std::int32_t x, std::int32_t y);

// Sets the breakpoint at the 24-bit address, or clears it when it is set;
// a 257th is not added.
DebuggerOutcome debugger_toggle_breakpoint(std::uint32_t address);

// The breakpoints in use: the count, held to the list's capacity.
std::int32_t debugger_breakpoints_set();

// The two dialogs' texts as their OK reads them: hexadecimal for an
// address, decimal for a NOP count; text that does not scan gives 0.
std::uint32_t debugger_address_from_text(const char* text);
std::int32_t debugger_nop_count_from_text(const char* text);

// The byte at an address as the debugger reads it: through cpu_peek_word,
// all ones where nothing is mapped.
std::uint8_t debugger_peek_byte(std::uint32_t address);
// The memory dump edits RAM, ROM and the cartridge area only.
bool debugger_can_edit(std::uint32_t address);
