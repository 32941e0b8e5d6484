// The routine lists of LEA, PEA, CHK, the status-register moves and MOVEM.
#include "cpu/ops/control/status.h"

KORVO_CPU_FAMILY(op_move_from_sr, move_from_sr)
KORVO_CPU_FAMILY(op_chk_w, chk_w)
KORVO_CPU_FAMILY(op_lea, lea)
KORVO_CPU_FAMILY(op_move_to_ccr, move_to_ccr)
KORVO_CPU_FAMILY(op_move_to_sr, move_to_sr)
KORVO_CPU_FAMILY(op_pea, pea)
KORVO_CPU_FAMILY(op_movem_w, movem)
KORVO_CPU_FAMILY(op_movem_l, movem)
