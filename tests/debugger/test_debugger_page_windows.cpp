// The debugger page of korvo.exe on Windows: the shell starts with "-debug"
// around the real host, the GUI opens on the debugger page, and the page is
// driven through the message pump as a user drives it: keys to the window
// that has the keyboard focus, clicks posted to the panes and boxes, the
// two input dialogs filled in and confirmed. The machine is the small
// program of debug_machine.s.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/settings.h"
#include "app/shell.h"
#include "app/win32/main_window.h"
#include "cpu/cpu.h"
#include "debugger/debugger.h"
#include "debugger/panes.h"
#include "debugger/run_control.h"
#include "debugger/win32/debugger_resource.h"
#include "m68k/debug_machine.h"

namespace {

constexpr std::uint32_t k_loop = 0xFC0100;
constexpr std::uint32_t k_nop = 0xFC0106; // the third line from the loop
constexpr std::uint32_t k_vbl = 0xFC0140;
constexpr std::uint32_t k_probe = 0x2000; // the byte the loop reads into D2
const char* const k_rom_file = "debug_machine.img";

void passes(int n)
{
    for (int i = 0; i < n; ++i)
        shell_main_loop_pass();
}

// The keyboard focus is on a pane of the page.
bool pane_has_keys()
{
    HWND focus = GetFocus();
    return g_page_window && focus && GetParent(focus) == g_page_window &&
           (GetDlgCtrlID(focus) == IDC_DEBUGGER_DISASSEMBLY || GetDlgCtrlID(focus) == IDC_DEBUGGER_MEMORY);
}

// Passes until the page exists again and its pane has taken the keys.
bool page_shown()
{
    for (int i = 0; i < 2000 && !pane_has_keys(); ++i) {
        shell_main_loop_pass();
        Sleep(1);
    }
    return g_page_window != nullptr;
}

HWND control(int id) { return GetDlgItem(g_page_window, id); }

// A key pressed: its message goes to the window with the keyboard focus.
void press(UINT key)
{
    HWND focus = GetFocus();
    PostMessageA(focus ? focus : g_main_window, WM_KEYDOWN, key, 1);
    PostMessageA(focus ? focus : g_main_window, WM_KEYUP, key, 0xC0000001);
    passes(3);
}

void click(int id, int x, int y)
{
    PostMessageA(control(id), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageA(control(id), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    passes(3);
}

// The pixel a pane shows at a point of it.
COLORREF pixel(int pane, int x, int y)
{
    RECT r;
    GetWindowRect(control(pane), &r);
    POINT at = {r.left + x, r.top + y};
    ScreenToClient(g_page_window, &at);
    HDC dc = GetDC(g_page_window);
    const COLORREF colour = GetPixel(dc, at.x, at.y);
    ReleaseDC(g_page_window, dc);
    return colour;
}

// The text a modal input dialog is given, and OK pressed, from inside its
// own message loop.
std::string g_dialog_caption;
std::string g_dialog_text;
int g_dialog_edit = 0;

void CALLBACK fill_dialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = FindWindowA(nullptr, g_dialog_caption.c_str());
    if (!dialog)
        return;
    KillTimer(nullptr, timer);
    SetDlgItemTextA(dialog, g_dialog_edit, g_dialog_text.c_str());
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

void answer(UINT key, const char* caption, int edit, const char* text)
{
    g_dialog_caption = caption;
    g_dialog_edit = edit;
    g_dialog_text = text;
    SetTimer(nullptr, 0, 50, fill_dialog);
    press(key);
}

std::string list_line(int index)
{
    char text[32] = {};
    SendMessageA(control(IDC_DEBUGGER_BREAKPOINTS), LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
}

int list_count() { return static_cast<int>(SendMessageA(control(IDC_DEBUGGER_BREAKPOINTS), LB_GETCOUNT, 0, 0)); }

// F5, and passes until the debug run has stopped and the page is back.
bool runs_until_stopped()
{
    press(VK_F5);
    EXPECT_EQ(g_page_window, nullptr) << "the run leaves the GUI";
    for (int i = 0; i < 400000 && g_run_state == run_debug; ++i)
        shell_main_loop_pass();
    return g_run_state == run_gui && page_shown();
}

// One start-up for the whole program: korvo.exe's mutex and main window
// are made once per process, in a fresh folder of its own (the start-up
// makes its folders in the current one).
class DebuggerPageOnWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::filesystem::temp_directory_path() / ("korvo_debugger_" + std::to_string(GetCurrentProcessId()));
        std::filesystem::remove_all(s_folder);
        std::filesystem::create_directories(s_folder);
        s_previous = std::filesystem::current_path();
        std::filesystem::current_path(s_folder);
        std::FILE* file = std::fopen(k_rom_file, "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(k_m68k_debug_machine, 1, k_m68k_debug_machine_size, file);
        std::fclose(file);
        ShellSession session;
        session.keep_default_snapshot = false;
        session.save_settings = false;
        session.override_settings = [] {
            bAskFullscreen = 0;
            bFullscreen = 0;
            Machine = 0;
            RAMSize = 1;
        };
        session.tos_path = k_rom_file;
        int exit_code = 0;
        s_started = shell_startup("korvo.exe -debug", session, &exit_code);
        ASSERT_TRUE(s_started) << "the start-up ended with " << exit_code;
        g_page_to_open = page_debugger;
        ASSERT_TRUE(page_shown());
    }
    static void TearDownTestSuite()
    {
        if (s_started)
            shell_shutdown();
        std::filesystem::current_path(s_previous);
        std::error_code ignored;
        std::filesystem::remove_all(s_folder, ignored);
    }
    inline static bool s_started = false;
    inline static std::filesystem::path s_folder;
    inline static std::filesystem::path s_previous;
};

TEST_F(DebuggerPageOnWindows, OpensWithItsPanesAndTakesTheKeysOnTheDisassembly)
{
    ASSERT_TRUE(s_started);
    for (const int id : {IDC_DEBUGGER_REGISTERS, IDC_DEBUGGER_DISASSEMBLY, IDC_DEBUGGER_MEMORY,
                         IDC_DEBUGGER_BREAKPOINTS, IDC_DEBUGGER_VBL, IDC_DEBUGGER_FDC, IDC_DEBUGGER_TRACK}) {
        SCOPED_TRACE(id);
        ASSERT_NE(control(id), nullptr);
        EXPECT_TRUE(IsWindowVisible(control(id)));
    }
    EXPECT_FALSE(IsWindowVisible(control(IDC_DEBUGGER_REGISTERS_TITLE))) << "the titles' anchors stay hidden";
    EXPECT_EQ(GetFocus(), control(IDC_DEBUGGER_DISASSEMBLY));
    char text[16] = {};
    GetDlgItemTextA(g_page_window, IDC_DEBUGGER_DMA_ENABLED, text, sizeof text);
    EXPECT_STREQ(text, "Yes");
    // The first line is the PC's: drawn on the highlight, beyond its text too.
    EXPECT_EQ(g_disasm_window_start, g_cpu_context.pc);
    EXPECT_EQ(pixel(IDC_DEBUGGER_DISASSEMBLY, 64 + 8 * 40, 8), pane_pc_background);
    EXPECT_EQ(pixel(IDC_DEBUGGER_DISASSEMBLY, 64 + 8 * 40, 16 + 8), pane_background);

    // F6 runs the first instruction: the highlight moves to the second line.
    press(VK_F6);
    press(VK_F6);
    EXPECT_NE(g_cpu_context.pc, g_disasm_window_start);
    EXPECT_EQ(pixel(IDC_DEBUGGER_DISASSEMBLY, 64 + 8 * 40, 8), pane_background);
}

TEST_F(DebuggerPageOnWindows, ABreakpointClickedStopsTheRunThereAndIsMarked)
{
    ASSERT_TRUE(s_started);
    answer('G', "Set Memory Address", IDC_DEBUGGER_ADDRESS_EDIT, "fc0100");
    ASSERT_EQ(g_disasm_window_start, k_loop);
    click(IDC_DEBUGGER_DISASSEMBLY, 20, 2 * 16 + 5);
    ASSERT_EQ(g_breakpoint_count, 1);
    EXPECT_EQ(g_breakpoints[0], k_nop);
    ASSERT_EQ(list_count(), 1);
    EXPECT_EQ(list_line(0), "FC0106");
    EXPECT_EQ(pixel(IDC_DEBUGGER_DISASSEMBLY, 56, 2 * 16 + 7), pane_mark_colour);

    ASSERT_TRUE(runs_until_stopped());
    EXPECT_EQ(g_cpu_context.pc, k_nop);
    EXPECT_EQ(list_line(0), "FC0106") << "the page opens again with the list";
    EXPECT_EQ(pixel(IDC_DEBUGGER_DISASSEMBLY, 64 + 8 * 40, 2 * 16 + 8), pane_pc_background);
}

TEST_F(DebuggerPageOnWindows, AByteTypedIntoTheDumpIsWhatThe68000ReadsThere)
{
    ASSERT_TRUE(s_started);
    ASSERT_EQ(g_breakpoint_count, 1) << "the breakpoint of the test before";
    click(IDC_DEBUGGER_MEMORY, 64 + 5, 5);
    EXPECT_EQ(GetFocus(), control(IDC_DEBUGGER_MEMORY)) << "the dump has the keys";
    answer('M', "Set Memory Address", IDC_DEBUGGER_ADDRESS_EDIT, "2000");
    ASSERT_EQ(g_dump_start, k_probe);
    press('5');
    press('A');
    EXPECT_EQ(cpu_peek_word(k_probe) >> 8, 0x5A);
    EXPECT_EQ(g_dump_cursor, k_probe + 1);

    // Round the loop again to the breakpoint: the loop has read the byte.
    click(IDC_DEBUGGER_DISASSEMBLY, 100, 5);
    ASSERT_TRUE(runs_until_stopped());
    EXPECT_EQ(g_cpu_context.pc, k_nop);
    EXPECT_EQ(g_cpu_context.d[2] & 0xFF, 0x5Au);
}

TEST_F(DebuggerPageOnWindows, TheVblBoxStopsTheRunInTheVblHandler)
{
    ASSERT_TRUE(s_started);
    click(IDC_DEBUGGER_DISASSEMBLY, 20, 2 * 16 + 5); // the breakpoint cleared
    EXPECT_EQ(g_breakpoint_count, 0);
    EXPECT_EQ(list_count(), 0);
    click(IDC_DEBUGGER_VBL, 3, 3);
    ASSERT_EQ(IsDlgButtonChecked(g_page_window, IDC_DEBUGGER_VBL), BST_CHECKED);
    EXPECT_EQ(g_irq_break_flags[0], 1);
    EXPECT_TRUE(pane_has_keys()) << "the keys come back to a pane";
    ASSERT_TRUE(runs_until_stopped());
    EXPECT_EQ(g_cpu_context.pc, k_vbl);
    EXPECT_EQ(IsDlgButtonChecked(g_page_window, IDC_DEBUGGER_VBL), BST_CHECKED) << "the box is ticked again";
}

} // namespace
