| Crashes the machine once: on its first boot it sets every register to a
| value of its own, leaves a long at $466 and jumps where no memory is. The
| palette survives the cold reset that follows, so the second boot knows it
| is one, leaves a marker at $2000 and idles.
        .equ    PALETTE15, 0xFFFF825E
        .equ    MARKER, 0x2000

        .text
        .long   0x8000
        .long   start
        .long   0xFC0000

start:  move.w  #0x2700,%sr
        cmp.w   #0x0123,PALETTE15
        beq.s   again
        move.w  #0x0123,PALETTE15
        move.l  #0x466C0DE5,0x466
        lea     0x5A5A0000,%a0
        move.l  %a0,%usp
        move.l  #0xD0000000,%d0
        move.l  #0xD1111111,%d1
        move.l  #0xD2222222,%d2
        move.l  #0xD3333333,%d3
        move.l  #0xD4444444,%d4
        move.l  #0xD5555555,%d5
        move.l  #0xD6666666,%d6
        move.l  #0xD7777777,%d7
        lea     0xA0000000,%a0
        lea     0xA1111111,%a1
        lea     0xA2222222,%a2
        lea     0xA3333333,%a3
        lea     0xA4444444,%a4
        lea     0xA5555555,%a5
        lea     0xA6666666,%a6
        jmp     0x500000

again:  move.l  #0xC0FFEE00,MARKER
idle:   bra.s   idle
