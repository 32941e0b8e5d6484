// The GUI frame over the main window: the top bar (dialog 125) with its six
// picture buttons, and the switch between the four pages under it. Both
// dialogs exist only while the GUI is shown.
#pragma once

#include <windows.h>

#include <cstdint>

// The message the pump sends the top bar or the page after either consumed
// a message; the second parameter points at the consumed message.
inline constexpr UINT gui_consumed_message = 0xDEAD;
// The main window posts itself this message when it was activated: its
// procedure then puts the GUI back above it (gui_keep_above_main_window).
inline constexpr UINT gui_raise_message = WM_APP + 2;

// The page shown, -1 while the GUI is hidden.
extern std::int32_t g_current_page;
// The top bar button under the pointer, -1 for none.
extern std::int32_t g_hover_button;

// Each page's dialog and procedure, by GuiPage.
extern const WORD g_page_dialog_ids[4];
extern const DLGPROC g_page_procs[4];
// The top bar's unlit and lit picture controls, by button index.
extern const int g_top_bar_unlit_ids[6];
extern const int g_top_bar_lit_ids[6];

INT_PTR CALLBACK gui_top_bar_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Keeps the top bar and the page over the main window's client area when
// the window moves.
void gui_follow_main_window();
// Puts the windows the main window owns (the top bar, the page, a dialog
// or box it opened) back above it, in their order, after the main window
// was activated (a click on its caption, after another window or after a
// dialog it owned closed).
void gui_keep_above_main_window();
