// The execute loop, interrupts, exceptions, mode switches, re-basing, reset
// and the small call interface around the context.
#include <bit>
#include <cstring>
#include <utility>

#include "cpu/core.h"
#include "cpu/dispatch.h"
#include "cpu/internal.h"

CpuContext g_cpu_context;
CpuCoreState g_cpu_core;
CpuRunState g_cpu_run;

namespace {

constexpr std::uint8_t run_executing = 1;
constexpr std::uint8_t run_rebase_failed = 2;
constexpr std::uint8_t run_group0 = 4;

// The running instruction, or an exception entry, ended at a faulting
// access; the loop goes on as after any instruction.
struct FaultUnwind {};

// cpu_execute ends at once with this result. pc_given: the PC to store,
// rather than the position (the halted PC carries bit 0).
struct Leave {
    CpuExitCode code;
    bool pc_given = false;
    std::uint32_t pc = 0;
};

// While no fetch region holds the PC the position rests here, so that it
// never points outside host memory; nothing is fetched from it.
const std::uint16_t k_unmapped_words[16] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                            0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

void rest_position(std::uint32_t pc)
{
    g_cpu_run.position = k_unmapped_words;
    g_cpu_run.fetch_offset = reinterpret_cast<std::uintptr_t>(k_unmapped_words) - pc;
    g_cpu_core.fetch_window_low = 0xFFFFFFFF;
    g_cpu_core.fetch_window_high = 0;
    g_cpu_run.window_host = 0;
    g_cpu_run.window_limit = 0;
}

bool stopped() { return g_cpu_context.irq_request[0] & 1; }

// A fault while a group-0 exception is being entered: the 68000 halts.
[[noreturn]] void halt()
{
    g_cpu_context.irq_request[0] |= 1;
    throw Leave{cpu_exit_halted, true, cpu_pc() | 1};
}

// The word at p in the low half, the one after it in the high half.
inline std::uint32_t two_words(const std::uint16_t* p)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t words;
        std::memcpy(&words, p, 4);
        return words;
    } else {
        return p[0] | static_cast<std::uint32_t>(p[1]) << 16;
    }
}

// Trace arming: with T set exactly one instruction runs before the
// end-of-slice checks, so the rest of the budget is parked until then.
bool arm_trace()
{
    CpuCoreState& core = g_cpu_core;
    core.trace_pending = (g_cpu_context.sr & 0x8000) != 0;
    if (core.trace_pending) {
        core.deferred_cycles += g_cpu_run.remaining;
        g_cpu_run.remaining = 0;
    }
    return core.trace_pending;
}

// Interrupt acceptance: the highest pending level that is 7 or above the
// mask, at most one per check.
bool service_interrupt()
{
    CpuContext& ctx = g_cpu_context;
    const unsigned pending = ctx.irq_request[0] & 0xFE;
    if (!pending)
        return false;
    const unsigned mask = (ctx.sr >> 8) & 7;
    for (unsigned level = 7; level >= 1; --level) {
        if (level < 7 && level <= mask)
            return false;
        if (!(pending & (1u << level)))
            continue;
        ctx.irq_request[0] = static_cast<std::uint8_t>(ctx.irq_request[0] & ~(1u << level)); // acknowledge
        cpu_exception(ctx.irq_request[level]);
        ctx.sr = static_cast<std::uint16_t>((ctx.sr & ~0x0700u) | level << 8);
        cpu_charge(56);
        return true;
    }
    return false;
}

// An interrupt taken whose handler no fetch region holds, or taken after
// an earlier re-base of the slice found none, ends the execute call.
void check_interrupts()
{
    if (service_interrupt() && (g_cpu_core.run_flags & run_rebase_failed))
        throw Leave{cpu_exit_no_fetch_region};
}

// The checks between one run of instructions and the next: a due trace
// exception, then the highest pending interrupt above the mask, then the
// parked cycles given back. True: budget is left and the slice goes on.
bool end_of_slice()
{
    CpuCoreState& core = g_cpu_core;
    if (core.trace_pending) {
        cpu_exception(9);
        cpu_charge(36);
    }
    check_interrupts();
    g_cpu_run.remaining += core.deferred_cycles;
    core.deferred_cycles = 0;
    if (core.run_flags & run_rebase_failed)
        return false;
    if (stopped()) {
        // Nothing runs while stopped: the rest of the slice counts as spent.
        if (g_cpu_run.remaining > 0)
            g_cpu_run.remaining = 0;
        return false;
    }
    if (g_cpu_run.remaining <= 0)
        return false;
    core.io_touched = 0;
    return true;
}

