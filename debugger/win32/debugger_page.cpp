// The debugger page: WM_KEYDOWN (handed on by the main window), clicks in
// the panes (as the message pump reports them with 0xDEAD) and the boxes
// turn into the portable actions of debugger/debugger.h, and whatever each
// action says is drawn again with GDI from the texts of debugger/panes.h.
#include "debugger/win32/debugger_page.h"

#include <windowsx.h>

#include <cstdio>
#include <vector>

#include "app/win32/main_window.h"
#include "debugger/debugger.h"
#include "debugger/panes.h"
#include "debugger/run_control.h"
#include "debugger/win32/debugger_resource.h"
#include "gui/pages.h"
#include "gui/resource.h"
#include "gui/top_bar.h"

const int g_irq_break_boxes[8] = {IDC_DEBUGGER_VBL,     IDC_DEBUGGER_HBL,     IDC_DEBUGGER_TIMER_A,
                                  IDC_DEBUGGER_TIMER_B, IDC_DEBUGGER_TIMER_C, IDC_DEBUGGER_TIMER_D,
                                  IDC_DEBUGGER_ACIA,    IDC_DEBUGGER_FDC};

namespace {

// The client position of a control's top-left corner, where its pane or
// title is drawn.
POINT anchor(HWND page, int id)
{
    RECT r = {};
    GetWindowRect(GetDlgItem(page, id), &r);
    POINT at = {r.left, r.top};
    ScreenToClient(page, &at);
    return at;
}

// A device context of the page in the panes' font and colours.
class PageDc {
public:
    PageDc(HWND page, int font) : page_(page), dc_(GetDC(page))
    {
        old_font_ = SelectObject(dc_, GetStockObject(font));
        SetBkMode(dc_, OPAQUE);
    }
    ~PageDc()
    {
        SelectObject(dc_, old_font_);
        ReleaseDC(page_, dc_);
    }
    PageDc(const PageDc&) = delete;
    PageDc& operator=(const PageDc&) = delete;

    void text(POINT at, std::int32_t x, std::int32_t y, const char* text, int length, COLORREF colour,
              COLORREF background)
    {
        SetTextColor(dc_, colour);
        SetBkColor(dc_, background);
        TextOutA(dc_, at.x + x, at.y + y, text, length);
    }
    void texts(POINT at, const std::vector<PaneText>& texts)
    {
        for (const PaneText& t : texts) {
            if (t.mark)
                Ellipse(dc_, at.x + t.x, at.y + t.y, at.x + t.x + 10, at.y + t.y + 10);
            else
                text(at, t.x, t.y, t.text.data(), static_cast<int>(t.text.size()), t.colour, t.background);
        }
    }
    HDC dc() const { return dc_; }

private:
    HWND page_;
    HDC dc_;
    HGDIOBJ old_font_;
};

void place_caret(HWND page)
{
    const POINT at = anchor(page, IDC_DEBUGGER_MEMORY);
    std::int32_t x = 0;
    std::int32_t y = 0;
    debugger_caret_position(&x, &y);
    SetCaretPos(at.x + x, at.y + y);
}

void paint_floppy_fields(HWND page)
{
    const FloppyFields f = debugger_floppy_fields();
    SetDlgItemTextA(page, IDC_DEBUGGER_TRACK, f.track.c_str());
    SetDlgItemTextA(page, IDC_DEBUGGER_SECTOR, f.sector.c_str());
    SetDlgItemTextA(page, IDC_DEBUGGER_DATA, f.data.c_str());
    SetDlgItemTextA(page, IDC_DEBUGGER_DIRECTION, f.direction.c_str());
    SetDlgItemTextA(page, IDC_DEBUGGER_DMA_ADDRESS, f.address.c_str());
    SetDlgItemTextA(page, IDC_DEBUGGER_DMA_ENABLED, f.enabled.c_str());
    SetDlgItemTextA(page, IDC_DEBUGGER_BLOCK_SIZE, f.block_size.c_str());
}

void refresh_all(HWND page)
{
    debugger_paint_titles(page);
    debugger_paint_registers(page);
    debugger_paint_disassembly(page);
    debugger_paint_memory(page);
    paint_floppy_fields(page);
}

// The page takes the keyboard focus once it shows.
constexpr UINT refocus_message = WM_APP + 1;

// The page is a window of its own beside the main window, and activating
// the main window while the GUI shows would put it over the GUI's windows
// (under Wine they are then no longer drawn). So the page keeps the
// keyboard focus itself, on the pane that has the keys: their statics
// ask the dialog manager for every key, which the message pump then hands
// the page (gui_consumed_message). Keys that reach the main window come
// through its procedure as WM_KEYDOWN.
LRESULT CALLBACK pane_static_proc(HWND pane, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_GETDLGCODE)
        return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS | DLGC_WANTMESSAGE;
    const auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(pane, GWLP_USERDATA));
    return CallWindowProcA(original, pane, message, wparam, lparam);
}

