| A picture for the screenshots: the sixteen colours of low resolution as
| bars of 16 pixels, colour g mod 16 in the g-th group of each line, with
| sixteen distinct colours in the palette, at 50 Hz. When the byte RASTER
| is not 0 (the test sets it before the first frame), Timer B also changes
| colour 0 at the end of every displayed line, so the bars of colour 0 and
| the borders below the first line show a new colour on every line.
        .equ    PALETTE, 0xFFFF8240
        .equ    MFP, 0xFFFFFA00
        .equ    RASTER, 0x0F00
        .equ    LINE_COLOUR, 0x0F02
        .equ    SCREEN, 0x10000

        .include "rom.inc"
        .text
        rom_vectors

        rom_start
        move.l  #vbl,0x70               | level 4 autovector
        move.l  #timer_b,0x120          | MFP vectors from $40: channel 8
        lea     PALETTE,%a0
        lea     colours(%pc),%a1
        moveq   #15,%d0
palette: move.w (%a1)+,(%a0)+
        dbra    %d0,palette
        move.b  #SCREEN>>16,0xFFFF8201
        move.b  #0x00,0xFFFF8203
        move.b  #2,0xFFFF820A           | 50 Hz
        move.b  #0,0xFFFF8260           | low resolution

| 200 lines of 20 groups; a group is four plane words, all ones in the
| planes whose bit is set in its colour.
        lea     SCREEN,%a0
        move.w  #199,%d0
line:   moveq   #0,%d1                  | the group's colour
        moveq   #19,%d2
group:  moveq   #3,%d3
        move.w  %d1,%d4
plane:  lsr.w   #1,%d4
        scs     %d5
        ext.w   %d5
        move.w  %d5,(%a0)+
        dbra    %d3,plane
        addq.w  #1,%d1
        and.w   #15,%d1
        dbra    %d2,group
        dbra    %d0,line

        tst.b   RASTER
        beq.s   run
        lea     MFP,%a0
        move.b  #0x40,0x17(%a0)         | VR: vectors from $40, automatic end of interrupt
        move.b  #0x01,0x07(%a0)         | IERA: Timer B
        move.b  #0x01,0x13(%a0)         | IMRA
        move.b  #1,0x21(%a0)            | TBDR: every line
        move.b  #8,0x1B(%a0)            | TBCR: event count
run:    move.w  #0x2300,%sr
idle:   stop    #0x2300
        bra.s   idle

vbl:    clr.w   LINE_COLOUR
        move.w  colours(%pc),PALETTE
        rte

timer_b: addq.w #1,LINE_COLOUR
        move.w  LINE_COLOUR,PALETTE
        rte

colours:
        .word   0x000, 0xF00, 0x0F0, 0x00F, 0xFF0, 0x0FF, 0xF0F, 0xFFF
        .word   0x888, 0x700, 0x070, 0x007, 0x777, 0x123, 0x456, 0xABC
