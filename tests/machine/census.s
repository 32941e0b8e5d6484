| The census: counts the machine's interrupts from one VBL to the hundredth
| after it (100 frames) - VBL, HBL and the MFP's Timers A, B and C - and
| leaves the counts at RESULT. The first VBL is taken late, once the
| set-up is done, so the count starts at the second.
        .equ    COUNTS, 0x1000          | VBL, HBL, Timer A, Timer B, Timer C: longs
        .equ    RESULT, 0x1100          | the counts at the 100th VBL after the second
        .equ    MFP, 0xFFFFFA00

        .include "rom.inc"
        .text
        rom_vectors

        rom_start
        move.l  #hbl,0x68               | level 2 autovector
        move.l  #vbl,0x70               | level 4 autovector
        move.l  #timer_b,0x120          | MFP vectors from $40: channel 8
        move.l  #timer_c,0x114          | channel 5
        move.l  #timer_a,0x134          | channel 13
        lea     COUNTS,%a0
        move.w  #0x200/4-1,%d0
clear:  clr.l   (%a0)+
        dbra    %d0,clear

        lea     MFP,%a0
        move.b  #0x40,0x17(%a0)         | VR: vectors from $40, automatic end of interrupt
        move.b  #0x21,0x07(%a0)         | IERA: Timer A and Timer B
        move.b  #0x21,0x13(%a0)         | IMRA
        move.b  #0x20,0x09(%a0)         | IERB: Timer C
        move.b  #0x20,0x15(%a0)         | IMRB
        move.b  #0,0x1F(%a0)            | TADR: 256
        move.b  #1,0x19(%a0)            | TACR: delay, prescaler 4
        move.b  #1,0x21(%a0)            | TBDR: every line
        move.b  #8,0x1B(%a0)            | TBCR: event count
        move.b  #192,0x23(%a0)          | TCDR: 192
        move.b  #0x50,0x1D(%a0)         | TCDCR: Timer C at prescaler 64
        move.w  #0x2100,%sr
idle:   stop    #0x2100
        bra.s   idle

vbl:    addq.l  #1,COUNTS
        cmp.l   #2,COUNTS
        bne.s   last
        clr.l   COUNTS+4                | the counting starts at the second VBL
        clr.l   COUNTS+8
        clr.l   COUNTS+12
        clr.l   COUNTS+16
last:   cmp.l   #102,COUNTS
        bne.s   done
        movem.l %d0-%d4,-(%sp)
        movem.l COUNTS,%d0-%d4
        subq.l  #2,%d0
        movem.l %d0-%d4,RESULT
        movem.l (%sp)+,%d0-%d4
done:   rte

hbl:    addq.l  #1,COUNTS+4
        rte
timer_a: addq.l #1,COUNTS+8
        rte
timer_b: addq.l #1,COUNTS+12
        rte
timer_c: addq.l #1,COUNTS+16
        rte
