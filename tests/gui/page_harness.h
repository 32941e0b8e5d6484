// Korvo's pages driven as a user drives them, in a Windows test program on
// the Wine bench: the real start-up on the Windows host (main window,
// Direct3D, DirectInput, DirectSound) in a folder of the test's own, the
// pages opened by the main loop, their controls sent the messages that
// clicks and selections send, and the message boxes and the open-file
// dialog that the pages open answered as they come.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/romlist.h"
#include "app/settings.h"
#include "app/shell.h"
#include "app/win32/main_window.h"
#include "gui/top_bar.h"
#include "host/host.h"
#include "machine/sched.h"
#include "tests/media/media_folder.h" // its file reader

// A path of the build machine as the program sees it, on Wine's drive Z:.
inline std::string host_path(const char* path)
{
    std::string p = path;
    if (!p.empty() && p[0] == '/')
        p = "Z:" + p;
    for (char& c : p)
        if (c == '/')
            c = '\\';
    return p;
}

// The message boxes and the open-file dialog of the test's thread, answered
// as each one opens: a message box by the next answer queued (Yes or OK
// when none is), the open-file dialog with the file queued for it.
class DialogAnswers {
public:
    struct Seen {
        std::string text;
        std::string caption;
    };

    DialogAnswers()
    {
        s_self = this;
        hook_ = SetWindowsHookExA(WH_CBT, on_cbt, nullptr, GetCurrentThreadId());
    }
    ~DialogAnswers()
    {
        UnhookWindowsHookEx(hook_);
        s_self = nullptr;
    }
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;

    std::vector<Seen> boxes;       // every message box, in order
    std::deque<int> answers;       // IDYES, IDNO, IDOK... for the next boxes
    std::deque<std::string> files; // for the next open-file dialogs

    std::vector<std::string> texts() const
    {
        std::vector<std::string> t;
        for (const Seen& s : boxes)
            t.push_back(s.text);
        return t;
    }

private:
    static constexpr int message_text_id = 0xFFFF;
    static constexpr int file_name_combo = 0x47C; // cmb13
    static constexpr int file_name_edit = 0x480;  // edt1

    static LRESULT CALLBACK on_cbt(int code, WPARAM wparam, LPARAM lparam)
    {
        if (code == HCBT_ACTIVATE && s_self)
            s_self->answer(reinterpret_cast<HWND>(wparam));
        else if (code == HCBT_DESTROYWND && s_self)
            s_self->answered_.erase(reinterpret_cast<HWND>(wparam));
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }

    void answer(HWND dialog)
    {
        char name[16] = {};
        GetClassNameA(dialog, name, sizeof name);
        // The pages are dialogs too, but without the buttons that every
        // message box and the open-file dialog have.
        if (std::string(name) != "#32770" || !(GetDlgItem(dialog, IDOK) || GetDlgItem(dialog, IDYES)) ||
            !answered_.insert(dialog).second)
            return;
        if (GetDlgItem(dialog, file_name_combo) || GetDlgItem(dialog, file_name_edit)) {
            const std::string file = files.empty() ? "" : files.front();
            if (!files.empty())
                files.pop_front();
            SetDlgItemTextA(dialog, file_name_combo, file.c_str());
            SetDlgItemTextA(dialog, file_name_edit, file.c_str());
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(file.empty() ? IDCANCEL : IDOK, BN_CLICKED), 0);
            return;
        }
        char text[1024] = {};
        char caption[512] = {};
        GetDlgItemTextA(dialog, message_text_id, text, sizeof text);
        GetWindowTextA(dialog, caption, sizeof caption);
        boxes.push_back({text, caption});
        int reply = IDOK;
        if (!answers.empty()) {
            reply = answers.front();
            answers.pop_front();
        } else if (GetDlgItem(dialog, IDYES)) {
            reply = IDYES;
        }
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(reply, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, reply)));
    }

    inline static DialogAnswers* s_self = nullptr;
    HHOOK hook_ = nullptr;
    std::set<HWND> answered_;
};

