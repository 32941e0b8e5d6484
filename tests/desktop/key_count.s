| A test ROM in the form of a TOS image that counts the keys it is sent:
| it resets the keyboard processor, turns its mouse and joystick reports
| off, and takes every byte of the keyboard ACIA in its interrupt. A make
| code ($01-$7F) adds one to the make count, a break code ($81-$FF, the
| reset's answer $F0 aside) one to the break count, and the counts show as
| the colour of the whole picture (the screen lies in cleared RAM, all
| colour 0): red is the make count's low three bits, green the break
| count's, and blue is full, which tells the ROM's picture from a black
| one. The display runs at 50 Hz.
        .include "rom.inc"
        .text
        tos_rom_header

        .equ    makes, 0x1000
        .equ    breaks, 0x1002
        .equ    colour_0, 0xFFFF8240

start:  move.w  #0x2700,%sr
        lea     0x8000,%sp
        move.b  #2,0xFFFF820A           | sync mode: 50 Hz
        move.b  #0x01,0xFFFF8201        | the screen at $10000, cleared RAM
        move.b  #0x00,0xFFFF8203
        clr.w   makes
        clr.w   breaks
        bsr.s   show
        move.l  #acia_interrupt,0x118   | MFP channel 6 with the vectors at $40
        move.b  #0x48,mfp_vr            | vectors $40-$4F, software end of interrupt
        move.b  #0x96,acia_control      | receive interrupt on, 8 bits, clock / 64
        move.b  #0x80,acia_data         | reset the keyboard processor,
        move.b  #0x01,acia_data
        move.b  #0x12,acia_data         | no mouse reports,
        move.b  #0x1A,acia_data         | no joystick reports
        bset    #6,mfp_ierb
        bset    #6,mfp_imrb
        move.w  #0x2500,%sr             | level 6 comes through, the blanks do not
wait:   stop    #0x2500
        bra.s   wait

| Colour 0 from the counts: $0RGB with R = makes & 7, G = breaks & 7, B = 7.
show:   movem.l %d0-%d1,-(%sp)
        move.w  makes,%d1
        andi.w  #7,%d1
        lsl.w   #8,%d1
        move.w  breaks,%d0
        andi.w  #7,%d0
        lsl.w   #4,%d0
        or.w    %d0,%d1
        ori.w   #7,%d1
        move.w  %d1,colour_0
        movem.l (%sp)+,%d0-%d1
        rts

acia_interrupt:
        movem.l %d0,-(%sp)
        move.b  acia_control,%d0
        btst    #0,%d0                  | a byte received?
        beq.s   done
        move.b  acia_data,%d0
        beq.s   done
        cmpi.b  #0xF0,%d0               | the reset's answer
        beq.s   done
        tst.b   %d0
        bmi.s   break
        addq.w  #1,makes
        bra.s   counted
break:  addq.w  #1,breaks
counted:
        bsr.s   show
done:   move.b  #0xBF,mfp_isrb          | end of the ACIA's interrupt
        movem.l (%sp)+,%d0
        rte
