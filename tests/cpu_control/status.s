| LEA, PEA, CHK and the status-register moves, one case to a 32-byte slot
| (slot n starts at the origin + n * 32); the test runs each slot alone.
        .text
        .globl  _start
_start:
        .org    0 * 32
        lea     (8,%a0,%d0.w),%a1
        .org    1 * 32
        lea     (8,%pc,%d0.w),%a1
        .org    2 * 32
        pea     (%a7)
        .org    3 * 32
        pea     (target,%pc)
        .word   0x7000
target: .word   0x7000
        .org    4 * 32
        chk     %d0,%d1
        .org    5 * 32
        chk     -(%a0),%d1
        .org    6 * 32
        chk     (%a0)+,%d1
        .org    7 * 32
        move.w  %sr,%d2
        .org    8 * 32
        move.w  -(%a0),%ccr
        .org    9 * 32
        move.w  #0xffff,%sr
        .org    10 * 32
        move.w  (%a0)+,%sr
        .org    11 * 32
        move.w  (%a7)+,%sr
        .org    12 * 32
        move.w  #0x0700,%sr     | S cleared: user mode from here on
        pea     (%a0)           | onto the user stack
        nop                     | not reached
        .org    13 * 32
        move.w  #0x2300,%sr     | lowers the mask below a pending level 5
        nop
        .org    14 * 32
        move.w  #0xa700,%sr     | sets T: the next instruction is traced
        nop
        nop
        .org    15 * 32
        pea     (%a0)
        .org    16 * 32
        chk     (%a0),%d1
        .org    17 * 32
        move.w  -(%a0),%sr