// Korvo started once for the whole test program (the instance mutex lets
// one start-up into a process), in a folder of its own, with a TOS image
// that the program names; shut down when the program ends. Its settings are
// the defaults but for the image and no full screen.
class KorvoOnWine : public ::testing::Environment {
public:
    using MakeTos = std::string (*)();
    explicit KorvoOnWine(MakeTos make_tos) : make_tos_(make_tos) {}

    void SetUp() override
    {
        // Test programs run at once never share a folder.
        folder_ = std::filesystem::temp_directory_path() / ("korvo_pages_" + std::to_string(GetCurrentProcessId()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
        tos_ = make_tos_();
        ShellSession session;
        session.keep_default_snapshot = false;
        session.save_settings = false;
        session.override_settings = [] {
            bAskFullscreen = 0;
            bFullscreen = 0;
        };
        session.tos_path = tos_.c_str();
        int exit_code = 0;
        s_started = shell_startup("", session, &exit_code);
        ASSERT_TRUE(s_started) << "the start-up ended with " << exit_code;
    }
    void TearDown() override
    {
        if (s_started)
            shell_shutdown();
        s_started = false;
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    static bool started() { return s_started; }

    // Opens a page as the top bar's button does (from the running machine,
    // as F12 does).
    static HWND open(std::int32_t page)
    {
        if (g_run_state != run_gui) {
            g_page_to_open = page;
            shell_set_run_state(run_gui);
            pass();
        } else {
            g_page_to_open = page;
            gui_show_page(page);
        }
        pump();
        return g_page_window;
    }

    // Leaves the GUI for the running machine, as Run does.
    static void run()
    {
        g_hover_button = -1;
        gui_show_page(page_none);
        shell_set_run_state(run_running);
    }

    // Main-loop passes until n more frames have run.
    static void frames(std::int32_t n)
    {
        const std::int32_t end = g_sched.frame_counter + n;
        for (int guard = 0; g_sched.frame_counter < end && guard < 8 * n + 64; ++guard)
            pass();
    }

    // The messages waiting (a posted request, the repaints) are handled.
    static void pump()
    {
        for (int i = 0; i < 20; ++i) {
            shell_pump_messages();
            Sleep(5);
        }
    }

    static void pass() { shell_main_loop_pass(); }

private:
    MakeTos make_tos_;
    std::filesystem::path folder_;
    std::filesystem::path previous_;
    std::string tos_;
    inline static bool s_started = false;
};

// The controls of a page.
inline HWND control(HWND page, int id) { return GetDlgItem(page, id); }

inline std::string text_of(HWND page, int id)
{
    char text[512] = {};
    GetDlgItemTextA(page, id, text, sizeof text);
    return text;
}

inline bool enabled(HWND page, int id) { return IsWindowEnabled(control(page, id)) != 0; }
inline bool visible(HWND page, int id) { return (GetWindowLongA(control(page, id), GWL_STYLE) & WS_VISIBLE) != 0; }
inline bool ticked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

// A button, box or radio clicked: the control itself sends its page the
// command (and ticks itself first).
inline void click(HWND page, int id) { SendMessageA(control(page, id), BM_CLICK, 0, 0); }

// The texts of a list view's rows in the column.
inline std::vector<std::string> list_texts(HWND list, int column = 0)
{
    std::vector<std::string> rows;
    const int n = ListView_GetItemCount(list);
    for (int i = 0; i < n; ++i) {
        char text[256] = {};
        ListView_GetItemText(list, i, column, text, sizeof text);
        rows.push_back(text);
    }
    return rows;
}

inline int list_row(HWND list, const std::string& text)
{
    const std::vector<std::string> rows = list_texts(list);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == text)
            return static_cast<int>(i);
    return -1;
}

// A row selected as a click selects it, the selection mark with it: the
// list tells its page.
inline void select_row(HWND list, int row)
{
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetSelectionMark(list, row);
}