// The instructions of the slice and the checks between their runs, until
// the budget is used; `first`: the first instruction runs whatever the
// budget. Kept apart from cpu_execute, whose handlers of faults and exits
// would otherwise weigh on every instruction.
//
// Each instruction's opcode is fetched through the prefetch latch: the two
// words that followed the last opcode, latched when it was fetched. A
// fetch at their position takes the opcode and the word after it from the
// latch, so a one-word instruction that overwrites its successor does not
// see the change. While the slice runs the latch lives here, in locals,
// and goes back to CpuCoreState when the slice leaves, by any way.
//
// io_touched is clear at each fetch without a store of its own: every
// routine clears it at its end (cpu_finish), and every other way into the
// next instruction (a slice's first, after a fault, after the end-of-slice
// checks or a write of SR) clears it first, as an exception's frame may
// have reached a device. A slice that ends there leaves it as it was.
[[gnu::noinline]] void run_slice(bool first)
{
    CpuCoreState& core = g_cpu_core;
    const std::uint16_t* latch_at = core.prefetch_addr;
    std::uint32_t latch = core.prefetch_words;
    const auto run_instruction = [&] {
        const std::uint16_t* p = g_cpu_run.position;
        const std::uint32_t fetched = p == latch_at ? latch : two_words(p);
        core.fetched_words = fetched;
        ++p;
        g_cpu_run.position = p;
        latch = two_words(p);
        latch_at = p;
        g_cpu_dispatch_table[fetched & 0xFFFF](fetched); // the opcode in the low half, as routines take it
    };
    try {
        if (first)
            run_instruction();
        do {
            if (g_cpu_run.remaining > 0) {
                do
                    run_instruction();
                while (g_cpu_run.remaining > 0);
            }
            if (g_cpu_run.trace_step) {
                // A write of SR set T: the traced instruction, then the checks.
                g_cpu_run.trace_step = false;
                run_instruction();
            }
        } while (end_of_slice());
    } catch (...) {
        core.prefetch_addr = latch_at;
        core.prefetch_words = latch;
        throw;
    }
    core.prefetch_addr = latch_at;
    core.prefetch_words = latch;
}

void begin_slice(std::int32_t budget)
{
    CpuCoreState& core = g_cpu_core;
    core.requested_cycles = budget;
    core.deferred_cycles = 0;
    g_cpu_run.remaining = budget;
    g_cpu_run.in_callback = false;
    g_cpu_run.trace_step = false;
    bus_check_read_stretches(); // the lists' records may have changed since the last slice
    cpu_set_ccr(g_cpu_context.sr);
    core.run_flags = run_executing;
}

// The slice's exit: SR and PC stored back in the context, the used cycles
// added to the odometer (an overrun in full).
void end_slice(std::uint32_t pc)
{
    CpuContext& ctx = g_cpu_context;
    CpuCoreState& core = g_cpu_core;
    ctx.sr = static_cast<std::uint16_t>(cpu_get_sr());
    ctx.pc = pc;
    ctx.odometer += core.requested_cycles - core.deferred_cycles - g_cpu_run.remaining;
    core.deferred_cycles = 0;
    core.requested_cycles = 0;
    core.callback_remaining = 0;
    core.run_flags = 0;
    g_cpu_run.in_callback = false;
}

// What both exception entries share after reading the vector: SR is
// assembled, the CPU goes to supervisor mode, T is cleared and no trace is
// due any more. Returns the SR of the moment before the exception.
std::uint32_t enter_supervisor()
{
    const std::uint32_t old_sr = cpu_get_sr();
    if (!cpu_supervisor())
        cpu_switch_mode(true);
    g_cpu_context.sr &= 0x27FF; // the system byte keeps S and the interrupt mask
    g_cpu_core.trace_pending = 0;
    return old_sr;
}

