| Data moves, one case every 32 bytes. The test sets up each case's
| registers and memory, runs the case's instructions from its slot and
| checks what they leave behind.
        .text
        .globl  _start
_start:
| 0: a byte into Dn replaces bits 7-0 only
        move.b  %d0,%d1
        .org    1*32
| 1: a byte immediate is the low byte of its word
        .word   0x123c, 0xff00          | move.b #0,%d1 with $FF in the high byte
        .org    2*32
| 2: MOVE.B A1,D0, which the 68000 does not define
        .word   0x1009
        .org    3*32
| 3: bytes through A7 step by 2
        move.b  (%sp)+,%d0
        move.b  (%sp)+,%d2
        move.b  %d1,-(%sp)
        .org    4*32
| 4: bytes through A6 step by 1
        move.b  (%a6)+,%d0
        move.b  (%a6)+,%d2
        move.b  %d1,-(%a6)
        .org    5*32
| 5: a word into Dn replaces bits 15-0 only
        move.w  #0x8000,%d1
        .org    6*32
| 6: MOVEA.W sign-extends and leaves the flags
        movea.w #0x8000,%a1
        movea.w %d0,%a2
        .org    7*32
| 7: MOVEA.W (A0)+,A0 keeps the loaded word
        movea.w (%a0)+,%a0
        .org    8*32
| 8: MOVEA.L -(A0),A0 keeps the loaded long
        movea.l -(%a0),%a0
        .org    9*32
| 9: MOVE.L A0,-(A0) writes A0 as it was before the decrement
        move.l  %a0,-(%a0)
        .org    10*32
| 10: MOVE.L -(A7),(A7)+ reads and writes one long
        move.l  -(%sp),(%sp)+
        .org    11*32
| 11: the destination's index is the source register after its step
        move.l  (%a0)+,(0,%a1,%a0.l)
        .org    12*32
| 12: a long immediate, high word first
        move.l  #0x80000001,%d1
        .org    13*32
| 13: (d8,PC,Xn) from the brief word's address
        move.l  (table13,%pc,%d1.w),%d0
        nop
table13:
        .long   0x11111111, 0x22222222
        .org    14*32
| 14: (d16,PC) from the extension word's address
        move.w  (word14,%pc),%d0
        nop
word14: .word   0xbeef
        .org    15*32
| 15
        moveq   #-1,%d3
        .org    16*32
| 16
        moveq   #0,%d3
        .org    17*32
| 17
        moveq   #127,%d3
        .org    18*32
| 18: unmapped memory reads as all ones
        move.w  0x500000,%d0
        movea.l 0x500000,%a1
        .org    19*32
| 19: bytes at odd addresses
        move.b  (%a0),(%a1)
        .org    20*32
| 20: (An)+ into (An)+ with one register
        move.w  (%a0)+,(%a0)+
        .org    21*32
| 21: -(An) into -(An) with one register
        move.l  -(%a0),-(%a0)
