| TEST.PRG, a TOS program for the AUTO folder of the floppy tests. It
| leaves a mark in RAM and a band of pattern at the foot of the screen,
| writes the file NEW.TXT with GEMDOS and records each call's result in
| RAM, then waits for ever so that nothing draws over its marks.
|
| What it leaves in RAM (longs, after the crash area of the system
| variables): $3F0 the mark ~$12345678, $3F4 what Fcreate gave, $3F8 what
| Fwrite gave, $3FC what Fclose gave. The code is position-independent: TOS
| loads it anywhere and has no fixups to apply.
        .text
        .globl  _start
_start:
        .equ    booted, 0x3F0
        .equ    created, 0x3F4
        .equ    written, 0x3F8
        .equ    closed, 0x3FC
        .equ    band, 2560                  | bytes at the foot of the 32,000-byte screen

        clr.l   -(%sp)                      | Super(0): the low RAM is the supervisor's
        move.w  #0x20,-(%sp)
        trap    #1
        addq.l  #6,%sp
        moveq   #-1,%d0
        move.l  %d0,created
        move.l  %d0,written
        move.l  %d0,closed
        move.l  #0x12345678,%d0
        not.l   %d0
        move.l  %d0,booted

        move.w  #2,-(%sp)                   | Physbase
        trap    #14
        addq.l  #2,%sp
        movea.l %d0,%a0
        adda.l  #32000-band,%a0
        move.w  #band/4-1,%d1
fill:   move.l  #0xF00FA55A,(%a0)+
        dbra    %d1,fill

        pea     hello(%pc)                  | Cconws
        move.w  #9,-(%sp)
        trap    #1
        addq.l  #6,%sp

        clr.w   -(%sp)                      | Fcreate("A:\NEW.TXT", 0)
        pea     name(%pc)
        move.w  #0x3C,-(%sp)
        trap    #1
        addq.l  #8,%sp
        move.l  %d0,created
        tst.l   %d0
        bmi.s   wait
        move.w  %d0,%d7
        pea     text(%pc)                   | Fwrite(handle, length, text)
        move.l  #text_end-text,-(%sp)
        move.w  %d7,-(%sp)
        move.w  #0x40,-(%sp)
        trap    #1
        lea     12(%sp),%sp
        move.l  %d0,written
        move.w  %d7,-(%sp)                  | Fclose(handle)
        move.w  #0x3E,-(%sp)
        trap    #1
        addq.l  #4,%sp
        move.l  %d0,closed
wait:   bra.s   wait

hello:  .asciz  "Korvo floppy test\r\n"
name:   .asciz  "A:\\NEW.TXT"
text:   .ascii  "Written on the emulated ST by GEMDOS through the WD1772.\r\n"
        .ascii  "A second line, so that the file is more than a few bytes long.\r\n"
text_end:
        .even
