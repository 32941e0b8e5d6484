| Picture tricks as ST programs play them, timed from the VBL. The set-up
| puts sixteen distinct colours in the palette, the screen at $010000 with
| every word holding its own word index from there, a second screen at
| $030000 whose words hold $8000 plus theirs, and 50 Hz low resolution.
| Then every VBL runs the routine of SCENARIO, whose writes fall at cycles
| set by the waits of the parameter block (which the tests patch in the
| image):
|   1  the 60 Hz switch at WAIT_A (top border) and at WAIT_B (bottom),
|      each one write after a resolution write that logs its cycle;
|   2  raster bars: colour 0 from BAR_COLOURS on 20 lines, one write a line,
|      from WAIT_A on; then from WAIT_B on 32 lines of border tricks, each
|      line's values from LINE_TRICKS;
|   3  on an STE: the line offset $F0 written at WAIT_A, the video counter
|      moved to $030000 at WAIT_B.
| A wait of (lines, nops) lasts 512 x lines + 4 x nops cycles and a fixed
| overhead.
        .equ    SYNC, 0xFFFF820A
        .equ    RESOLUTION, 0xFFFF8260
        .equ    PALETTE, 0xFFFF8240
        .equ    LINE_OFFSET, 0xFFFF820F
        .equ    COUNTER_HIGH, 0xFFFF8205

        .include "rom.inc"
        .text
        rom_vectors
scenario:
        .word   0
wait_a: .word   0, 0                    | lines, nops
wait_b: .word   0, 0

start:  move.w  #0x2700,%sr
        move.l  #vbl,0x70               | level 4 autovector
        move.l  #blank,0x68             | level 2 autovector
        lea     PALETTE,%a0
        lea     colours(%pc),%a1
        moveq   #15,%d0
palette: move.w (%a1)+,(%a0)+
        dbra    %d0,palette
        move.b  #0x01,0xFFFF8201        | the screen at $010000
        move.b  #0x00,0xFFFF8203
        lea     0x10000,%a0
        move.l  #0x00000001,%d0
        move.l  #0x00020002,%d1
        move.w  #0x10000/4-1,%d2
fill:   move.l  %d0,(%a0)+
        add.l   %d1,%d0
        dbra    %d2,fill
        lea     0x30000,%a0
        move.l  #0x80008001,%d0
        move.w  #0x4000/4-1,%d2
fill2:  move.l  %d0,(%a0)+
        add.l   %d1,%d0
        dbra    %d2,fill2
        lea     SYNC,%a2
        lea     PALETTE,%a3
        lea     RESOLUTION,%a4
        lea     LINE_OFFSET,%a5
        moveq   #2,%d4                  | 50 Hz
        moveq   #0,%d5                  | 60 Hz
        moveq   #0,%d6                  | low resolution
        move.b  %d4,(%a2)
        move.b  %d6,(%a4)
        move.w  #0x2300,%sr
idle:   stop    #0x2300
        bra.s   idle

blank:  rte

vbl:    move.w  scenario(%pc),%d0
        cmp.w   #1,%d0
        beq.s   borders
        cmp.w   #2,%d0
        beq     bars
        cmp.w   #3,%d0
        beq     ste
        rte

| Top and bottom border: the resolution write is the probe, the 60 Hz
| switch comes one instruction (8 cycles) after it.
borders:
        lea     wait_a(%pc),%a1
        moveq   #1,%d7
switch: movem.w (%a1)+,%d0-%d1
        bsr     wait
        move.b  %d6,(%a4)
        move.b  %d5,(%a2)
        .rept   20
        nop
        .endr
        move.b  %d4,(%a2)
        dbra    %d7,switch
        rte

| Raster bars, then lines of border tricks; every loop pass is one line of
| 512 cycles.
bars:   movem.w wait_a(%pc),%d0-%d1
        bsr     wait
        lea     bar_colours(%pc),%a1
        moveq   #19,%d7
bar:    move.w  (%a1)+,(%a3)            | colour 0, 8 cycles into the pass
        .rept   122
        nop
        .endr
        dbra    %d7,bar
        move.w  #0x000,(%a3)
        movem.w wait_b(%pc),%d0-%d1
        bsr     wait
        lea     line_tricks(%pc),%a0
        moveq   #31,%d7
| Each line: its resolution at position 8 (2 opens the left border) and at
| 164 (2 stops the line), its sync mode at 356 (0 shortens it) and at 388
| (0 opens the right border), each put back right after.
trick:  move.b  (%a0)+,(%a4)            | position 8
        move.b  %d6,(%a4)
        .rept   34
        nop
        .endr
        move.b  (%a0)+,(%a4)            | position 164
        move.b  %d6,(%a4)
        .rept   43
        nop
        .endr
        move.b  (%a0)+,(%a2)            | position 356
        .rept   5
        nop
        .endr
        move.b  (%a0)+,(%a2)            | position 388
        move.b  %d4,(%a2)
        .rept   25
        nop
        .endr
        dbra    %d7,trick
        rte

| The STE's line offset, then its video counter.
ste:    move.b  %d6,(%a5)               | no line offset from the frame start
        movem.w wait_a(%pc),%d0-%d1
        bsr     wait
        move.b  #0xF0,(%a5)
        movem.w wait_b(%pc),%d0-%d1
        bsr     wait
        move.b  #0x03,COUNTER_HIGH
        rte

wait:   subq.w  #1,%d0
        bmi     2f
1:      .rept   125
        nop
        .endr
        dbra    %d0,1b
2:      lea     slide_end(%pc),%a6
        suba.w  %d1,%a6
        suba.w  %d1,%a6
        jmp     (%a6)
        .rept   1024
        nop
        .endr
slide_end:
        rts

| Colour i: red i AND 7, green 7 when i is 8 or more.
colours:
        .word   0x000, 0x100, 0x200, 0x300, 0x400, 0x500, 0x600, 0x700
        .word   0x070, 0x170, 0x270, 0x370, 0x470, 0x570, 0x670, 0x770
bar_colours:
        .word   0x007, 0x707, 0x077, 0x777, 0x005, 0x505, 0x055, 0x555
        .word   0x003, 0x303, 0x033, 0x333, 0x006, 0x606, 0x066, 0x666
        .word   0x004, 0x404, 0x044, 0x444
| Per line: resolution at 8, at 164, sync at 356, at 388.
line_tricks:
        .byte   0, 0, 2, 2              | line 99: plain
        .byte   2, 0, 2, 2              | 100-101: left border open
        .byte   2, 0, 2, 2
        .byte   0, 0, 2, 2
        .byte   0, 0, 2, 2
        .byte   0, 0, 2, 0              | 104-105: right border open
        .byte   0, 0, 2, 0
        .byte   0, 0, 2, 2
        .byte   0, 0, 2, 2
        .byte   2, 0, 2, 0              | 108-109: both
        .byte   2, 0, 2, 0
        .byte   0, 0, 2, 2
        .byte   0, 0, 2, 2
        .byte   0, 2, 2, 2              | 112-113: stopped
        .byte   0, 2, 2, 2
        .byte   0, 0, 2, 2
        .byte   0, 0, 2, 2
        .byte   0, 0, 0, 2              | 116-117: short
        .byte   0, 0, 0, 2
        .rept   13                      | 118-130: plain
        .byte   0, 0, 2, 2
        .endr
