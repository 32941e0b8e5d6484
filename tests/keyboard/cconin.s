| CONIN.PRG, a TOS program for the AUTO folder: reads five characters
| through GEMDOS's Cconin and leaves them at $3F0, one a byte, with the
| number read so far at $3F8; then waits for ever.
        .text
        .globl  _start
_start:
        .equ    typed, 0x3F0
        .equ    count, 0x3F8

        clr.l   -(%sp)                      | Super(0): the low RAM is the supervisor's
        move.w  #0x20,-(%sp)
        trap    #1
        addq.l  #6,%sp
        clr.l   count
        lea     typed,%a3
        moveq   #4,%d3
next:   move.w  #1,-(%sp)                   | Cconin: the next key's character in d0's low byte
        trap    #1
        addq.l  #2,%sp
        move.b  %d0,(%a3)+
        addq.l  #1,count
        dbra    %d3,next
wait:   bra.s   wait
