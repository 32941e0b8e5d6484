// korvo.exe's entry point: the start-up, the main loop and the shut-down of
// the shell, around the Windows host.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "app/shell.h"
#include "host/host.h"
#include "host/win32/audio.h"
#include "machine/sched.h"

namespace {

// For the test of the emulation's pacing: with KORVO_FRAME_LOG naming a
// file, korvo.exe appends to it, once a second, a line "MILLISECONDS
// FRAMES SAMPLES": the host's clock, the frames emulated and the samples the
// sound device played since start-up.
class FrameLog {
public:
    FrameLog()
    {
        if (const char* path = std::getenv("KORVO_FRAME_LOG"))
            file_ = std::fopen(path, "a");
    }
    ~FrameLog()
    {
        if (file_)
            std::fclose(file_);
    }
    void tick()
    {
        if (!file_)
            return;
        const std::uint32_t now = host_milliseconds();
        if (now - last_ < 1000)
            return;
        last_ = now;
        std::fprintf(file_, "%u %d %u\n", static_cast<unsigned>(now), static_cast<int>(g_sched.frame_counter),
                     static_cast<unsigned>(audio_samples_played_since_startup()));
        std::fflush(file_);
    }

private:
    std::FILE* file_ = nullptr;
    std::uint32_t last_ = 0;
};

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR command_line, int)
{
    int exit_code = 0;
    if (!shell_startup(command_line, ShellSession{}, &exit_code))
        return exit_code;
    FrameLog frame_log;
    while (shell_main_loop_pass())
        frame_log.tick();
    return shell_shutdown();
}
