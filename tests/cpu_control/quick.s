| ADDQ and SUBQ, one case to a 32-byte slot (slot n starts at the origin
| + 32 * n); the test runs each slot alone.
        .macro  slot n
        .org    \n * 32
        .endm

        .text
        .globl  _start
_start:
        slot    0
        addq.b  #8,%d0
        slot    1
        subq.w  #1,%d0
        slot    2
        addq.w  #1,%a0
        slot    3
        subq.l  #8,%a7
        slot    4
        subq.w  #8,%a7
        slot    5
        subq.b  #1,(%a7)+
        slot    6
        addq.b  #1,-(%a7)
        slot    7
        addq.b  #1,(%a0)+
        slot    8
        addq.b  #1,-(%a0)
        slot    9
        addq.w  #1,(%a0)+
        slot    10
        addq.l  #1,(%a0)
        slot    11
        addq.w  #1,(%a0)        | A0 points at the next word
        nop
        slot    12
        subq.l  #3,(8,%a0,%d0.w)
