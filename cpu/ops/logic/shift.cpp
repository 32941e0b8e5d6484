// The routine lists of line E.
#include "cpu/ops/logic/logic.h"

KORVO_CPU_FAMILY(op_asl, shift)
KORVO_CPU_FAMILY(op_asr, shift)
KORVO_CPU_FAMILY(op_lsl, shift)
KORVO_CPU_FAMILY(op_lsr, shift)
KORVO_CPU_FAMILY(op_roxl, shift)
KORVO_CPU_FAMILY(op_roxr, shift)
KORVO_CPU_FAMILY(op_rol, shift)
KORVO_CPU_FAMILY(op_ror, shift)
