| MOVEM, one case to a 32-byte slot (slot n starts at the origin + 32 * n);
| the test runs each slot alone.
        .macro  slot n
        .org    \n * 32
        .endm

        .text
        .globl  _start
_start:
        slot    0
        movem.l %d0-%d1,(%a0)
        slot    1
        movem.l %d0-%d1,-(%a0)
        slot    2
        movem.w (%a0)+,%d0-%d2
        slot    3
        movem.l %d0-%d7/%a0-%a6,-(%a7)
        slot    4
        movem.l (%a7)+,%d0-%d7/%a0-%a6
        slot    5
        movem.l (%a7)+,%d0/%a7
        slot    6
        movem.w (%a0)+,%d0/%a1
        slot    7
        movem.l (%a0)+,%a0
        slot    8
        movem.l %a0,-(%a0)
        slot    9
        .word   0x4cd8, 0x0000  | movem.l (%a0)+ with an empty list
        slot    10
        movem.l (8,%a0,%d1.w),%d0-%d1
        slot    11
        movem.l (target,%pc),%d0
        .word   0x7000
target: .long   0x13572468
        slot    12
        movem.l (%a0)+,%d0-%d1
