// What the three pages' dialogs share: the black background and the
// colours of their texts, the request to leave the GUI for the running
// machine, and small helpers over their controls.
#pragma once

#include <windows.h>

#include <string>

// Posted by a page to itself: the GUI is left and the machine runs. A page
// never destroys itself inside a control's notification (the list view's
// own code would go on with a destroyed window); the pump takes this
// message once the notification is over.
inline constexpr UINT gui_leave_message = WM_APP + 27;

// At WM_INITDIALOG: the dialogs' window class paints black from now on.
void gui_page_make_black(HWND page);
// The messages every page answers alike: the dialog's own background and
// the leave request. True when the message was one of them.
bool gui_page_common(HWND page, UINT message, INT_PTR* result);
// WM_CTLCOLORSTATIC: the pages' text colour over a transparent
// background, or, with opaque, over black cells; the black brush fills
// behind it.
INT_PTR gui_page_static_colour(HDC dc, bool opaque);
// Asks the page to leave the GUI once the current message is handled.
void gui_page_post_leave(HWND page);

void gui_set_text(HWND page, int id, const std::string& text);
void gui_show_control(HWND page, int id, bool visible);
void gui_enable(HWND page, int id, bool enabled);
void gui_tick(HWND page, int id, bool ticked);
bool gui_ticked(HWND page, int id);
