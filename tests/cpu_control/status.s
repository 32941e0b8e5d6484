| LEA, PEA, CHK and the status-register moves, one case to a 32-byte slot
| (slot n starts at the origin + 32 * n); the test runs each slot alone.
        .macro  slot n
        .org    \n * 32
        .endm

        .text
        .globl  _start
_start:
        slot    0
        lea     (8,%a0,%d0.w),%a1
        slot    1
        lea     (8,%pc,%d0.w),%a1
        slot    2
        pea     (%a7)
        slot    3
        pea     (target,%pc)
        .word   0x7000
target: .word   0x7000
        slot    4
        chk     %d0,%d1
        slot    5
        chk     -(%a0),%d1
        slot    6
        chk     (%a0)+,%d1
        slot    7
        move.w  %sr,%d2
        slot    8
        move.w  -(%a0),%ccr
        slot    9
        move.w  #0xffff,%sr
        slot    10
        move.w  (%a0)+,%sr
        slot    11
        move.w  (%a7)+,%sr
        slot    12
        move.w  #0x0700,%sr     | S cleared: user mode from here on
        pea     (%a0)           | onto the user stack
        .word   0x7000          | the test machine's filler
        slot    13
        move.w  #0x2300,%sr     | lowers the mask below a pending level 5
        nop
        slot    14
        move.w  #0xa700,%sr     | sets T: the next instruction is traced
        nop
        nop
        slot    15
        pea     (%a0)
        slot    16
        chk     (%a0),%d1
        slot    17
        move.w  -(%a0),%sr
