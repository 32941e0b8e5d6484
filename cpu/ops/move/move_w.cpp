// The routine list of op_move_w, op_movea_w.
#include "cpu/ops/move/move.h"

KORVO_CPU_FAMILY(op_move_w, move)
KORVO_CPU_FAMILY(op_movea_w, move)
