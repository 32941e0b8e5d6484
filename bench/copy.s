| The memory-copy loop: 4 KB copied a long at a time with MOVE.L (An)+,(An)+,
| then 4 KB copied forty bytes at a time with a pair of MOVEMs, over and over.

        .equ    source, 0x20000
        .equ    target, 0x30000

        .text
start:
copy:
        lea     source,%a0
        lea     target,%a1
        move.w  #255,%d7                | 256 x 16 bytes
1:      move.l  (%a0)+,(%a1)+
        move.l  (%a0)+,(%a1)+
        move.l  (%a0)+,(%a1)+
        move.l  (%a0)+,(%a1)+
        dbra    %d7,1b
        lea     source,%a0
        lea     target,%a1
        move.w  #101,%d7                | 102 x 40 bytes
2:      movem.l (%a0)+,%d0-%d6/%a2-%a4
        movem.l %d0-%d6/%a2-%a4,(%a1)
        lea     40(%a1),%a1
        dbra    %d7,2b
        bra.s   copy
