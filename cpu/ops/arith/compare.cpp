// The routine lists of line B.
#include "cpu/ops/arith/arith.h"

KORVO_CPU_FAMILY(op_cmp, cmp)
KORVO_CPU_FAMILY(op_cmpa, cmpa)
KORVO_CPU_FAMILY(op_cmpm, cmpm)
KORVO_CPU_FAMILY(op_eor, eor)
