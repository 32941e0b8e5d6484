| A test ROM for the frame driver's own speed: the CPU waits in STOP with
| every interrupt masked, so a frame is the scheduler's events and the frame
| end alone.
        .include "rom.inc"
        .text
        rom_vectors
start:  stop    #0x2700
        bra.s   start
