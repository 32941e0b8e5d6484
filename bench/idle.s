| A test ROM for the frame driver's own speed: the CPU waits in STOP with
| every interrupt masked, so a frame is the scheduler's events and the frame
| end alone.
        .text
        .long   0x8000                  | reset stack pointer
        .long   start                   | reset PC
        .long   0xFC0000                | where the ROM lies
start:  stop    #0x2700
        bra.s   start
