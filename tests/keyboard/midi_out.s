| MIDI.PRG, a TOS program for the AUTO folder: sends 'A' to the MIDI port
| a hundred times through the BIOS (Bconout on device 3, which waits for
| the MIDI ACIA's transmit register to be empty), then asks whether a
| byte waits on the MIDI port (Bconstat on device 3) with nothing plugged
| in. It leaves at $3F0 the long that Bconstat gave and at $3F4 the count of
| bytes sent, then waits for ever.
        .text
        .globl  _start
_start:
        .equ    waiting, 0x3F0
        .equ    sent, 0x3F4

        clr.l   -(%sp)                      | Super(0): the low RAM is the supervisor's
        move.w  #0x20,-(%sp)
        trap    #1
        addq.l  #6,%sp
        moveq   #-1,%d0
        move.l  %d0,waiting
        clr.l   sent
        moveq   #99,%d3
send:   move.w  #'A',-(%sp)                 | Bconout(3, 'A')
        move.w  #3,-(%sp)
        move.w  #3,-(%sp)
        trap    #13
        addq.l  #6,%sp
        addq.l  #1,sent
        dbra    %d3,send
        move.w  #3,-(%sp)                   | Bconstat(3)
        move.w  #1,-(%sp)
        trap    #13
        addq.l  #4,%sp
        move.l  %d0,waiting
wait:   bra.s   wait
