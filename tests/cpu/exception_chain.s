| An illegal word, a line-A word and a line-F word. The test makes each
| exception's handler the next word, so the three frames pile up.
        .text
        .globl  _start
_start:
        illegal                 | vector 4
line_a: .word   0xa123          | vector 10
line_f: .word   0xf000          | vector 11
done:   .word   0x7000          | the test machine's filler