void take_keys(HWND page)
{
    SetFocus(GetDlgItem(page, g_debugger_focus ? IDC_DEBUGGER_MEMORY : IDC_DEBUGGER_DISASSEMBLY));
}

void add_breakpoint_line(HWND page, std::int32_t index)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(g_breakpoints[index] & 0xFFFFFF));
    SendDlgItemMessageA(page, IDC_DEBUGGER_BREAKPOINTS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

// Draws again what an action changed. After a run was started the page
// is gone, and nothing of it is touched.
void apply(HWND page, const DebuggerOutcome& outcome)
{
    if (outcome.repaint & page_left)
        return;
    if (outcome.breakpoint_removed >= 0)
        SendDlgItemMessageA(page, IDC_DEBUGGER_BREAKPOINTS, LB_DELETESTRING,
                            static_cast<WPARAM>(outcome.breakpoint_removed), 0);
    if (outcome.breakpoint_added >= 0)
        add_breakpoint_line(page, outcome.breakpoint_added);
    if (outcome.repaint & repaint_titles)
        debugger_paint_titles(page);
    if (outcome.repaint & repaint_registers)
        debugger_paint_registers(page);
    if (outcome.repaint & repaint_disassembly)
        debugger_paint_disassembly(page);
    if (outcome.repaint & repaint_memory)
        debugger_paint_memory(page);
    if (outcome.repaint & repaint_floppy)
        paint_floppy_fields(page);
    if (outcome.repaint & repaint_edited_byte) {
        HideCaret(page);
        {
            PageDc dc(page, ANSI_FIXED_FONT);
            dc.texts(anchor(page, IDC_DEBUGGER_MEMORY), debugger_edited_byte_texts(outcome.edited_address));
        }
        ShowCaret(page);
    }
    if ((outcome.repaint & repaint_caret) && !(outcome.repaint & repaint_memory))
        place_caret(page);
    if (outcome.repaint & refocus_keys)
        take_keys(page);
}

// A key, and the dialog it may ask for first; false when the page was left
// for a debug run and is gone.
bool key_down(HWND page, WPARAM key)
{
    DebuggerOutcome outcome = debugger_key(static_cast<std::uint32_t>(key), GetKeyState(VK_CONTROL) < 0);
    switch (outcome.ask) {
    case DebuggerAsk::window_start:
        if (debugger_ask_address(g_main_window, &g_disasm_window_start))
            outcome = debugger_go_to(g_disasm_window_start);
        break;
    case DebuggerAsk::dump_start:
        if (debugger_ask_address(g_main_window, &g_dump_start))
            outcome = debugger_dump_at(g_dump_start);
        break;
    case DebuggerAsk::nop_count: {
        std::int32_t count = 0;
        if (debugger_ask_nop_count(g_main_window, &count))
            outcome = debugger_run_nops(count);
        break;
    }
    case DebuggerAsk::none:
        break;
    }
    apply(page, outcome);
    return !(outcome.repaint & page_left);
}

// What the pump delivered to one of the page's controls: a key, or a
// left-button press, double click or drag in a pane, at the pane's client
// coordinates.
void consumed(HWND page, const MSG& consumed)
{
    if (GetParent(consumed.hwnd) != page)
        return;
    if (consumed.message == WM_KEYDOWN) {
        key_down(page, consumed.wParam);
        return;
    }
    const bool press = consumed.message == WM_LBUTTONDOWN || consumed.message == WM_LBUTTONDBLCLK;
    const bool drag = consumed.message == WM_MOUSEMOVE && (consumed.wParam & MK_LBUTTON);
    const int x = GET_X_LPARAM(consumed.lParam);
    const int y = GET_Y_LPARAM(consumed.lParam);
    const int id = GetDlgCtrlID(consumed.hwnd);
    if (id == IDC_DEBUGGER_MEMORY && (press || drag))
        apply(page, debugger_memory_click(x, y));
    else if (id == IDC_DEBUGGER_DISASSEMBLY && press)
        apply(page, debugger_disassembly_click(x, y));
}

void open_page(HWND page)
{
    for (const int pane : {IDC_DEBUGGER_DISASSEMBLY, IDC_DEBUGGER_MEMORY}) {
        HWND control = GetDlgItem(page, pane);
        SetWindowLongPtrA(control, GWLP_USERDATA, GetWindowLongPtrA(control, GWLP_WNDPROC));
        SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pane_static_proc));
    }
    SetClassLongPtrA(page, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(GetStockObject(BLACK_BRUSH)));
    SendDlgItemMessageA(page, IDC_DEBUGGER_BREAKPOINTS, WM_SETFONT,
                        reinterpret_cast<WPARAM>(GetStockObject(ANSI_FIXED_FONT)), FALSE);
    debugger_keep_pc_in_view();
    for (std::int32_t i = 0; i < debugger_breakpoints_set(); ++i)
        add_breakpoint_line(page, i);
    for (int event = 0; event < 8; ++event)
        CheckDlgButton(page, g_irq_break_boxes[event], g_irq_break_flags[event] ? BST_CHECKED : BST_UNCHECKED);
    CreateCaret(page, nullptr, 2, 14);
    SetCaretBlinkTime(600);
    ShowCaret(page);
    PostMessageA(page, refocus_message, 0, 0);
}

