| The score player: plays a score of sound-chip settings that the test
| appends to this program (at `score`, the program's end), one entry after
| another at the VBL, and rests after the last. An entry is
|     word  frames: how many frames it lasts (0 ends the score)
|     word  delay:  how long the VBL handler waits before the writes, in
|                   turns of its wait loop (12 cycles each)
|     word  nops:   and then 0 to 3 NOPs (4 cycles each)
|     word  count:  of the register writes that follow
|     count x (byte register, byte value)
| The processor idles in STOP between VBLs, so the VBL handler always
| starts at the same cycle of the frame: the VBL at cycle 80 plus the 56
| cycles of the interrupt's entry.
        .equ    FRAMES_LEFT, 0x1000     | word: frames until the next entry
        .equ    ENTRY, 0x1004           | long: the next entry

        .include "rom.inc"
        .text
        rom_vectors

        rom_start
        move.b  #2,0xFFFF820A           | 50 Hz: 882 samples a frame
        move.l  #vbl,0x70               | level 4 autovector
        move.l  #score,ENTRY
        move.w  #1,FRAMES_LEFT
        move.w  #0x2300,%sr             | VBL only
idle:   stop    #0x2300
        bra.s   idle

vbl:    subq.w  #1,FRAMES_LEFT
        bne.s   done
        movea.l ENTRY,%a0
        move.w  (%a0)+,%d0              | frames
        beq.s   rest
        move.w  %d0,FRAMES_LEFT
        move.w  (%a0)+,%d0              | delay: 12 cycles a turn
wait:   dbra    %d0,wait
        move.w  (%a0)+,%d0              | and 0-3 NOPs of 4 cycles
        add.w   %d0,%d0
        neg.w   %d0
        jmp     waited(%pc,%d0.w)
        nop
        nop
        nop
waited:
        move.w  (%a0)+,%d0              | count
        lea     0xFFFF8800,%a1
        bra.s   next
write:  move.b  (%a0)+,(%a1)            | select the register
        move.b  (%a0)+,2(%a1)           | and write it
next:   dbra    %d0,write
        move.l  %a0,ENTRY
        rte
rest:   move.w  #0xFFFF,FRAMES_LEFT     | the score is over
done:   rte

        .balign 2
score:
