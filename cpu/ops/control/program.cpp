// Program control and system instructions, and their routine lists.
#include "cpu/ops/control/program.h"

void op_trap(std::uint32_t opcode) { cpu_op_illegal(opcode); }
void op_link(std::uint32_t opcode) { cpu_op_illegal(opcode); }
void op_unlk(std::uint32_t opcode) { cpu_op_illegal(opcode); }
void op_move_to_usp(std::uint32_t opcode) { cpu_op_illegal(opcode); }
void op_move_from_usp(std::uint32_t opcode) { cpu_op_illegal(opcode); }
void cpu_op_reset(std::uint32_t opcode) { cpu_op_illegal(opcode); }
void op_nop(std::uint32_t opcode) { cpu_op_illegal(opcode); }
void cpu_op_stop(std::uint32_t opcode) { cpu_op_illegal(opcode); }
void cpu_op_rte(std::uint32_t opcode) { cpu_op_illegal(opcode); }
void op_rts(std::uint32_t opcode) { cpu_op_illegal(opcode); }
void op_trapv(std::uint32_t opcode) { cpu_op_illegal(opcode); }
void op_rtr(std::uint32_t opcode) { cpu_op_illegal(opcode); }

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
