| MOVEM, one case to a 32-byte slot (slot n starts at the origin + 32 * n);
| the test runs each slot alone.
        .text
        .globl  _start
_start:
        .org    0 * 32
        movem.l %d0-%d1,(%a0)
        .org    1 * 32
        movem.l %d0-%d1,-(%a0)
        .org    2 * 32
        movem.w (%a0)+,%d0-%d2
        .org    3 * 32
        movem.l %d0-%d7/%a0-%a6,-(%a7)
        .org    4 * 32
        movem.l (%a7)+,%d0-%d7/%a0-%a6
        .org    5 * 32
        movem.l (%a7)+,%d0/%a7
        .org    6 * 32
        movem.w (%a0)+,%d0/%a1
        .org    7 * 32
        movem.l (%a0)+,%a0
        .org    8 * 32
        movem.l %a0,-(%a0)
        .org    9 * 32
        .word   0x4cd8, 0x0000  | movem.l (%a0)+ with an empty list
        .org    10 * 32
        movem.l (8,%a0,%d1.w),%d0-%d1
        .org    11 * 32
        movem.l (target,%pc),%d0
        .word   0x7000
target: .long   0x13572468
