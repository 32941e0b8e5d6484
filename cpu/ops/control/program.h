// Program control and system instructions of line 4, the ILLEGAL
// instruction and the line-A and line-F traps.
#pragma once

#include "cpu/families.h"

void op_trap(std::uint32_t opcode);          // the vector is bits 3-0
void op_link(std::uint32_t opcode);          // the register is bits 2-0, here and below
void op_unlk(std::uint32_t opcode);
void op_move_to_usp(std::uint32_t opcode);   // privileged
void op_move_from_usp(std::uint32_t opcode); // privileged
void cpu_op_reset(std::uint32_t opcode);     // privileged
void op_nop(std::uint32_t opcode);
void cpu_op_stop(std::uint32_t opcode);      // privileged
void cpu_op_rte(std::uint32_t opcode);       // privileged
void op_rts(std::uint32_t opcode);
void op_trapv(std::uint32_t opcode);
void op_rtr(std::uint32_t opcode);

// A long pushed on the active stack (A7 moves once the write is done).
inline void cpu_push_long(std::uint32_t value)
{
    const std::uint32_t sp = g_cpu_context.a[7] - 4;
    bus_write_long(sp, value);
    g_cpu_context.a[7] = sp;
}

// A subroutine call (JSR, BSR): the PC moves to the target first, then the
// return address is pushed, so a fault of the push stacks the target.
inline void cpu_call_subroutine(std::uint32_t target, std::uint32_t return_address)
{
    cpu_set_pc(target);
    cpu_push_long(return_address);
}

// Exact times of JMP and JSR by target form; the charge rounds them up, and
// the forms whose times are 2 more than a multiple of 4 leave the credit.
//                                      Dn An (An) (An)+ -(An) (d16,An) (d8,An,Xn) (xxx).W (xxx).L (d16,PC) (d8,PC,Xn)
inline constexpr std::int32_t k_jmp_cycles[] = {0, 0, 8, 0, 0, 10, 14, 10, 12, 10, 14};
inline constexpr std::int32_t k_jsr_cycles[] = {0, 0, 16, 0, 0, 18, 22, 18, 20, 18, 22};

// One routine per target form; the register is bits 2-0.
template <CpuEa Target>
void op_jsr(std::uint32_t opcode)
{
    const std::uint32_t target = cpu_ea_address<Target>(opcode & 7);
    cpu_call_subroutine(target, cpu_pc());
    cpu_finish_exact(k_jsr_cycles[static_cast<unsigned>(Target)]);
    cpu_instruction_end();
}

template <CpuEa Target>
void op_jmp(std::uint32_t opcode)
{
    cpu_set_pc(cpu_ea_address<Target>(opcode & 7));
    cpu_finish_exact(k_jmp_cycles[static_cast<unsigned>(Target)]);
    cpu_instruction_end();
}

inline void cpu_op_line_a(std::uint32_t opcode) { cpu_op_trap_at_instruction<10>(opcode); }
inline void cpu_op_line_f(std::uint32_t opcode) { cpu_op_trap_at_instruction<11>(opcode); }

// ILLEGAL ($4AFC) and $4AFB (what would be TAS (d8,PC,Xn)) have routine-table
// entries of their own that take the steps of the shared illegal routine.
KORVO_CPU_ADAPTER(illegal_entry, &cpu_op_illegal);
KORVO_CPU_ADAPTER(trap, &op_trap);
KORVO_CPU_ADAPTER(link, &op_link);
KORVO_CPU_ADAPTER(unlk, &op_unlk);
KORVO_CPU_ADAPTER(move_to_usp, &op_move_to_usp);
KORVO_CPU_ADAPTER(move_from_usp, &op_move_from_usp);
KORVO_CPU_ADAPTER(reset, &cpu_op_reset);
KORVO_CPU_ADAPTER(nop, &op_nop);
KORVO_CPU_ADAPTER(stop, &cpu_op_stop);
KORVO_CPU_ADAPTER(rte, &cpu_op_rte);
KORVO_CPU_ADAPTER(rts, &op_rts);
KORVO_CPU_ADAPTER(trapv, &op_trapv);
KORVO_CPU_ADAPTER(rtr, &op_rtr);
KORVO_CPU_ADAPTER(jsr, &op_jsr<cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(jmp, &op_jmp<cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(line_a, &cpu_op_line_a);
KORVO_CPU_ADAPTER(line_f, &cpu_op_line_f);
