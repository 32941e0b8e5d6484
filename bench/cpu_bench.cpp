// The CPU speed benchmark: 68000 workloads run on the real core through the
// machine's own memory map, a frame's budget of cycles per execute call as
// the frame driver gives it. For each workload it prints the emulated cycles
// per second of host time (emulated MHz), the instructions per second and the
// speed against a real 8 MHz 68000, each the median of several runs.
//
//     korvo_cpu_bench [seconds per run] [runs] [workload]
//
// With a workload named only that one runs, and the instructions of the
// frames counted for the instructions per second are printed too.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <m68k/bench_copy.h>
#include <m68k/bench_latch.h>
#include <m68k/bench_mixed.h>

#include "app/settings.h"
#include "app/shell_memory.h"
#include "cpu/cpu.h"
#include "cpu/dispatch.h"
#include "machine/memory.h"

namespace {

constexpr std::int32_t k_frame_cycles = 160256; // 313 lines of 512 cycles
constexpr double k_st_mhz = 8.0;                // the ST's 68000 runs at 8 MHz
constexpr std::uint32_t k_stack = 0x8000;
// Where a 1 MB machine's TOS keeps the screen: writes there go through the
// shifter's screen window, so the workloads keep their data below it.
constexpr std::uint32_t k_screen = 0xF8000;
// Every exception vector points outside every fetch region: a workload that
// meets an instruction the core does not execute yet ends its slice there.
constexpr std::uint32_t k_no_handler = 0xF00000;

struct Workload {
    const char* name;
    const std::uint8_t* program;
    std::uint32_t size;
    std::uint32_t org;
};

const Workload k_workloads[] = {
    {"mixed", k_m68k_bench_mixed, k_m68k_bench_mixed_size, k_m68k_bench_mixed_org},
    {"copy", k_m68k_bench_copy, k_m68k_bench_copy_size, k_m68k_bench_copy_org},
    {"latch", k_m68k_bench_latch, k_m68k_bench_latch_size, k_m68k_bench_latch_org},
};

void put_word(std::uint32_t address, std::uint16_t word) { g_memory_block->ram[address >> 1] = word; }

void put_long(std::uint32_t address, std::uint32_t value)
{
    put_word(address, static_cast<std::uint16_t>(value >> 16));
    put_word(address + 2, static_cast<std::uint16_t>(value));
}

// A fresh machine with the workload in RAM, reset into it.
bool start(const Workload& w)
{
    std::memset(g_memory_block->ram, 0, sizeof g_memory_block->ram);
    for (std::uint32_t i = 0; i < w.size; i += 2) // the header pads an odd size with a 0
        put_word(w.org + i, static_cast<std::uint16_t>(w.program[i] << 8 | w.program[i + 1]));
    put_long(0, k_stack);
    put_long(4, w.org);
    for (std::uint32_t vector = 2; vector < 256; ++vector)
        put_long(vector * 4, k_no_handler + vector * 4);
    g_cpu_core = CpuCoreState{};
    for (std::uint8_t& request : g_cpu_context.irq_request)
        request = 0;
    g_cpu_context.odometer = 0;
    return cpu_reset() == 0;
}

// One frame's slice; the odometer goes back by a frame as at a frame end.
// Returns the cycles it used, or -1 when the workload stopped.
std::int64_t run_frame(CpuExitCode& exit)
{
    const std::int32_t before = g_cpu_context.odometer;
    exit = cpu_execute(k_frame_cycles);
    const std::int64_t used = g_cpu_context.odometer - before;
    g_cpu_context.odometer -= k_frame_cycles;
    return exit == cpu_exit_budget_used ? used : -1;
}

void report_stop(const Workload& w, CpuExitCode exit)
{
    const std::uint32_t pc = g_cpu_context.pc & 0xFFFFFF;
    if (exit == cpu_exit_no_fetch_region && pc >= k_no_handler && pc < k_no_handler + 0x400)
        std::printf("%-8s stopped by exception vector %u (an instruction it needs is not built?)\n", w.name,
                    (pc - k_no_handler) / 4);
    else
        std::printf("%-8s stopped: execute returned $%08X at pc $%06X\n", w.name, exit, pc);
}

// The instructions a workload runs per emulated cycle, counted once with a
// counting routine in front of every entry of the dispatch table. The
// workloads are deterministic, so the timed runs (made with the table as it
// is) run the same instructions in the same cycles.
CpuRoutine g_counted[0x10000];
std::uint64_t g_instructions;

void count_and_run(std::uint32_t opcode)
{
    ++g_instructions;
    g_counted[opcode & 0xFFFF](opcode);
}

constexpr int k_counted_frames = 64;

// Kept out of line, as is the timed run below, so that a profiler can
// collect the counted frames alone (bench/callgrind.sh does).
[[gnu::noinline]] double instructions_per_cycle(const Workload& w, int frames)
{
    std::memcpy(g_counted, g_cpu_dispatch_table, sizeof g_counted);
    std::fill(std::begin(g_cpu_dispatch_table), std::end(g_cpu_dispatch_table), &count_and_run);
    g_instructions = 0;
    std::int64_t cycles = 0;
    CpuExitCode exit = cpu_exit_budget_used;
    if (start(w))
        for (int f = 0; f < frames && cycles >= 0; ++f) {
            const std::int64_t used = run_frame(exit);
            cycles = used < 0 ? -1 : cycles + used;
        }
    std::memcpy(g_cpu_dispatch_table, g_counted, sizeof g_counted);
    return cycles > 0 ? static_cast<double>(g_instructions) / static_cast<double>(cycles) : 0.0;
}

// One timed run: frames until the time is up; emulated cycles per second.
[[gnu::noinline]] double timed_run(const Workload& w, double seconds, CpuExitCode& exit)
{
    using Clock = std::chrono::steady_clock;
    if (!start(w)) {
        exit = cpu_exit_halted;
        return -1;
    }
    std::int64_t cycles = 0;
    const Clock::time_point begin = Clock::now();
    Clock::time_point now = begin;
    do {
        for (int f = 0; f < 16; ++f) {
            const std::int64_t used = run_frame(exit);
            if (used < 0)
                return -1;
            cycles += used;
        }
        now = Clock::now();
    } while (std::chrono::duration<double>(now - begin).count() < seconds);
    return static_cast<double>(cycles) / std::chrono::duration<double>(now - begin).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0.5;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
    const char* only = argc > 3 ? argv[3] : nullptr; // one workload alone, for a profiler
    if (seconds <= 0 || runs < 1) {
        std::fprintf(stderr, "usage: %s [seconds per run] [runs] [workload]\n", argv[0]);
        return 2;
    }
    if (!shell_allocate_memory()) {
        std::fprintf(stderr, "cannot allocate the emulated memory\n");
        return 1;
    }
    std::memset(g_memory_block->rom, 0xFF, sizeof g_memory_block->rom);
    std::memset(g_memory_block->cartridge, 0xFF, sizeof g_memory_block->cartridge);
    shell_build_memory_map();
    settings_apply_ram_size(1); // 1 MB
    bus_move_screen_window(k_screen);
    if (cpu_build_dispatch_table() != 0) {
        std::fprintf(stderr, "cannot build the dispatch table\n");
        return 1;
    }

    std::printf("frames of %d cycles, median of %d runs of %.2f s\n", k_frame_cycles, runs, seconds);
    std::printf("%-8s %14s %18s %14s\n", "workload", "emulated MHz", "instructions/s", "x 8 MHz 68000");
    int status = 0;
    for (const Workload& w : k_workloads) {
        if (only && std::strcmp(only, w.name) != 0)
            continue;
        std::vector<double> rates;
        CpuExitCode exit = cpu_exit_budget_used;
        for (int r = 0; r < runs && exit == cpu_exit_budget_used; ++r)
            rates.push_back(timed_run(w, seconds, exit));
        if (exit != cpu_exit_budget_used) {
            report_stop(w, exit);
            status = 1;
            continue;
        }
        const double hz = median(rates);
        const double ipc = instructions_per_cycle(w, k_counted_frames);
        std::printf("%-8s %14.1f %16.1f M %14.1f\n", w.name, hz / 1e6, hz * ipc / 1e6, hz / 1e6 / k_st_mhz);
        if (only) // for a profiler: what the counted frames ran
            std::printf("counted %llu instructions in %d frames\n", static_cast<unsigned long long>(g_instructions),
                        k_counted_frames);
    }
    shell_free_memory();
    return status;
}
