| ADDQ and SUBQ, one case to a 32-byte slot (slot n starts at the origin
| + 32 * n); the test runs each slot alone.
        .text
        .globl  _start
_start:
        .org    0 * 32
        addq.b  #8,%d0
        .org    1 * 32
        subq.w  #1,%d0
        .org    2 * 32
        addq.w  #1,%a0
        .org    3 * 32
        subq.l  #8,%a7
        .org    4 * 32
        subq.w  #8,%a7
        .org    5 * 32
        subq.b  #1,(%a7)+
        .org    6 * 32
        addq.b  #1,-(%a7)
        .org    7 * 32
        addq.b  #1,(%a0)+
        .org    8 * 32
        addq.b  #1,-(%a0)
        .org    9 * 32
        addq.w  #1,(%a0)+
        .org    10 * 32
        addq.l  #1,(%a0)
        .org    11 * 32
        addq.w  #1,(%a0)        | A0 points at the next word
        nop
        .org    12 * 32
        subq.l  #3,(8,%a0,%d0.w)
