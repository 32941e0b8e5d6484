#include "app/profile.h"

#include <cpuid.h>
#include <x86intrin.h>

#include "host/host.h"

ProfileTimer g_profile_timer_total = {};
ProfileTimer g_profile_timer_graphics = {};
ProfileTimer g_profile_timer_sound = {};
std::int32_t g_tsc_ticks_per_ms = 1;

namespace {

constexpr std::int32_t spans_per_average = 50;

// The counter, read after a serialising instruction so that the work before
// it has finished.
std::uint64_t read_counter()
{
    unsigned a, b, c, d;
    __cpuid(0, a, b, c, d);
    return __rdtsc();
}

bool g_calibrated = false;

} // namespace

void prof_calibrate()
{
    if (g_calibrated)
        return;
    const std::uint32_t end = host_milliseconds() + 1000;
    const std::uint64_t first = read_counter();
    // Far more ticks than any host counts in a millisecond: a clock that has
    // not moved for this long stands still.
    constexpr std::uint64_t still_clock_ticks = 1ull << 32;
    std::uint32_t clock = host_milliseconds();
    std::uint64_t clock_moved = first;
    while (static_cast<std::int32_t>(clock - end) < 0) {
        const std::uint32_t now = host_milliseconds();
        const std::uint64_t ticks = __rdtsc();
        if (now != clock) {
            clock = now;
            clock_moved = ticks;
        } else if (ticks - clock_moved > still_clock_ticks) {
            return;
        }
    }
    const std::uint64_t per_ms = (read_counter() - first) / 1000;
    g_tsc_ticks_per_ms = per_ms < 1 ? 1 : per_ms > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<std::int32_t>(per_ms);
    g_calibrated = true;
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
        timer.average_ms = timer.accumulated / (static_cast<float>(g_tsc_ticks_per_ms) * spans_per_average);
        timer.count = 0;
        timer.accumulated = 0;
    }
}
