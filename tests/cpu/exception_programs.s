| The exception tests' programs, one every 16 bytes from the origin; each
| test starts at its own.
        .text
        .globl  _start
_start:
| 0: an illegal word, a line-A word and a line-F word. The test makes each
| exception's handler the next word, so the three frames pile up.
        illegal                 | vector 4
        .word   0xa123          | vector 10
        .word   0xf000          | vector 11
        nop                     | the budget ends before it
        .org    0x10
| 1: two instructions, the first of them traced
        nop
        nop
        .org    0x20
| 2: T set by the first instruction traces the next
        move.w  #0xa700,%sr
        nop
        nop
        .org    0x30
| 3: the processor stops until an interrupt above mask 3
        stop    #0x2300
        nop
