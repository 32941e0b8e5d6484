// korvo.exe's entry point: the start-up, the main loop and the shut-down of
// the shell, around the Windows host.
#include <windows.h>

#include "app/shell.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR command_line, int)
{
    int exit_code = 0;
    if (!shell_startup(command_line, ShellSession{}, &exit_code))
        return exit_code;
    while (shell_main_loop_pass()) {
    }
    return shell_shutdown();
}
