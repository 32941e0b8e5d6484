| A stretch of 68000 code to step back through, with instructions of 2 to 10
| bytes. Its immediates, displacements, addresses and register mask are
| picked so that no extension word reads as an instruction that ends at the
| next start (a backward mask $FFFE, say, reads as a one-word line-F word).
        .text
start:  move.l  #0x4ef94ef9,%d0                 | 203c 4ef9 4ef9
        lea     0xfc0cb9,%a0                    | 41f9 00fc 0cb9
        move.w  #0x0cb9,(%a0)+                  | 30fc 0cb9
        movem.l %d2-%d3/%a2/%a4,-(%sp)          | 48e7 3028
        nop                                     | 4e71
        move.l  #0x0cb90cb9,0xfc0030            | 23fc 0cb9 0cb9 00fc 0030
        cmpi.w  #0x4ef9,0x4ef9(%a1)             | 0c69 4ef9 4ef9
        bsr.w   done                            | 6100 000a
        moveq   #-1,%d1                         | 72ff
        add.w   %d1,%d2                         | d441
        jsr     0x0cb8(%pc)                     | 4eba 0cb8
done:   rts                                     | 4e75
