| A test ROM without TOS that makes the register writes a test leaves in
| RAM, and watches the DMA sound meanwhile. With the interrupts masked it
| loops: when COMMAND is 1 it makes the writes of the list at WRITES in
| order (each a long address, a word size of 1 or 2 and a word value; an
| address of 0 ends the list); when it is 2 it floods the mode and
| Microwire registers with the long at FLOOD for about two and a half
| frames, then writes the long at FLOOD+4 once; then it clears COMMAND.
| Between commands it copies the control byte and the frame address counter
| to STATUS, and while LOG_LEFT is not 0 it also keeps the counter's middle
| and low bytes at LOG_AT onwards, one word a reading.
        .equ    COMMAND, 0x600
        .equ    LOG_LEFT, 0x604
        .equ    LOG_AT, 0x608
        .equ    STATUS, 0x610           | control, counter high, middle, low
        .equ    FLOOD, 0x618
        .equ    WRITES, 0x700
        .equ    DMA_CONTROL, 0xFFFF8901
        .equ    DMA_MODE, 0xFFFF8920

        .include "rom.inc"
        .text
        rom_vectors

        rom_start
        move.b  #2,0xFFFF820A           | 50 Hz frames
        move.l  #vbl,0x70
        lea     work(%pc),%a0
block:  move.l  (%a0)+,%d0
        beq.s   listed
        movea.l %d0,%a1
        move.l  (%a0)+,%d1
        lsr.l   #1,%d1
        subq.w  #1,%d1
1:      move.w  (%a0)+,(%a1)+
        dbra    %d1,1b
        bra.s   block
listed: tst.l   (%a0)                   | no list: the commands come from RAM
        beq.s   ready
        lea     WRITES,%a1
2:      move.l  (%a0)+,(%a1)+
        beq.s   3f
        move.l  (%a0)+,(%a1)+
        bra.s   2b
3:      stop    #0x2300                 | the VBL that came during the copy
        stop    #0x2300                 | the next one: the list starts a frame
        move.w  #0x2700,%sr
        move.l  #1,COMMAND
ready:  lea     DMA_CONTROL,%a2
main:   move.l  COMMAND,%d0
        beq.s   watch
        cmp.l   #2,%d0
        beq.s   flood
        lea     WRITES,%a0
next:   move.l  (%a0)+,%d0
        beq.s   finished
        movea.l %d0,%a1
        move.w  (%a0)+,%d1
        move.w  (%a0)+,%d2
        cmp.w   #1,%d1
        bne.s   word
        move.b  %d2,(%a1)
        bra.s   next
word:   move.w  %d2,(%a1)
        bra.s   next
finished:
        clr.l   COMMAND

watch:  tst.l   LOG_LEFT
        bne.s   log
        lea     STATUS,%a3
        move.b  (%a2),(%a3)+            | $FF8901
        move.b  8(%a2),(%a3)+           | $FF8909
        move.b  10(%a2),(%a3)+          | $FF890B
        move.b  12(%a2),(%a3)+          | $FF890D
        bra.s   main
log:    movea.l LOG_AT,%a3
        move.b  10(%a2),(%a3)+
        move.b  12(%a2),(%a3)+
        move.l  %a3,LOG_AT
        subq.l  #1,LOG_LEFT
        bra.s   main

| Two register writes every 12 cycles: a frame's log is full after three
| quarters of the frame, and the last write comes after that.
flood:  stop    #0x2300                 | the VBL at the frame's start
        move.w  #0x2700,%sr
        lea     DMA_MODE,%a1
        move.l  FLOOD,%d0
        move.w  #365,%d1
1:      .rept   32
        move.l  %d0,(%a1)
        .endr
        dbra    %d1,1b
        move.l  FLOOD+4,(%a1)
        bra     finished

vbl:    rte

        .balign 4
work:   .long   0                       | no blocks
        .long   0                       | no write list