std::uint32_t read_vector(int vector)
{
    return bus_read_long_from(g_cpu_context.supervisor_map.read_word, static_cast<std::uint32_t>(vector) * 4);
}

// Bus and address errors: the 14-byte frame, from the new stack pointer up:
// status word 0, access address, instruction register 0, SR, PC.
void group0_exception(int vector, std::uint32_t frame_pc)
{
    CpuCoreState& core = g_cpu_core;
    if (core.run_flags & run_group0)
        halt();
    core.run_flags |= run_group0;
    core.fault_address = core.access_address;
    g_cpu_context.irq_request[0] &= 0xFE;
    const std::uint32_t handler = read_vector(vector);
    const std::uint32_t old_sr = enter_supervisor();
    const std::uint32_t sp = g_cpu_context.a[7];
    bus_write_long(sp - 4, frame_pc);
    bus_write_word(sp - 6, old_sr);
    bus_write_word(sp - 8, 0);
    bus_write_long(sp - 12, core.fault_address);
    bus_write_word(sp - 14, 0);
    g_cpu_context.a[7] = sp - 14;
    cpu_set_pc(handler); // an odd handler address halts: it is still part of the entry
    core.run_flags &= static_cast<std::uint8_t>(~run_group0);
}

} // namespace

// ---------------------------------------------------------------------------
// Entries of the kit

[[noreturn]] void cpu_raise_bus_fault(int vector)
{
    group0_exception(vector, cpu_pc());
    cpu_charge(56);
    throw FaultUnwind{};
}

// A jump, branch, return or vector to an odd address: the address error,
// with the odd PC as access address and as the frame's PC.
[[noreturn]] void cpu_raise_odd_pc(std::uint32_t pc)
{
    g_cpu_core.access_address = pc;
    group0_exception(3, pc);
    cpu_charge(56);
    throw FaultUnwind{};
}

bool cpu_rebase_pc(std::uint32_t pc)
{
    CpuCoreState& core = g_cpu_core;
    const std::uint32_t address = pc & 0xFFFFFF;
    const std::uint32_t upper = pc & 0xFF000000; // kept by the PC, ignored by the regions
    if (const FetchRegion* region = g_cpu_context.current_map.fetch) {
        for (; region->low != 0xFFFFFFFF; ++region) {
            if (address < region->low || address > region->high)
                continue;
            g_cpu_run.fetch_offset = static_cast<std::uintptr_t>(region->host_offset) - upper;
            g_cpu_run.position = reinterpret_cast<const std::uint16_t*>(pc + g_cpu_run.fetch_offset);
            core.fetch_window_low = region->low | upper;
            core.fetch_window_high = region->high | upper;
            g_cpu_run.window_host = static_cast<std::uintptr_t>(region->host_offset) + region->low;
            g_cpu_run.window_limit = ((region->high - region->low) >> 1) + 1;
            return true;
        }
    }
    // No region: the slice ends after the running instruction with the
    // odometer exact, and the next execute call reports it.
    rest_position(pc);
    g_cpu_run.remaining -= core.requested_cycles;
    core.requested_cycles = 0;
    core.run_flags |= run_rebase_failed;
    return false;
}

void cpu_set_pc_outside(std::uint32_t pc)
{
    if (pc & 1)
        cpu_raise_odd_pc(pc);
    cpu_rebase_pc(pc);
}

void cpu_switch_mode(bool supervisor)
{
    CpuContext& ctx = g_cpu_context;
    std::swap(ctx.a[7], ctx.asp);
    ctx.current_map = supervisor ? ctx.supervisor_map : ctx.user_map;
    ctx.sr = static_cast<std::uint16_t>(supervisor ? ctx.sr | 0x2000u : ctx.sr & ~0x2000u);
    bus_check_read_stretches(); // the word list is the new mode's
}

void cpu_set_sr(std::uint32_t sr)
{
    if ((sr ^ g_cpu_context.sr) & 0x2000)
        cpu_switch_mode(sr & 0x2000);
    g_cpu_context.sr = static_cast<std::uint16_t>(sr & 0xA71F);
    cpu_set_ccr(sr);
}

