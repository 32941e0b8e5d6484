/*
 * Defines the debug run's shared stop conditions, with no breakpoints set initially.
 */
#include "debugger/run_control.h"

std::uint32_t g_breakpoints[breakpoint_capacity] = {};
std::int32_t g_breakpoint_count = 0;
std::uint32_t g_run_to_address = 0xFFFFFFFF;
std::int32_t g_cycle_target = -1;
std::uint8_t g_irq_break_flags[9] = {};
