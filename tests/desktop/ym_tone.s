| A test ROM in the form of a TOS image: the 68000 puts the shifter in
| 50 Hz mode, sets the sound chip's channel A to a steady square wave at
| full volume (tone period 284: 2 MHz / 16 / 284 = 440.1 Hz), with the
| other channels and the noise shut off in the mixer, and waits in STOP
| with every interrupt masked.
        .include "rom.inc"
        .text
        tos_rom_header
start:  lea     0x8000,%sp
        move.b  #2,0xFF820A             | sync mode: 50 Hz
        lea     registers(%pc),%a0
        moveq   #4-1,%d0
write:  move.b  (%a0)+,0xFF8800         | register select
        move.b  (%a0)+,0xFF8802         | its value
        dbra    %d0,write
idle:   stop    #0x2700
        bra.s   idle

registers:
        .byte   0, 0x1C                 | channel A's period, low byte
        .byte   1, 0x01                 | and high nibble: $11C
        .byte   8, 15                   | channel A's volume
        .byte   7, 0xFE                 | mixer: channel A's tone alone, both ports outputs
