| The blitter programmed by the 68000: the register words $FF8A00-$FF8A3A
| (the halftone RAM, then the increments, addresses, end masks, counts, HOP
| and OP), the byte of $FF8A3D (FXSR, NFSR, skew) and then the byte of
| $FF8A3C, whose BUSY bit starts the transfer, come from the block at
| PARAMS. The transfer starts with one write, or in Atari's restart loop,
| which sets BUSY again until it reads back clear. A second routine tries
| each kind of access to the blitter's page and counts the bus errors they
| raise. The test runs the routines from the addresses the header gives
| after the ROM's own three longs.
        .equ    PARAMS, 0x700           | 30 words, then the bytes for $FF8A3C and $FF8A3D
        .equ    BUS_ERRORS, 0x800       | long: bus errors taken by the probe
        .equ    BLITTER, 0xFFFF8A00

        .include "rom.inc"
        .text
        rom_vectors
        .long   go                      | the write that starts the transfer
        .long   done
        .long   probe                   | the accesses of a plain ST
        .long   probed
        .long   restart                 | the restart loop
        .long   restarted

start:  move.w  #0x2700,%sr
        lea     PARAMS,%a0
        lea     BLITTER,%a1
        moveq   #29,%d0
copy:   move.w  (%a0)+,(%a1)+
        dbra    %d0,copy
        move.b  1(%a0),1(%a1)           | $FF8A3D
        movea.l %a0,%a2
        movea.l %a1,%a3
go:     move.b  (%a2),(%a3)             | $FF8A3C
done:   bra.s   done

restart:
        move.b  (%a2),(%a3)             | BUSY: the transfer starts
1:      bset.b  #7,(%a3)                | and is restarted while BUSY reads set
        nop
        bne.s   1b
restarted:
        bra.s   restarted

| Each access ends in the bus error handler, which carries on at A5.
probe:  move.w  #0x2700,%sr
        lea     0x8000,%sp
        move.l  #bus_error,8
        clr.l   BUS_ERRORS
        lea     1f,%a5
        move.b  0xFFFF8A3C,%d0
1:      lea     2f,%a5
        move.w  BLITTER+0x20,%d0
2:      lea     3f,%a5
        move.b  #0x80,0xFFFF8A3C
3:      lea     probed,%a5
        move.w  #0x1234,BLITTER+0x20
probed: bra.s   probed

bus_error:
        addq.l  #1,BUS_ERRORS
        lea     0x8000,%sp
        jmp     (%a5)
