// The debugger page of korvo.exe (dialog 135, whose procedure
// debugger_page_proc is in gui/pages.h): the painters that draw the panes'
// texts with GDI, and the two modal dialogs that ask for an address and a
// NOP count.
#pragma once

#include <windows.h>

#include <cstdint>

// The break-on-interrupt boxes' control ids, by scheduler event code.
extern const int g_irq_break_boxes[8];

// Each takes the page's device context, draws its part and gives it back.
void debugger_paint_titles(HWND page);
void debugger_paint_registers(HWND page);
void debugger_paint_disassembly(HWND page);
void debugger_paint_memory(HWND page);

// Dialog 142 ("Set Memory Address", hex) and dialog 144 ("NOP to reach
// (decimal)"), modal over the owner. On OK the value read is stored and the
// result is true; on Cancel the variable is left alone.
bool debugger_ask_address(HWND owner, std::uint32_t* address);
bool debugger_ask_nop_count(HWND owner, std::int32_t* count);
INT_PTR CALLBACK debugger_address_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK debugger_nop_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
