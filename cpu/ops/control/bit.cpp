// The routine lists of the bit operations and MOVEP.
#include "cpu/ops/control/bit.h"

// The four lists share one adapter because bit_dynamic takes the operation from bits 7-6 of K:
// $0180 gives 2, BCLR, with its bit number in D0.
KORVO_CPU_FAMILY(op_btst_dyn, bit_dynamic)
KORVO_CPU_FAMILY(op_bchg_dyn, bit_dynamic)
KORVO_CPU_FAMILY(op_bclr_dyn, bit_dynamic)
KORVO_CPU_FAMILY(op_bset_dyn, bit_dynamic)
KORVO_CPU_FAMILY(op_movep_w_to_reg, movep)
KORVO_CPU_FAMILY(op_movep_l_to_reg, movep)
KORVO_CPU_FAMILY(op_movep_w_to_mem, movep)
KORVO_CPU_FAMILY(op_movep_l_to_mem, movep)
KORVO_CPU_FAMILY(op_btst_static, bit_static)
KORVO_CPU_FAMILY(op_bchg_static, bit_static)
KORVO_CPU_FAMILY(op_bclr_static, bit_static)
KORVO_CPU_FAMILY(op_bset_static, bit_static)
