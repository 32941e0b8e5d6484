// The main window of korvo.exe and the GUI frame over it.
#pragma once

#include <windows.h>

extern HINSTANCE g_instance;
extern HWND g_main_window;
extern HWND g_top_bar_window;
extern HWND g_page_window;

LRESULT CALLBACK shell_main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
