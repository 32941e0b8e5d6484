| The STE workload of the frame benchmark, a test ROM without TOS: the DMA
| sound plays an 8 KB sample in a loop, mono at 50 kHz, and every VBL starts
| the blitter on a copy of 16,000 bytes from a block of RAM to the screen
| (8,000 words, 64,000 cycles of the frame), while the 68000 between the
| VBLs keeps changing that block with arithmetic and memory moves.
        .equ    SYNC, 0xFFFF820A
        .equ    RESOLUTION, 0xFFFF8260
        .equ    PALETTE, 0xFFFF8240
        .equ    SCREEN, 0x10000
        .equ    BLOCK, 0x20000          | 16,000 bytes the blitter copies
        .equ    SAMPLE, 0x30000         | 8 KB
        .equ    DMA_CONTROL, 0xFFFF8901
        .equ    DMA_MODE, 0xFFFF8921
        .equ    BLITTER, 0xFFFF8A20

        .include "rom.inc"
        .text
        rom_vectors

start:  move.w  #0x2700,%sr
        move.l  #blank,0x70             | level 4 autovector, until the set-up is done
        move.l  #blank,0x68             | level 2 autovector
        move.b  #0x01,0xFFFF8201        | the screen at SCREEN
        move.b  #0x00,0xFFFF8203
        move.b  #0x00,0xFFFF820D
        move.b  #2,SYNC                 | 50 Hz
        move.b  #0,RESOLUTION           | low resolution

        lea     PALETTE,%a0             | sixteen STE colours
        moveq   #0,%d0
        moveq   #15,%d7
1:      move.w  %d0,(%a0)+
        add.w   #0x0731,%d0
        dbra    %d7,1b

        lea     SAMPLE,%a0              | a sawtooth
        moveq   #0,%d0
        move.w  #8191,%d7
2:      move.b  %d0,(%a0)+
        addq.b  #3,%d0
        dbra    %d7,2b

        lea     BLOCK,%a0
        move.l  #0x13579BDF,%d0
        move.w  #3999,%d7
3:      move.l  %d0,(%a0)+
        rol.l   #5,%d0
        dbra    %d7,3b

        move.b  #0x03,0xFFFF8903        | frame start SAMPLE
        move.b  #0x00,0xFFFF8905
        move.b  #0x00,0xFFFF8907
        move.b  #0x03,0xFFFF890F        | frame end SAMPLE + 8 KB
        move.b  #0x20,0xFFFF8911
        move.b  #0x00,0xFFFF8913
        move.b  #0x83,DMA_MODE          | mono, 50 kHz
        move.b  #0x03,DMA_CONTROL       | play, loop

        lea     BLITTER,%a0             | a plain copy, a line of 80 words at a time
        move.w  #2,(%a0)                | source X increment
        move.w  #2,2(%a0)               | source Y increment
        move.w  #-1,8(%a0)              | end masks
        move.w  #-1,10(%a0)
        move.w  #-1,12(%a0)
        move.w  #2,14(%a0)              | destination X increment
        move.w  #2,16(%a0)              | destination Y increment
        move.w  #80,22(%a0)             | X count
        move.b  #2,26(%a0)              | HOP: the source
        move.b  #3,27(%a0)              | OP: the source

        move.w  #0x2300,%sr             | the VBL that came during the set-up
        stop    #0x2300                 | the next one: a frame starts
        move.l  #vbl,0x70

main:   lea     BLOCK,%a0
        move.w  #3999,%d7
4:      move.l  (%a0),%d0
        add.l   %d6,%d0
        rol.l   #3,%d0
        move.l  %d0,(%a0)+
        dbra    %d7,4b
        addq.l  #1,%d6
        bra.s   main

blank:  rte

vbl:    move.l  #BLOCK,0xFFFF8A24       | source
        move.l  #SCREEN,0xFFFF8A32      | destination
        move.w  #100,0xFFFF8A38         | Y count: 100 lines
        move.b  #0x80,0xFFFF8A3C        | BUSY: the copy runs
        rte
