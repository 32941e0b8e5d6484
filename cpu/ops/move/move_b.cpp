// The routine list of op_move_b.
#include "cpu/ops/move/move.h"

KORVO_CPU_FAMILY(op_move_b, move)