void cpu_exception(int vector)
{
    if (g_cpu_core.run_flags & run_group0)
        halt();
    g_cpu_context.irq_request[0] &= 0xFE; // an exception ends a stop
    const std::uint32_t handler = read_vector(vector);
    const std::uint32_t old_sr = enter_supervisor();
    const std::uint32_t sp = g_cpu_context.a[7];
    bus_write_long(sp - 4, cpu_pc());
    bus_write_word(sp - 6, old_sr);
    g_cpu_context.a[7] = sp - 6;
    cpu_set_pc(handler);
}

void cpu_take_exception(int vector, std::int32_t exact)
{
    cpu_exception(vector);
    cpu_finish_exact<CpuCredit::leave>(exact);
}

void cpu_check_bus_error()
{
    if (g_cpu_core.bus_error_pending) {
        g_cpu_core.bus_error_pending = 0;
        cpu_raise_bus_fault(2);
    }
}

void cpu_call_reset_hook()
{
    cpu_device_call_begin();
    g_cpu_context.reset_hook();
    cpu_device_call_end();
}

void cpu_instruction_end_sr_changed()
{
    if (g_cpu_run.remaining <= 0)
        return; // the trace decision taken before this instruction stands
    check_interrupts();
    const bool traced = arm_trace();
    if (g_cpu_run.remaining > 0 || traced)
        g_cpu_core.io_touched = 0;
    g_cpu_run.trace_step = traced; // the traced instruction runs next, then the end-of-slice checks
}

void cpu_end_of_slice()
{
    CpuCoreState& core = g_cpu_core;
    core.requested_cycles -= g_cpu_run.remaining; // the odometer counts only what ran
    core.deferred_cycles = 0;
    g_cpu_run.remaining = 0;
}

[[noreturn]] void cpu_exit_at_instruction()
{
    cpu_step_back_over_opcode();
    throw Leave{cpu_pc() & 0xFFFFFF};
}

void cpu_privilege_violation()
{
    cpu_step_back_over_opcode();
    cpu_take_exception(8, 34);
}

// ---------------------------------------------------------------------------
// The outside calls

CpuExitCode cpu_execute(std::int32_t budget)
{
    CpuContext& ctx = g_cpu_context;
    CpuCoreState& core = g_cpu_core;
    if (stopped()) {
        if (ctx.pc & 1)
            return cpu_exit_halted;
        ctx.odometer += budget;
        return cpu_exit_budget_used;
    }
    begin_slice(budget);
    rest_position(ctx.pc);
    Leave leave{cpu_exit_budget_used};
    enum class Phase { checks, first, running } phase = Phase::checks;
    for (;;) {
        try {
            if (phase == Phase::checks) {
                phase = Phase::first;
                if (ctx.pc & 1)
                    cpu_raise_odd_pc(ctx.pc); // a restored context, or a halt an interrupt ended
                if (!cpu_rebase_pc(ctx.pc))
                    throw Leave{cpu_exit_no_fetch_region};
                check_interrupts();
                arm_trace();
            }
            bool first = false;
            if (phase == Phase::first) {
                phase = Phase::running;
                first = !(core.run_flags & run_rebase_failed); // the first instruction runs whatever the budget
                if (first)
                    core.io_touched = 0;
            }
            run_slice(first);
            break;
        } catch (const FaultUnwind&) {
            // The instruction ended at its faulting access; go on.
            if (g_cpu_run.remaining > 0)
                core.io_touched = 0;
        } catch (const Leave& left) {
            leave = left;
            break;
        }
    }
    end_slice(leave.pc_given ? leave.pc : cpu_pc());
    return leave.code;
}

