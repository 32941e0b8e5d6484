// What the debugger page's panes show, as texts placed in pixels from each
// pane's top-left corner, in the stock fixed-pitch font (8 pixels a
// character, 16 a row): the registers, the disassembly window around the
// PC with its breakpoint marks, the memory dump and its caret, and the
// floppy controller's fields. The Windows page draws them as they are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Colours as GDI takes them: red in the low byte, blue in the third.
constexpr std::uint32_t pane_rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | g << 8 | b << 16; }
inline constexpr std::uint32_t pane_text_colour = pane_rgb(200, 200, 255);
inline constexpr std::uint32_t pane_background = pane_rgb(0, 0, 0);
inline constexpr std::uint32_t pane_flag_clear_colour = pane_rgb(66, 66, 85);
inline constexpr std::uint32_t pane_pc_colour = pane_rgb(255, 255, 255);
inline constexpr std::uint32_t pane_pc_background = pane_rgb(50, 50, 127);
inline constexpr std::uint32_t pane_mark_colour = pane_rgb(255, 0, 0);
inline constexpr std::uint32_t pane_title_focus_background = pane_rgb(255, 50, 63);
inline constexpr std::int32_t pane_row_height = 16;

// A text on an opaque background; or, with mark set, a breakpoint's
// circle filled in the mark colour in the 10 x 10 box whose top-left is
// at x, y.
struct PaneText {
    std::int32_t x;
    std::int32_t y;
    std::uint32_t colour;
    std::uint32_t background;
    std::string text;
    bool mark = false;
};

// Twelve rows: D0-D7 and A0-A7 with the memory at each address register,
// SR with the inactive stack pointer and the memory there, the flag
// letters (lit when set) and the PC, the odometer, the video address.
std::vector<PaneText> debugger_register_texts();
// Sixteen lines from the window's start: address and instruction, the
// PC's line highlighted, a mark on each line that holds a breakpoint.
std::vector<PaneText> debugger_disassembly_texts();
// Sixteen rows of eight bytes from the dump's start: address, hex, text.
std::vector<PaneText> debugger_memory_texts();
// An edited byte's two digits and its character, drawn again in place
// (this draws characters from $80 up as themselves).
std::vector<PaneText> debugger_edited_byte_texts(std::uint32_t address);
// Where the caret stands: on the cursor byte's high or low digit.
void debugger_caret_position(std::int32_t* x, std::int32_t* y);

// The WD1772 and DMA fields beside the breakpoints.
struct FloppyFields {
    std::string track;
    std::string sector;
    std::string data;
    std::string direction;
    std::string address;
    std::string enabled;
    std::string block_size;
};
FloppyFields debugger_floppy_fields();
