// The routine lists of line D.
#include "cpu/ops/arith/arith.h"

KORVO_CPU_FAMILY(op_add, add_sub)
KORVO_CPU_FAMILY(op_adda, adda_suba)
KORVO_CPU_FAMILY(op_addx, addx_subx)
