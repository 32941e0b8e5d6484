// The routine lists of line 9.
#include "cpu/ops/arith/arith.h"

KORVO_CPU_FAMILY(op_sub, add_sub)
KORVO_CPU_FAMILY(op_suba, adda_suba)
KORVO_CPU_FAMILY(op_subx, addx_subx)
