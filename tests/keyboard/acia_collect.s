| A test ROM without TOS: it resets the keyboard processor, asks for
| joystick events, enables the keyboard ACIA's interrupt at the MFP and
| keeps every byte the interrupt brings. The bytes go from $10000 up; the
| long at $F000 points past the last one.
        .include "rom.inc"
        .text
        .globl  _start
_start:
        .long   0x00008000              | reset SSP
        .long   start                   | reset PC
        .long   0x00FC0000              | where the image lies

        .equ    next_byte, 0xF000
        .equ    bytes, 0x10000

start:
        move.w  #0x2700,%sr
        move.l  #bytes,next_byte
        move.l  #acia_interrupt,0x118   | MFP channel 6 with the vectors at $40
        move.b  #0x48,mfp_vr            | vectors $40-$4F, software end of interrupt
        move.b  #0x96,acia_control      | receive interrupt on, 8 bits, clock / 64
        move.b  #0x80,acia_data         | reset the keyboard processor...
        move.b  #0x01,acia_data
        move.b  #0x14,acia_data         | ...and have the joystick report its changes
        bset    #6,mfp_ierb
        bset    #6,mfp_imrb
        move.w  #0x2500,%sr             | level 6 comes through, the blanks do not
wait:
        stop    #0x2500
        bra.s   wait

acia_interrupt:
        movem.l %d0/%a0,-(%sp)
        move.b  acia_control,%d0
        btst    #0,%d0                  | a byte received?
        beq.s   done
        movea.l next_byte,%a0
        move.b  acia_data,(%a0)+
        move.l  %a0,next_byte
done:
        move.b  #0xBF,mfp_isrb          | end of the ACIA's interrupt
        movem.l (%sp)+,%d0/%a0
        rte
