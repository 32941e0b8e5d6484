// What the core's own files share beyond the kit: device callbacks, the
// fault raiser and the list-level long read that the exception entry uses
// (vectors are read through the supervisor list whatever the current map).
#pragma once

#include <cstdint>

#include "cpu/core.h"

// A device callback (a region handler, or RESET's hook). The handler may
// read the odometer and the PC, charge wait states through
// callback_remaining, park the budget (an interrupt, cpu_release_timeslice)
// and flag a bus error. Returns the cycle time to hand it: the odometer
// plus what the slice has used up to this access.
inline std::int32_t cpu_device_call_begin()
{
    CpuCoreState& core = g_cpu_core;
    core.callback_remaining = g_cpu_run.remaining;
    core.saved_fetch_base = static_cast<std::intptr_t>(g_cpu_run.fetch_offset);
    core.saved_fetch_pointer = g_cpu_run.position;
    g_cpu_run.in_callback = true;
    return g_cpu_context.odometer + core.requested_cycles - core.deferred_cycles - g_cpu_run.remaining;
}

// After the handler: the budget is taken back as the handler left it, and a
// bus error that it flagged is raised.
inline void cpu_device_call_end()
{
    CpuCoreState& core = g_cpu_core;
    g_cpu_run.remaining = core.callback_remaining;
    g_cpu_run.position = core.saved_fetch_pointer;
    core.callback_remaining = 0;
    g_cpu_run.in_callback = false;
    cpu_check_bus_error();
}

// A bus or address error raised by an access: the group-0 exception is
// entered with the recorded access address, 56 cycles are charged, and the
// running instruction ends there (unwinds to the execute loop).
[[noreturn]] void cpu_raise_bus_fault(int vector);

std::uint32_t bus_read_long_from(const MemoryRegion* list, std::uint32_t address);
