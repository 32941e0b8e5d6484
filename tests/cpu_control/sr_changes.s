| Writes of SR that take effect before the next instruction. The test
| starts at each snippet; their places are fixed by .org.
        .text
        .globl  _start
_start:
unmask: andi.w  #0xf8ff,%sr             | mask 0: a pending interrupt is taken now
        not.b   %d0
        .org    0x10
trace:  eori.w  #0x8000,%sr             | T set
        not.b   %d0                     | traced
        not.b   %d1