INT_PTR command(HWND page, WPARAM wparam)
{
    const int id = LOWORD(wparam);
    if (id >= IDC_DEBUGGER_TIMER_A && id <= IDC_DEBUGGER_FDC) {
        for (int event = 0; event < 8; ++event)
            g_irq_break_flags[event] = IsDlgButtonChecked(page, g_irq_break_boxes[event]) == BST_CHECKED;
    }
    // A box or the list clicked took the keyboard focus: it goes back to
    // the pane, where keys do not move it from control to control.
    if (HIWORD(wparam) == BN_CLICKED || HIWORD(wparam) == LBN_SELCHANGE)
        take_keys(page);
    refresh_all(page);
    return 0;
}

// The two input dialogs keep the value they read where their creation
// parameter points.
template <typename Value, Value (*read)(const char*), int edit>
INT_PTR input_dialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lparam);
        *reinterpret_cast<Value*>(lparam) = 0;
        SetFocus(GetDlgItem(dialog, edit));
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wparam) == IDOK) {
            char text[255] = {};
            GetDlgItemTextA(dialog, edit, text, sizeof text);
            *reinterpret_cast<Value*>(GetWindowLongPtrA(dialog, DWLP_USER)) = read(text);
            EndDialog(dialog, 1);
            return TRUE;
        }
        if (LOWORD(wparam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

template <typename Value>
bool ask(HWND owner, int dialog, DLGPROC procedure, Value* variable)
{
    Value value = 0;
    if (DialogBoxParamA(g_instance, MAKEINTRESOURCEA(dialog), owner, procedure, reinterpret_cast<LPARAM>(&value)) !=
        1)
        return false;
    *variable = value;
    return true;
}

} // namespace

void debugger_paint_titles(HWND page)
{
    struct Title {
        int anchor;
        const char* text;
        bool lit;
    };
    const Title titles[] = {
        {IDC_DEBUGGER_MEMORY_TITLE, "  Memory Dump :  ", g_debugger_focus == 1},
        {IDC_DEBUGGER_DISASSEMBLY_TITLE, "  Disassemlbly :  ", g_debugger_focus == 0},
        {IDC_DEBUGGER_REGISTERS_TITLE, "  Registers :  ", false},
    };
    PageDc dc(page, ANSI_VAR_FONT);
    for (const Title& t : titles)
        dc.text(anchor(page, t.anchor), 0, 0, t.text, lstrlenA(t.text), pane_text_colour,
                t.lit ? pane_title_focus_background : pane_background);
}

void debugger_paint_registers(HWND page)
{
    PageDc dc(page, ANSI_FIXED_FONT);
    dc.texts(anchor(page, IDC_DEBUGGER_REGISTERS), debugger_register_texts());
}

void debugger_paint_disassembly(HWND page)
{
    PageDc dc(page, ANSI_FIXED_FONT);
    HBRUSH red = CreateSolidBrush(pane_mark_colour);
    HGDIOBJ old_brush = SelectObject(dc.dc(), red);
    dc.texts(anchor(page, IDC_DEBUGGER_DISASSEMBLY), debugger_disassembly_texts());
    SelectObject(dc.dc(), old_brush);
    DeleteObject(red);
}

void debugger_paint_memory(HWND page)
{
    HideCaret(page);
    {
        PageDc dc(page, ANSI_FIXED_FONT);
        dc.texts(anchor(page, IDC_DEBUGGER_MEMORY), debugger_memory_texts());
    }
    place_caret(page);
    ShowCaret(page);
}

INT_PTR CALLBACK debugger_page_proc(HWND page, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_INITDIALOG:
        open_page(page);
        return 0;
    case WM_KEYDOWN:
        // Once a run has left the GUI the page is gone: the dialog manager
        // is told the message was handled, so nothing more is done with it.
        return key_down(page, wparam) ? 0 : TRUE;
    case WM_COMMAND:
        return command(page, wparam);
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(page, &paint);
        refresh_all(page);
        EndPaint(page, &paint);
        return 0;
    }
    case WM_DRAWITEM:
        // The panes' statics draw nothing: the painters draw over them.
        return TRUE;
    case WM_CTLCOLORSTATIC:
        SetBkMode(reinterpret_cast<HDC>(wparam), TRANSPARENT);
        SetTextColor(reinterpret_cast<HDC>(wparam), pane_text_colour);
        return reinterpret_cast<INT_PTR>(GetStockObject(BLACK_BRUSH));
    case WM_CTLCOLORDLG:
        return reinterpret_cast<INT_PTR>(GetStockObject(BLACK_BRUSH));
    case gui_consumed_message:
        consumed(page, *reinterpret_cast<const MSG*>(lparam));
        return IsWindow(page) ? FALSE : TRUE;
    case refocus_message:
        take_keys(page);
        return TRUE;
    case WM_DESTROY:
        DestroyCaret();
        return FALSE;
    default:
        return FALSE;
    }
}

bool debugger_ask_address(HWND owner, std::uint32_t* address)
{
    return ask(owner, IDD_DEBUGGER_ADDRESS, debugger_address_dialog_proc, address);
}

bool debugger_ask_nop_count(HWND owner, std::int32_t* count)
{
    return ask(owner, IDD_DEBUGGER_NOPS, debugger_nop_dialog_proc, count);
}

INT_PTR CALLBACK debugger_address_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    return input_dialog<std::uint32_t, debugger_address_from_text, IDC_DEBUGGER_ADDRESS_EDIT>(dialog, message, wparam,
                                                                                              lparam);
}

INT_PTR CALLBACK debugger_nop_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam)
{
    return input_dialog<std::int32_t, debugger_nop_count_from_text, IDC_DEBUGGER_NOPS_EDIT>(dialog, message, wparam,
                                                                                            lparam);
}
