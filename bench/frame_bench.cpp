// The frame benchmark: the whole machine without a window, through the
// same start-up, frames and shut-down as korvo.exe, on four workloads:
//
//   desktop  EmuTOS booting to its desktop and idling there, frames 0-999
//            from the cold start;
//   floppy   EmuTOS running BENCH.PRG (auto_cpu.s) from the AUTO folder of
//            a floppy that mtools makes here, 1,000 frames from the first
//            in which the program runs;
//   raster   raster.s on an ST: both borders open and eight palette
//            changes on every line, 1,000 frames after 50 to settle;
//   ste      ste.s on an STE: DMA sound and a blitter copy every frame,
//            1,000 frames after 50 to settle.
//
// For each it prints the frames per second of host time, the multiple of
// real time (50 frames a second) and the shares of the frame spent in the
// CPU slices (the scheduler's events among them), in the rendering and in
// the sound mix, as the frame's own profiling timers measure them; each the
// median of several runs, one run of every workload in turn so that the
// host's load falls on all of them alike. The shares are ratios of the
// timers' counter ticks, whatever the counter's rate.
//
//     korvo_frame_bench [runs] [workload]
//
// A workload named after the runs is the only one run (for a profiler).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>
#include <unistd.h>

#include <m68k/bench_raster.h>
#include <m68k/bench_ste.h>

#include "app/profile.h"
#include "app/settings.h"
#include "app/shell.h"
#include "host/headless/headless.h"
#include "machine/memory.h"
#include "machine/sched.h"

