| The execute-loop tests' programs, one every 16 bytes from the origin;
| each test starts at its own.
        .text
        .globl  _start
_start:
| 0: a jump to an address with an upper byte
        jmp     0xff002000
        .org    0x10
| 1: a jump to where no fetch region lies
        jmp     0xf00000
        nop
        .org    0x20
| 2: a jump to an odd address
        jmp     0x2001:l
        .org    0x30
| 3: RESET after an instruction
        nop
        reset
