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

// What a page does with the messages it answers. Every page makes its
// dialogs' window class paint black as it opens, paints its static texts
// in its text colour over a transparent background (or, with opaque, over
// black cells), and takes the leave request. A message that the page does
// not answer goes to the dialog manager's own handling, on which the
// controls' clicks and the pointer's hit tests depend.
struct PageHandlers {
    void (*open)(HWND page);
    void (*notify)(HWND page, NMHDR* header); // none for a page without notifications
    void (*command)(HWND page, int id);
    bool opaque_texts;
    // Any other message the page answers: true when it did, with its result.
    bool (*other)(HWND page, UINT message, LPARAM lparam, INT_PTR* result);
};
INT_PTR gui_page_procedure(const PageHandlers& handlers, HWND page, UINT message, WPARAM wparam, LPARAM lparam);
// Asks the page to leave the GUI once the current message is handled.
void gui_page_post_leave(HWND page);

// The boxes and radios of a page, drawn dim while disabled (the page does
// so as it opens); the colour of their labels then.
inline constexpr COLORREF gui_disabled_text_colour = RGB(90, 90, 120);
void gui_dim_disabled_boxes(HWND page);

void gui_set_text(HWND page, int id, const std::string& text);
void gui_show_control(HWND page, int id, bool visible);
void gui_enable(HWND page, int id, bool enabled);
void gui_tick(HWND page, int id, bool ticked);
bool gui_ticked(HWND page, int id);
