// The routine lists of ADDQ and SUBQ.
#include "cpu/ops/control/quick.h"

KORVO_CPU_FAMILY(op_addq_b, addq_subq)
KORVO_CPU_FAMILY(op_addq_w, addq_subq)
KORVO_CPU_FAMILY(op_addq_l, addq_subq)
KORVO_CPU_FAMILY(op_subq_b, addq_subq)
KORVO_CPU_FAMILY(op_subq_w, addq_subq)
KORVO_CPU_FAMILY(op_subq_l, addq_subq)
