| A small machine for the debugger: a loop that counts, reads a byte of
| RAM, calls a subroutine and loops, with a VBL handler that counts too.
        .equ    PROBE, 0x2000           | the byte the loop reads into D2

        .include "rom.inc"
        .text
        rom_vectors

        rom_start
        move.l  #vbl,0x70               | level 4 autovector
        moveq   #0,%d0
        moveq   #0,%d1
        moveq   #0,%d3
        move.w  #0x2300,%sr
        bra.w   loop

        .org    0x100
loop:   addq.l  #1,%d0                  | $FC0100
        move.b  (PROBE).w,%d2           | $FC0102
        nop                             | $FC0106
        bsr.s   count                   | $FC0108
        bra.s   loop                    | $FC010A

        .org    0x120
count:  addq.l  #1,%d3                  | $FC0120
        rts                             | $FC0122

        .org    0x140
vbl:    addq.l  #1,%d1                  | $FC0140
        rte                             | $FC0142
