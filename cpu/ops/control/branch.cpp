// Branches and their routine lists.
#include "cpu/ops/control/branch.h"

void cpu_branch_word_taken(std::uint32_t opcode) { cpu_op_illegal(opcode); }
void op_bra_s(std::uint32_t opcode) { cpu_op_illegal(opcode); }
void op_bsr_w(std::uint32_t opcode) { cpu_op_illegal(opcode); }
void op_bsr_s(std::uint32_t opcode) { cpu_op_illegal(opcode); }

KORVO_CPU_FAMILY(cpu_branch_word_taken, bra_w)
KORVO_CPU_FAMILY(op_bra_s, bra_s)
KORVO_CPU_FAMILY(op_bsr_w, bsr_w)
KORVO_CPU_FAMILY(op_bsr_s, bsr_s)
KORVO_CPU_FAMILY(op_bcc_w, bcc_w)
KORVO_CPU_FAMILY(op_bcc_s, bcc_s)
