// The dialog procedures of the four GUI pages, which the page switch creates
// under the top bar.
#pragma once

#include <windows.h>

INT_PTR CALLBACK debugger_page_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK diskpage_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK optpage_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK snappage_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// The disk browser's "Insert": the picked image into drive A, and after a
// successful insertion the question whether to reset and run.
void diskpage_insert_selected(HWND page);
// The fill of the options page's adapter and refresh-rate combos, and the
// state of its rendering radios and filtering box.
void optpage_fill_video_combos(HWND page);
void optpage_update_render_controls(HWND page);
// Paints a 400 x 300 picture (16-bit RGB555, rows bottom-up) into the
// snapshots page's picture area.
void snappage_paint_preview(HWND page, const void* pixels);
