| A test ROM in the form of a TOS image, so that the ROM list takes it: the
| 68000 puts the shifter in 50 Hz mode and waits in STOP with every
| interrupt masked, so each frame is the ST's 50 Hz frame with its 882
| samples of sound.
        .include "rom.inc"
        .text
        tos_rom_header
start:  lea     0x8000,%sp
        move.b  #2,0xFF820A             | sync mode: 50 Hz
idle:   stop    #0x2700
        bra.s   idle
