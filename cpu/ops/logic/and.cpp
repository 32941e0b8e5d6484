// The routine lists of line C.
#include "cpu/ops/logic/logic.h"

KORVO_CPU_FAMILY(op_and, and_or)
KORVO_CPU_FAMILY(op_mulu, multiply)
KORVO_CPU_FAMILY(op_muls, multiply)
KORVO_CPU_FAMILY(op_abcd, abcd_sbcd)
KORVO_CPU_FAMILY(op_exg, exg)
