| Numbers wider than a register: a 64-bit sum in D1:D0 (ADD.L on the low
| longs, ADDX.L on the high ones) and a 96-bit difference in memory, worked
| from the low long up by SUBX.L -(Ay),-(Ax). Only the middle long of the
| difference is non-zero, so Z must end clear although the last long is 0.
| ILLEGAL ends the run and stacks the condition codes.
        .text
        .globl  _start
_start:
        move.l  addend,%d1
        move.l  addend+4,%d0
        move.l  augend,%d3
        move.l  augend+4,%d2
        add.l   %d2,%d0                 | the low longs: 0, with the carry in X
        addx.l  %d3,%d1                 | the high longs: 1 + 2 + the carry

        suba.l  %a0,%a0
        adda.l  #subtrahend_end,%a0
        suba.l  %a1,%a1
        adda.l  #minuend_end,%a1
        sub.l   %d4,%d4                 | X clear and Z set: the chain starts
        subx.l  -(%a0),-(%a1)
        subx.l  -(%a0),-(%a1)
        subx.l  -(%a0),-(%a1)
        illegal

        .balign 4
addend:
        .long   0x00000001, 0xFFFFFFFF
augend:
        .long   0x00000002, 0x00000001
minuend:
        .long   0x00000001, 0x00000000, 0x00000005
minuend_end:
subtrahend:
        .long   0x00000000, 0xFFFFFFFF, 0x00000005
subtrahend_end:
