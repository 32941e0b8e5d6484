// The debugger's run control, set by the debugger page and read by the
// debug run of the main loop.
#pragma once

#include <cstdint>

inline constexpr int breakpoint_capacity = 256;
// Compared with the 24-bit PC after every instruction of a debug run; only
// the first g_breakpoint_count count.
extern std::uint32_t g_breakpoints[breakpoint_capacity];
extern std::int32_t g_breakpoint_count;
// The debug run stops when the PC (all 32 bits) equals it.
extern std::uint32_t g_run_to_address;
// The debug run stops once the odometer has reached it (when above 0), and
// clears it to -1.
extern std::int32_t g_cycle_target;
// Per scheduler event code (0 VBL ... 7 floppy): the debug run stops when an
// interrupt of that event is queued.
extern std::uint8_t g_irq_break_flags[9];
