| CLOCK.PRG, a TOS program for the AUTO folder, on the keyboard
| processor's time-of-day clock through the ACIA. It asks the clock for the
| time ($1C, sent with Ikbdws; the answer reaches the clock vector of
| Kbdvbase) and writes the file CLOCK.TXT with GEMDOS, which dates it as
| TOS has the date; then sets the clock to 1999-12-31 23:59:58 ($1B),
| waits three and a half seconds of the 200 Hz timer and asks for the time
| again.
|
| What it leaves in RAM: $3F0 the six BCD bytes of the first answer, $3F6
| those of the second, $3FC the word $4B4B once both came and the file was
| written (else $DEAD), $3FE what Fclose gave. The code is
| position-independent.
        .text
        .globl  _start
_start:
        .equ    first, 0x3F0
        .equ    second, 0x3F6
        .equ    done, 0x3FC
        .equ    closed, 0x3FE
        .equ    hz_200, 0x4BA

        clr.l   -(%sp)                      | Super(0)
        move.w  #0x20,-(%sp)
        trap    #1
        addq.l  #6,%sp
        move.w  #0xDEAD,done
        move.w  #-1,closed

        move.w  #34,-(%sp)                  | Kbdvbase: clockvec is the sixth vector
        trap    #14
        addq.l  #2,%sp
        movea.l %d0,%a4
        lea     got_time(%pc),%a0
        move.l  %a0,20(%a4)

        lea     ask(%pc),%a0                | the first answer
        lea     first,%a1
        bsr     request
        bmi     wait

        clr.w   -(%sp)                      | Fcreate, Fwrite, Fclose
        pea     name(%pc)
        move.w  #0x3C,-(%sp)
        trap    #1
        addq.l  #8,%sp
        tst.l   %d0
        bmi.s   wait
        move.w  %d0,%d7
        pea     text(%pc)
        move.l  #text_end-text,-(%sp)
        move.w  %d7,-(%sp)
        move.w  #0x40,-(%sp)
        trap    #1
        lea     12(%sp),%sp
        move.w  %d7,-(%sp)
        move.w  #0x3E,-(%sp)
        trap    #1
        addq.l  #4,%sp
        move.w  %d0,closed

        pea     set(%pc)                    | Ikbdws: $1B and six BCD bytes
        move.w  #6,-(%sp)
        move.w  #25,-(%sp)
        trap    #14
        addq.l  #8,%sp
        move.l  hz_200,%d6                  | three and a half seconds
        add.l   #700,%d6
1:      cmp.l   hz_200,%d6
        bhi.s   1b
        lea     ask(%pc),%a0                | the second answer
        lea     second,%a1
        bsr     request
        bmi.s   wait
        move.w  #0x4B4B,done
wait:   bra.s   wait

| Sends the one-byte command at A0 and waits (at most two seconds) until
| the clock vector has copied the answer to A1; N set when none came.
request:
        lea     answer_at(%pc),%a2
        move.l  %a1,(%a2)
        lea     answered(%pc),%a2
        clr.w   (%a2)
        move.l  %a0,-(%sp)
        clr.w   -(%sp)
        move.w  #25,-(%sp)
        trap    #14
        addq.l  #8,%sp
        move.l  hz_200,%d6
        add.l   #400,%d6
1:      lea     answered(%pc),%a2
        tst.w   (%a2)
        bne.s   2f
        cmp.l   hz_200,%d6
        bhi.s   1b
        moveq   #-1,%d0
        rts
2:      moveq   #0,%d0
        rts

| The clock vector: A0 points at the six BCD bytes of the answer.
got_time:
        movem.l %a1-%a2,-(%sp)
        movea.l answer_at(%pc),%a1
        move.b  (%a0)+,(%a1)+
        move.b  (%a0)+,(%a1)+
        move.b  (%a0)+,(%a1)+
        move.b  (%a0)+,(%a1)+
        move.b  (%a0)+,(%a1)+
        move.b  (%a0)+,(%a1)+
        lea     answered(%pc),%a2
        move.w  #1,(%a2)
        movem.l (%sp)+,%a1-%a2
        rts

answer_at:
        .long   0
answered:
        .word   0
ask:    .byte   0x1C
set:    .byte   0x1B, 0x99, 0x12, 0x31, 0x23, 0x59, 0x58
name:   .asciz  "A:\\CLOCK.TXT"
text:   .ascii  "Written with the date of the keyboard processor's clock.\r\n"
text_end:
        .even
