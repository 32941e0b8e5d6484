| The mixed integer loop: the kind of work a game's main loop does. Sixteen
| passes of an inner loop that reads a table and a buffer in several
| addressing modes, adds, subtracts, compares, shifts, multiplies, tests and
| changes bits and branches on the results; then a subroutine that saves and
| restores registers on the stack with MOVEM.

        .equ    buffer, 0x20000         | 512 bytes of words the loop reads and rewrites

        .text
start:
        moveq   #0,%d2
        moveq   #0,%d3
        moveq   #0,%d5
        moveq   #1,%d6
outer:
        lea     buffer,%a0
        lea     buffer+256,%a1
        lea     table(%pc),%a3
        moveq   #15,%d7
inner:
        move.l  (%a0)+,%d0              | a long from the buffer
        move.w  2(%a1),%d1              | a word at a displacement
        add.l   %d0,%d2
        sub.w   %d1,%d3
        move.b  (%a3,%d7.w),%d4         | a byte from the table, indexed
        add.b   %d4,%d1
        cmp.w   %d1,%d3
        bcs.s   1f
        addq.w  #1,%d5
1:      lsl.l   #2,%d2
        asr.w   #1,%d3
        mulu.w  %d1,%d6
        btst    #5,%d2
        beq.s   2f
        bchg    #1,%d5
2:      move.w  %d3,(%a1)+
        eor.w   %d5,%d2
        dbra    %d7,inner
        movem.l %d0-%d3/%a0-%a1,-(%sp)
        jsr     mix
        movem.l (%sp)+,%d0-%d3/%a0-%a1
        addq.l  #1,%d6
        bra.s   outer

| Folds the product into the running sum; uses the registers it was given.
mix:
        move.l  %d6,%d0
        swap    %d0
        add.w   %d0,%d5
        moveq   #7,%d1
        and.l   %d1,%d0
        lsr.l   %d1,%d6
        or.w    %d0,%d6
        rts

table:
        .byte   3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 3
