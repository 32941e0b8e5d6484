| A tune for the YM recorder: at every VBL the frame's number N (counted
| from the first VBL, 1, 2, ...) goes to register 0 and register 1 gets 0.
| Frame 1 has the mixer all off with channel A at full volume, frame 2 tone
| A on at volume 0: neither is heard. From frame 3 on tone A plays at full
| volume; frame 6 alone writes envelope shape 10 to register 13. The
| display runs at 50 Hz, so each frame has 882 samples.
        .equ    PSG_SELECT, 0xFFFF8800
        .equ    PSG_DATA, 0xFFFF8802
        .equ    FRAME, 0x1000

        .include "rom.inc"
        .text
        rom_vectors

        rom_start
        move.l  #vbl,0x70               | level 4 autovector
        move.b  #2,0xFFFF820A           | sync mode: 50 Hz
        clr.b   FRAME
        move.w  #0x2300,%sr
idle:   stop    #0x2300
        bra.s   idle

| Writes d1 to the register d0.
psg:    move.b  %d0,PSG_SELECT
        move.b  %d1,PSG_DATA
        rts

vbl:    movem.l %d0-%d2,-(%sp)
        addq.b  #1,FRAME
        move.b  FRAME,%d2
        moveq   #0,%d0
        move.b  %d2,%d1
        bsr.s   psg                     | R0 := N
        moveq   #1,%d0
        moveq   #0,%d1
        bsr.s   psg                     | R1 := 0
        moveq   #7,%d0
        move.b  #0x3E,%d1               | tone A on
        cmp.b   #1,%d2
        bne.s   mixer
        move.b  #0x3F,%d1               | frame 1: everything off
mixer:  bsr.s   psg
        moveq   #8,%d0
        moveq   #15,%d1                 | full volume
        cmp.b   #2,%d2
        bne.s   volume
        moveq   #0,%d1                  | frame 2: volume 0
volume: bsr.s   psg
        cmp.b   #6,%d2
        bne.s   end
        moveq   #13,%d0
        moveq   #10,%d1
        bsr.s   psg                     | frame 6: envelope shape 10
end:    movem.l (%sp)+,%d0-%d2
        rte
