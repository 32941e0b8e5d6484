// The routine lists of line 8.
#include "cpu/ops/logic/logic.h"

KORVO_CPU_FAMILY(op_or, and_or)
KORVO_CPU_FAMILY(op_divu, divide)
KORVO_CPU_FAMILY(op_divs, divide)
KORVO_CPU_FAMILY(op_sbcd, abcd_sbcd)
