| The raster workload of the frame benchmark, a test ROM without TOS for a
| plain ST: every frame its VBL routine opens the top and the bottom border
| with the 60 Hz switch and then, on every line from the top border's end
| to the bottom border's, changes colour 0 in the left border and colours 1
| to 7 at seven places across the picture, the values walking through a
| table of colours that starts one word further on each frame. The screen
| holds 16-pixel groups in diagonal stripes of the sixteen colours (group g
| of line l in colour (g + l) AND 15), so the groups change along a line.
|
| Every pass of the line loop is one line of 512 cycles; the waits put the
| top switch at line 33 position 316, the bottom one at line 261 position
| 332 and the colour 0 write of a line at its position 60 (64 from line 261
| on). The VBL routine starts at the same cycle of every frame: the CPU
| waits for it in STOP.
        .equ    SYNC, 0xFFFF820A
        .equ    RESOLUTION, 0xFFFF8260
        .equ    PALETTE, 0xFFFF8240
        .equ    SCREEN, 0x10000
        .equ    COLOURS, 0x30000        | 4,096 words
        .equ    FRAME, 0x600            | word: frames since the start
| The waits, in loop passes and NOPs, and the NOPs that fill a line.
        .equ    TOP_WAIT, 1413
        .equ    TOP_NOPS, 1
        .equ    TO_LINES, 60
        .equ    LINE_NOPS, 48
        .equ    SWITCH_NOPS, 49


| A line's eight palette writes, 40 cycles apart from colour 1 on; with
| SWITCH set the 60 Hz switch comes between the writes to colours 6 and 7.
        .macro  colours switch
        move.w  (%a1)+,(%a3)            | colour 0
        .rept   10
        nop
        .endr
        .irp    colour,1,2,3,4,5,6
        move.w  (%a1)+,2*\colour(%a3)
        .if     \switch && \colour == 6
        move.b  %d5,(%a2)               | 60 Hz
        move.b  %d4,(%a2)
        nop
        nop
        .else
        .rept   6
        nop
        .endr
        .endif
        .endr
        move.w  (%a1)+,14(%a3)
        .endm

        .include "rom.inc"
        .text
        rom_vectors

start:  move.w  #0x2700,%sr
        move.l  #blank,0x70             | level 4 autovector, until the set-up is done
        move.l  #blank,0x68             | level 2 autovector
        move.b  #0x01,0xFFFF8201        | the screen at SCREEN
        move.b  #0x00,0xFFFF8203
        clr.w   FRAME

        lea     SCREEN,%a0              | 280 lines of 20 groups
        moveq   #0,%d3
        move.w  #279,%d7
lines:  moveq   #19,%d6
        move.w  %d3,%d2
group:  moveq   #3,%d1
        move.w  %d2,%d0
plane:  moveq   #0,%d4
        lsr.w   #1,%d0
        bcc.s   1f
        moveq   #-1,%d4
1:      move.w  %d4,(%a0)+
        dbra    %d1,plane
        addq.w  #1,%d2
        and.w   #15,%d2
        dbra    %d6,group
        addq.w  #1,%d3
        dbra    %d7,lines

        lea     COLOURS,%a0             | ST colours, a step of $123 apart
        moveq   #0,%d0
        move.w  #4095,%d7
table:  move.w  %d0,%d1
        and.w   #0x777,%d1
        move.w  %d1,(%a0)+
        add.w   #0x123,%d0
        dbra    %d7,table

        moveq   #2,%d4                  | 50 Hz
        moveq   #0,%d5                  | 60 Hz
        move.b  %d4,SYNC
        move.b  %d5,RESOLUTION          | low resolution
        move.w  #0x2300,%sr             | the VBL that came during the set-up
        stop    #0x2300                 | the next one: a frame starts
        move.l  #vbl,0x70
idle:   stop    #0x2300
        bra.s   idle

blank:  rte

vbl:    lea     SYNC,%a2
        lea     PALETTE,%a3
        move.w  FRAME,%d0               | this frame's start in the table
        addq.w  #1,FRAME
        and.w   #1023,%d0
        add.w   %d0,%d0
        lea     COLOURS,%a1
        adda.w  %d0,%a1

        move.w  #TOP_WAIT,%d0           | to line 33 position 296
1:      dbra    %d0,1b
        .rept   TOP_NOPS
        nop
        .endr
        move.b  %d5,(%a2)               | 60 Hz: the top border opens
        move.b  %d4,(%a2)
        .rept   TO_LINES
        nop
        .endr

        move.w  #226,%d7                | lines 34 to 260
1:      colours 0
        .rept   LINE_NOPS
        nop
        .endr
        dbra    %d7,1b
        colours 1                       | line 261: the bottom border opens
        .rept   SWITCH_NOPS
        nop
        .endr
        move.w  #46,%d7                 | lines 262 to 308
2:      colours 0
        .rept   LINE_NOPS
        nop
        .endr
        dbra    %d7,2b
        rte
