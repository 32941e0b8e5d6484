// Until the debugger page exists, it is an empty black dialog.
#include "gui/pages.h"

namespace {

INT_PTR empty_page(HWND dialog, UINT message)
{
    switch (message) {
    case WM_INITDIALOG:
        // The dialogs' class paints black from now on, the top bar's too.
        SetClassLongPtrA(dialog, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(GetStockObject(BLACK_BRUSH)));
        return TRUE;
    case WM_CTLCOLORDLG:
        return reinterpret_cast<INT_PTR>(GetStockObject(BLACK_BRUSH));
    default:
        return FALSE;
    }
}

} // namespace

INT_PTR CALLBACK debugger_page_proc(HWND dialog, UINT message, WPARAM, LPARAM) { return empty_page(dialog, message); }