std::int32_t cpu_reset()
{
    CpuContext& ctx = g_cpu_context;
    CpuCoreState& core = g_cpu_core;
    if ((core.run_flags & run_executing) || !ctx.supervisor_map.fetch)
        return 1;
    core.run_flags = 0;
    for (int i = 0; i < 8; ++i)
        ctx.d[i] = ctx.a[i] = 0;
    ctx.asp = 0;
    ctx.sr = 0x2700;
    ctx.current_map = ctx.supervisor_map;
    core.prefetch_addr = nullptr; // no stale opcode runs after a reset
    // The reset stack pointer and PC come straight from the memory of the
    // fetch region at address 0, without a bus access.
    const FetchRegion* region = ctx.supervisor_map.fetch;
    while (region->low != 0xFFFFFFFF && !(region->low == 0 && region->high >= 7))
        ++region;
    if (region->low == 0xFFFFFFFF) {
        ctx.pc = 1;
        ctx.irq_request[0] = 1; // halted
        return 1;
    }
    const auto* words = reinterpret_cast<const std::uint16_t*>(region->host_offset);
    ctx.a[7] = static_cast<std::uint32_t>(words[0]) << 16 | words[1];
    ctx.pc = static_cast<std::uint32_t>(words[2]) << 16 | words[3];
    // Pending interrupts are dropped. An odd reset PC is an address error in
    // the reset sequence itself, which halts the 68000.
    ctx.irq_request[0] = ctx.pc & 1;
    return (ctx.pc & 1) ? -1 : 0;
}

std::int32_t cpu_raise_interrupt(std::int32_t level, std::int32_t vector)
{
    if (level < 1 || level > 7)
        return 2;
    if (vector == -1)
        vector = 24 + level; // autovector
    else if (vector == -2)
        vector = 24; // spurious
    else if (vector < 0 || vector > 255)
        return 2;
    CpuContext& ctx = g_cpu_context;
    CpuCoreState& core = g_cpu_core;
    const auto bit = static_cast<std::uint8_t>(1u << level);
    if (ctx.irq_request[0] & bit)
        return 1; // the first vector stays
    ctx.irq_request[0] = static_cast<std::uint8_t>((ctx.irq_request[0] | bit) & 0xFE); // a queued level ends a stop
    ctx.irq_request[level] = static_cast<std::uint8_t>(vector);
    // From a device handler: park the rest of the budget, so that the
    // interrupt is taken right after the running instruction.
    core.deferred_cycles += core.callback_remaining;
    core.callback_remaining = 0;
    return 0;
}

void cpu_service_interrupt_now()
{
    CpuContext& ctx = g_cpu_context;
    if ((g_cpu_core.run_flags & run_executing) || !ctx.supervisor_map.read_word)
        return;
    // A slice of no budget around the entry, so that its faults and its
    // cycles are handled as inside cpu_execute.
    begin_slice(0);
    rest_position(ctx.pc);
    std::uint32_t halted_pc = 0;
    bool halted = false;
    try {
        service_interrupt();
    } catch (const FaultUnwind&) {
    } catch (const Leave& left) {
        halted = left.pc_given;
        halted_pc = left.pc;
    }
    end_slice(halted ? halted_pc : cpu_pc());
}

void cpu_release_timeslice()
{
    CpuCoreState& core = g_cpu_core;
    core.callback_remaining -= core.requested_cycles;
    core.requested_cycles = 0;
}

void cpu_signal_bus_error() { g_cpu_core.bus_error_pending = 1; }

std::int32_t cpu_read_odometer()
{
    const CpuCoreState& core = g_cpu_core;
    if (!(core.run_flags & run_executing))
        return g_cpu_context.odometer;
    const std::int32_t remaining = g_cpu_run.in_callback ? core.callback_remaining : g_cpu_run.remaining;
    return g_cpu_context.odometer + core.requested_cycles - core.deferred_cycles - remaining;
}

std::int32_t cpu_trip_odometer()
{
    const std::int32_t now = cpu_read_odometer();
    g_cpu_context.odometer -= now; // the running slice counts on from 0
    return now;
}

std::uint32_t cpu_read_pc()
{
    const CpuCoreState& core = g_cpu_core;
    if (g_cpu_run.in_callback)
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(core.saved_fetch_pointer) -
                                          static_cast<std::uintptr_t>(core.saved_fetch_base));
    if (core.run_flags & run_executing)
        return cpu_pc();
    return g_cpu_context.pc;
}

int cpu_get_context(CpuContext* out)
{
    *out = g_cpu_context;
    return 0;
}

int cpu_set_context(const CpuContext* in)
{
    g_cpu_context = *in;
    g_cpu_core.prefetch_addr = nullptr; // no stale opcode runs from a restored context
    bus_forget_write_stretches();       // its lists may be new
    return 0;
}
