// Program control and system instructions, and their routine lists.
#include "cpu/ops/control/program.h"

namespace {

// Exact times; the exceptions' 34 and TRAPV's 38 are charged as 36 and 40.
constexpr std::int32_t k_trap_cycles = 34;
constexpr std::int32_t k_trapv_taken = 38;
constexpr std::int32_t k_trapv_not_taken = 4;
constexpr std::int32_t k_link = 16;
constexpr std::int32_t k_unlk = 12;
constexpr std::int32_t k_move_usp = 4;
constexpr std::int32_t k_reset = 132;
constexpr std::int32_t k_nop = 4;
constexpr std::int32_t k_stop = 4;
constexpr std::int32_t k_rte = 20;
constexpr std::int32_t k_rts = 16;
constexpr std::int32_t k_rtr = 20;

} // namespace

// TRAP #n: vector 32 + n, with the next instruction's address stacked.
void op_trap(std::uint32_t opcode)
{
    cpu_take_exception(32 + static_cast<int>(opcode & 15), k_trap_cycles);
    cpu_instruction_end();
}

void op_trapv(std::uint32_t)
{
    if (cpu_flag_v())
        cpu_take_exception(7, k_trapv_taken);
    else
        cpu_finish_exact(k_trapv_not_taken);
    cpu_instruction_end();
}

// LINK pushes the register as it was before the push, also for A7.
void op_link(std::uint32_t opcode)
{
    std::uint32_t* const a = g_cpu_context.a;
    const std::uint32_t saved = a[opcode & 7];
    const std::uint32_t sp = a[7] - 4;
    bus_write_long(sp, saved);
    a[7] = sp;
    a[opcode & 7] = sp;
    a[7] += cpu_sign_extend<size_word>(cpu_fetch_word());
    cpu_finish_exact(k_link);
    cpu_instruction_end();
}

// UNLK: A7 takes the frame pointer, the saved value comes off the stack
// into the register. For UNLK A7 the popped long is the final A7.
void op_unlk(std::uint32_t opcode)
{
    std::uint32_t* const a = g_cpu_context.a;
    a[7] = a[opcode & 7];
    const std::uint32_t saved = bus_read_long(a[7]);
    a[7] += 4;
    a[opcode & 7] = saved;
    cpu_finish_exact(k_unlk);
    cpu_instruction_end();
}

// MOVE An,USP and MOVE USP,An: the user stack pointer is the other stack
// pointer while the processor is in supervisor mode.
void op_move_to_usp(std::uint32_t opcode)
{
    if (!cpu_supervisor())
        return cpu_privilege_violation();
    g_cpu_context.asp = g_cpu_context.a[opcode & 7];
    cpu_finish_exact(k_move_usp);
    cpu_instruction_end();
}

void op_move_from_usp(std::uint32_t opcode)
{
    if (!cpu_supervisor())
        return cpu_privilege_violation();
    g_cpu_context.a[opcode & 7] = g_cpu_context.asp;
    cpu_finish_exact(k_move_usp);
    cpu_instruction_end();
}

// RESET reaches the machine through the reset hook, called the way a device
// handler is. With no hook the execute call returns the RESET's address.
void cpu_op_reset(std::uint32_t)
{
    if (!cpu_supervisor())
        return cpu_privilege_violation();
    if (!g_cpu_context.reset_hook)
        cpu_exit_at_instruction();
    cpu_call_reset_hook();
    cpu_finish_exact(k_reset);
    cpu_instruction_end();
}

void op_nop(std::uint32_t)
{
    cpu_finish_exact(k_nop);
    cpu_instruction_end();
}

// STOP: SR from the immediate, then the processor waits for an interrupt,
// spending the rest of the slice. The interrupt stacks the address after
// the immediate word.
void cpu_op_stop(std::uint32_t)
{
    if (!cpu_supervisor())
        return cpu_privilege_violation();
    cpu_set_sr(cpu_fetch_word());
    g_cpu_context.irq_request[0] |= 1; // stopped
    cpu_charge(k_stop);
    if (g_cpu_run.remaining > 0)
        g_cpu_run.remaining = 0;
    cpu_finish<CpuCredit::leave>(k_stop);
    cpu_instruction_end();
}

// RTE: SR first, so the PC is read through the map of the mode returned
// to; then the slice ends, so that the scheduler sees a lowered mask or a
// change of mode at once.
void cpu_op_rte(std::uint32_t)
{
    if (!cpu_supervisor())
        return cpu_privilege_violation();
    CpuContext& ctx = g_cpu_context;
    const std::uint32_t frame = ctx.a[7];
    const std::uint32_t sr = bus_read_word(frame);
    cpu_set_sr(sr);
    (cpu_supervisor() ? ctx.a[7] : ctx.asp) += 6; // the supervisor stack pointer, wherever it is now
    cpu_set_pc(bus_read_long(frame + 2));
    cpu_charge(k_rte);
    g_cpu_core.last_cycles = k_rte; // the credit and io_touched stay as they were
    cpu_end_of_slice();
}

void op_rts(std::uint32_t)
{
    std::uint32_t& sp = g_cpu_context.a[7];
    const std::uint32_t target = bus_read_long(sp);
    sp += 4;
    cpu_set_pc(target);
    cpu_finish_exact(k_rts);
    cpu_instruction_end();
}

// RTR: the condition codes from the low byte of the stacked word; the
// system byte of SR stays, so the plain end serves.
void op_rtr(std::uint32_t)
{
    std::uint32_t& sp = g_cpu_context.a[7];
    cpu_set_ccr(bus_read_word(sp) & 0x1F);
    sp += 2;
    const std::uint32_t target = bus_read_long(sp);
    sp += 4;
    cpu_set_pc(target);
    cpu_finish_exact(k_rtr);
    cpu_instruction_end();
}

KORVO_CPU_FAMILY(op_illegal_4afb, illegal_entry)
KORVO_CPU_FAMILY(op_illegal, illegal_entry)
KORVO_CPU_FAMILY(op_trap, trap)
KORVO_CPU_FAMILY(op_link, link)
KORVO_CPU_FAMILY(op_unlk, unlk)
KORVO_CPU_FAMILY(op_move_to_usp, move_to_usp)
KORVO_CPU_FAMILY(op_move_from_usp, move_from_usp)
KORVO_CPU_FAMILY(cpu_op_reset, reset)
KORVO_CPU_FAMILY(op_nop, nop)
KORVO_CPU_FAMILY(cpu_op_stop, stop)
KORVO_CPU_FAMILY(cpu_op_rte, rte)
KORVO_CPU_FAMILY(op_rts, rts)
KORVO_CPU_FAMILY(op_trapv, trapv)
KORVO_CPU_FAMILY(op_rtr, rtr)
KORVO_CPU_FAMILY(op_jsr, jsr)
KORVO_CPU_FAMILY(op_jmp, jmp)
KORVO_CPU_FAMILY(cpu_op_line_a, line_a)
KORVO_CPU_FAMILY(cpu_op_line_f, line_f)
