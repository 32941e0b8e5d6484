| BENCH.PRG, the program of the frame benchmark's floppy workload: EmuTOS
| runs it from the AUTO folder, and it loops for ever over arithmetic and
| memory moves while the system's interrupts go on around it.
|
| Once running it leaves the long $4B6F7276 at $3F0 (the benchmark waits
| for it before it times the frames) and counts its passes in the long at
| $3F4. The code is position-independent: TOS loads it anywhere and has no
| fixups to apply.
        .text
        .globl  _start
_start:
        .equ    running, 0x3F0
        .equ    passes, 0x3F4

        clr.l   -(%sp)                      | Super(0): the low RAM is the supervisor's
        move.w  #0x20,-(%sp)
        trap    #1
        addq.l  #6,%sp
        clr.l   passes
        move.l  #0x4B6F7276,running

pass:   lea     source(%pc),%a0             | 4 KB a long at a time
        lea     target(%pc),%a1
        move.w  #255,%d7
1:      move.l  (%a0)+,(%a1)+
        move.l  (%a0)+,(%a1)+
        move.l  (%a0)+,(%a1)+
        move.l  (%a0)+,(%a1)+
        dbra    %d7,1b

        lea     target(%pc),%a0             | and back, forty bytes at a time
        lea     source(%pc),%a1
        move.w  #101,%d7
2:      movem.l (%a0)+,%d0-%d6/%a2-%a4
        movem.l %d0-%d6/%a2-%a4,(%a1)
        lea     40(%a1),%a1
        dbra    %d7,2b

        lea     source(%pc),%a0             | arithmetic over the words of the block
        move.w  #1023,%d7
        moveq   #1,%d1
        move.l  #0x00012345,%d2
3:      move.w  (%a0),%d0
        add.w   %d1,%d0
        mulu    #0x2F1,%d0
        divu    #97,%d0
        swap    %d0
        eor.w   %d0,%d1
        lsl.l   #3,%d2
        addx.l  %d1,%d2
        ror.w   #5,%d1
        sub.l   %d2,%d3
        cmp.w   %d3,%d1
        bcc.s   4f
        neg.w   %d1
4:      move.w  %d1,(%a0)+
        btst    #3,%d2
        sne     %d4
        and.b   %d4,%d5
        or.w    %d5,%d6
        dbra    %d7,3b

        addq.l  #1,passes
        bra     pass

        .balign 4
source: .space  4096
target: .space  4096
