// Program control and system instructions of line 4, the ILLEGAL
// instruction and the line-A and line-F traps.
//
// The illegal-instruction, line-A and line-F routines are complete. The
// other bodies are placeholders that behave as the illegal-instruction
// routine until the instructions are written; the signatures, and with them
// the routines the dispatch table holds, are final.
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

// One routine per addressing form.
template <CpuEa Target>
void op_jsr(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

template <CpuEa Target>
void op_jmp(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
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
