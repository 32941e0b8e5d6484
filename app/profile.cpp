#include "app/profile.h"

#include <chrono>
#include <cpuid.h>

ProfileTimer g_profile_timer_total = {};
ProfileTimer g_profile_timer_graphics = {};
ProfileTimer g_profile_timer_sound = {};
std::int32_t g_tsc_ticks_per_ms = 1;

namespace {

constexpr std::int32_t spans_per_average = 50;

// LFENCE came with SSE2; an older processor has only CPUID to wait with.
bool processor_has_lfence()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(1, &a, &b, &c, &d) && (d & bit_SSE2) != 0;
}

const bool g_has_lfence = processor_has_lfence();

// The counter, read once the instructions before it have finished. LFENCE
// holds the read back until then for about the cost of the read itself;
// CPUID, which does the same, traps to the hypervisor on a virtual machine
// and costs microseconds there.
std::uint64_t read_counter()
{
    std::uint32_t low, high;
    if (g_has_lfence) {
        asm volatile("lfence\n\trdtsc" : "=a"(low), "=d"(high) : : "memory");
    } else {
        unsigned a, b, c, d;
        __cpuid(0, a, b, c, d);
        asm volatile("rdtsc" : "=a"(low), "=d"(high) : : "memory");
    }
    return static_cast<std::uint64_t>(high) << 32 | low;
}

using Clock = std::chrono::steady_clock;

// The counter's rate, measured between the calibration and the latest
// average: a figure every average until a second has passed, then fixed.
struct RateMeasurement {
    bool begun = false;
    bool settled = false;
    std::uint64_t first_ticks = 0;
    Clock::time_point first_time;
};

RateMeasurement g_rate;

void measure_rate()
{
    if (!g_rate.begun || g_rate.settled)
        return;
    const std::uint64_t ticks = read_counter() - g_rate.first_ticks;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - g_rate.first_time).count();
    // A span too short for the clock's steps to be told apart gives no figure.
    if (ms < 1.0)
        return;
    const double per_ms = static_cast<double>(ticks) / ms;
    g_tsc_ticks_per_ms = per_ms < 1 ? 1 : per_ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(per_ms);
    g_rate.settled = ms >= 1000.0;
}

} // namespace

void prof_calibrate()
{
    if (g_rate.begun)
        return;
    g_rate.begun = true;
    g_rate.first_time = Clock::now();
    g_rate.first_ticks = read_counter();
}

void prof_start(ProfileTimer& timer) { timer.start = read_counter(); }

void prof_stop(ProfileTimer& timer)
{
    if (timer.start == 0)
        return;
    const std::uint64_t now = read_counter();
    timer.accumulated += static_cast<float>(now - timer.start);
    timer.start = 0;
    if (++timer.count == spans_per_average) {
        measure_rate();
        timer.average_ms = timer.accumulated / (static_cast<float>(g_tsc_ticks_per_ms) * spans_per_average);
        timer.count = 0;
        timer.accumulated = 0;
    }
}
