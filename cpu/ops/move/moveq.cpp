// The routine list of op_moveq.
#include "cpu/ops/move/move.h"

KORVO_CPU_FAMILY(op_moveq, moveq)
