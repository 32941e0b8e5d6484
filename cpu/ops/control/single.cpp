// The routine lists of the single-operand operations.
#include "cpu/ops/control/single.h"

// The halves of Dn change places; N and Z from all 32 bits.
void op_swap(std::uint32_t opcode)
{
    std::uint32_t& d = g_cpu_context.d[opcode & 7];
    d = d << 16 | d >> 16;
    cpu_flags_logic<size_long>(d);
    cpu_finish_exact(4);
    cpu_instruction_end();
}

KORVO_CPU_FAMILY(op_negx_b, negx)
KORVO_CPU_FAMILY(op_negx_w, negx)
KORVO_CPU_FAMILY(op_negx_l, negx)
KORVO_CPU_FAMILY(op_clr_b, clr)
KORVO_CPU_FAMILY(op_clr_w, clr)
KORVO_CPU_FAMILY(op_clr_l, clr)
KORVO_CPU_FAMILY(op_neg_b, neg)
KORVO_CPU_FAMILY(op_neg_w, neg)
KORVO_CPU_FAMILY(op_neg_l, neg)
KORVO_CPU_FAMILY(op_not_b, op_not)
KORVO_CPU_FAMILY(op_not_w, op_not)
KORVO_CPU_FAMILY(op_not_l, op_not)
KORVO_CPU_FAMILY(op_tst_b, tst)
KORVO_CPU_FAMILY(op_tst_w, tst)
KORVO_CPU_FAMILY(op_tst_l, tst)
KORVO_CPU_FAMILY(op_nbcd, nbcd)
KORVO_CPU_FAMILY(op_tas, tas)
KORVO_CPU_FAMILY(op_swap, swap)
KORVO_CPU_FAMILY(op_ext_w, ext)
KORVO_CPU_FAMILY(op_ext_l, ext)
