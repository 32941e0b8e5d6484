// The dialog procedures of the four GUI pages, which the page switch creates
// under the top bar.
#pragma once

#include <windows.h>

INT_PTR CALLBACK debugger_page_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK diskpage_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK optpage_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK snappage_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
