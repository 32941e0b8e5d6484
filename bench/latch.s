| The tight loop of one-word instructions: every opcode after the first of a
| pass comes from the prefetch latch, and no instruction reads memory.

        .text
start:
        moveq   #1,%d0
        moveq   #0,%d1
        moveq   #3,%d2
        moveq   #0,%d3
loop:
        addq.l  #1,%d0
        add.l   %d0,%d1
        sub.w   %d2,%d3
        eor.l   %d1,%d2
        not.w   %d4
        swap    %d5
        ext.l   %d6
        move.l  %d1,%d7
        lsl.w   #1,%d3
        and.w   %d0,%d4
        or.l    %d3,%d5
        tst.l   %d1
        neg.w   %d6
        moveq   #5,%d6
        cmp.l   %d2,%d3
        exg     %d0,%d7
        subq.w  #1,%d7
        asr.l   #1,%d5
        move.w  %d5,%d4
        addx.l  %d0,%d1
        exg     %d0,%d7
        bra.s   loop