namespace {

namespace fs = std::filesystem;

constexpr long k_timed_frames = 1000;
constexpr long k_settle_frames = 50;
// EmuTOS has run the AUTO folder long before this many frames.
constexpr long k_boot_frames_at_most = 3000;
// What BENCH.PRG leaves at $3F0 once it runs.
constexpr std::uint32_t k_program_running = 0x4B6F7276;
constexpr double k_real_time_fps = 50.0;

// A workload: the machine, its TOS image, its floppy, and what must have
// happened before the timed frames begin.
struct Workload {
    const char* name;
    std::int32_t machine; // the machine flags: 1 for an STE
    std::string rom;
    std::string disk;     // empty: none
    enum class Start { cold, program_running, settled } start;
};

// One timed run.
struct Figures {
    double fps;
    double cpu, render, sound; // shares of the frame
};

std::uint32_t long_at(std::uint32_t address)
{
    const auto byte = [](std::uint32_t a) { return static_cast<std::uint32_t>(g_ram_base[a ^ 1]); };
    return byte(address) << 24 | byte(address + 1) << 16 | byte(address + 2) << 8 | byte(address + 3);
}

const Workload* g_current = nullptr;

void override_settings()
{
    bAskFullscreen = 0;
    Machine = g_current->machine;
    std::snprintf(DriveA, sizeof DriveA, "%s", g_current->disk.c_str());
}

// One frame of the running machine, its timers' spans in counter ticks.
// Each timer is cleared before the frame, so its accumulator holds the
// frame's one span (the first frame after the start-up has no span of the
// whole frame: that timer starts at the first frame end).
struct Spans {
    double total, graphics, sound;
};

Spans frame()
{
    for (ProfileTimer* t : {&g_profile_timer_total, &g_profile_timer_graphics, &g_profile_timer_sound}) {
        t->accumulated = 0;
        t->count = 0;
    }
    const std::int32_t first = g_sched.frame_counter;
    while (g_sched.frame_counter == first && g_run_state == run_running)
        shell_main_loop_pass();
    return {g_profile_timer_total.accumulated, g_profile_timer_graphics.accumulated,
            g_profile_timer_sound.accumulated};
}

std::optional<Figures> run(const Workload& w)
{
    headless_reset();
    // The sound goes where korvo.exe's goes, out of the process, and is not
    // kept in memory as the headless host keeps it for tests.
    g_headless_sound_sink = [](const std::int16_t*, std::int32_t) {};
    g_current = &w;
    ShellSession session;
    session.keep_default_snapshot = false;
    session.save_settings = false;
    session.override_settings = override_settings;
    session.tos_path = w.rom.c_str();
    int exit_code = 0;
    if (!shell_startup("", session, &exit_code)) {
        std::fprintf(stderr, "%s: the start-up failed\n", w.name);
        return std::nullopt;
    }
    shell_set_run_state(run_running);

    bool ready = true;
    if (w.start == Workload::Start::program_running) {
        long frames = 0;
        while (long_at(0x3F0) != k_program_running && frames++ < k_boot_frames_at_most)
            frame();
        ready = long_at(0x3F0) == k_program_running;
        if (!ready)
            std::fprintf(stderr, "%s: BENCH.PRG did not start\n", w.name);
    } else if (w.start == Workload::Start::settled) {
        for (long i = 0; i < k_settle_frames; ++i)
            frame();
    }

    Spans sum{0, 0, 0};
    const std::int32_t crashes = g_crash_count;
    const auto begin = std::chrono::steady_clock::now();
    for (long i = 0; ready && i < k_timed_frames; ++i) {
        const Spans s = frame();
        sum.total += s.total;
        sum.graphics += s.graphics;
        sum.sound += s.sound;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (g_crash_count != crashes) {
        std::fprintf(stderr, "%s: the machine crashed\n", w.name);
        ready = false;
    }
    shell_shutdown();
    if (!ready)
        return std::nullopt;

    // The total timer spans the CPU slices and the rendering; the mixing
    // lies outside it.
    const double whole = sum.total + sum.sound;
    return Figures{k_timed_frames / seconds, (sum.total - sum.graphics) / whole, sum.graphics / whole,
                   sum.sound / whole};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool write_file(const fs::path& path, std::span<const std::uint8_t> bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// The 720 KB floppy with AUTO\BENCH.PRG, made by mtools.
bool make_floppy(const fs::path& image)
{
    const std::string i = "'" + image.string() + "'";
    for (const std::string& c : {"mformat -C -i " + i + " -f 720 ::", "mmd -i " + i + " ::AUTO",
                                 "mcopy -i " + i + " '" KORVO_BENCH_PRG "' ::AUTO/BENCH.PRG"}) {
        if (std::system(("MTOOLS_SKIP_CHECK=1 " + c + " >/dev/null 2>&1").c_str()) != 0) {
            std::fprintf(stderr, "floppy: '%s' failed (mtools is installed by scripts/setup.sh)\n", c.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    if (runs < 1) {
        std::fprintf(stderr, "usage: %s [runs] [workload]\n", argv[0]);
        return 2;
    }
    if (!fs::exists(KORVO_ETOS_ROM)) {
        std::fprintf(stderr, "no EmuTOS image at %s\n", KORVO_ETOS_ROM);
        return 1;
    }

    // The start-up makes its folders in the current one: a folder of our own.
    const fs::path work = fs::temp_directory_path() / ("korvo_frame_bench_" + std::to_string(getpid()));
    fs::create_directories(work);
    fs::current_path(work);
    const bool files = write_file(work / "raster.img", std::span(k_m68k_bench_raster, k_m68k_bench_raster_size)) &&
                       write_file(work / "ste.img", std::span(k_m68k_bench_ste, k_m68k_bench_ste_size));
    const bool floppy = make_floppy(work / "made.st");

    std::vector<Workload> workloads = {
        {"desktop", 0, KORVO_ETOS_ROM, "", Workload::Start::cold},
        {"floppy", 0, KORVO_ETOS_ROM, (work / "bench.st").string(), Workload::Start::program_running},
        {"raster", 0, (work / "raster.img").string(), "", Workload::Start::settled},
        {"ste", 1, (work / "ste.img").string(), "", Workload::Start::settled},
    };
    if (!floppy)
        workloads.erase(workloads.begin() + 1);
    if (argc > 2)
        std::erase_if(workloads, [&](const Workload& w) { return std::strcmp(w.name, argv[2]) != 0; });
    int status = files && floppy ? 0 : 1;

    std::vector<std::vector<Figures>> figures(workloads.size());
    for (int r = 0; r < runs; ++r) {
        for (std::size_t i = 0; i < workloads.size(); ++i) {
            const Workload& w = workloads[i];
            if (!w.disk.empty())
                fs::copy_file(work / "made.st", w.disk, fs::copy_options::overwrite_existing); // a fresh disk each run
            if (const std::optional<Figures> f = run(w))
                figures[i].push_back(*f);
            else
                status = 1;
        }
    }

    std::printf("%ld frames a run, median of %d runs\n", k_timed_frames, runs);
    std::printf("%-8s %10s %12s %7s %7s %7s\n", "workload", "frames/s", "x real time", "CPU", "render", "sound");
    for (std::size_t i = 0; i < workloads.size(); ++i) {
        const std::vector<Figures>& f = figures[i];
        if (f.empty())
            continue;
        const auto column = [&](double Figures::*field) {
            std::vector<double> v;
            for (const Figures& x : f)
                v.push_back(x.*field);
            return median(v);
        };
        const double fps = column(&Figures::fps);
        std::printf("%-8s %10.1f %12.1f %6.1f%% %6.1f%% %6.1f%%\n", workloads[i].name, fps, fps / k_real_time_fps,
                    100 * column(&Figures::cpu), 100 * column(&Figures::render), 100 * column(&Figures::sound));
    }
    fs::current_path(fs::temp_directory_path());
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return status;
}
