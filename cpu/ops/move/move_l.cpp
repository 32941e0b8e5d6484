// The routine list of op_move_l, op_movea_l.
#include "cpu/ops/move/move.h"

KORVO_CPU_FAMILY(op_move_l, move)
KORVO_CPU_FAMILY(op_movea_l, move)
