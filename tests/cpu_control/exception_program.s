| Exception handlers entered and left: TRAP, ILLEGAL, line A, line F, TRAPV
| and a privilege violation from user mode, and a STOP that an interrupt of
| level 4 ends (the test raises it). Each handler stores the PC, or the SR,
| its frame holds at $3000 on, and beside it the value it should be.
        .equ    results, 0x3000
        .text
        .globl  _start
_start:
        move.l  #h_trap,0x84            | TRAP #1
        move.l  #h_illegal,0x10
        move.l  #h_line_a,0x28
        move.l  #h_line_f,0x2c
        move.l  #h_trapv,0x1c
        move.l  #h_privilege,0x20
        move.l  #h_level4,0x70
        trap    #1
after_trap:
at_illegal:
        illegal
at_line_a:
        .word   0xa123
at_line_f:
        .word   0xf000
resume:
        move.w  #0x0002,%sr             | user mode, V set
        trapv
after_trapv:
at_privileged:
        move.l  %a0,%usp
back_in_supervisor:
        stop    #0x2300
after_stop:
        move.l  #0x600d,results+0xfc
1:      bra.s   1b

h_trap:
        move.l  2(%sp),results+0x00
        move.l  #after_trap,results+0x04
        rte
h_illegal:
        move.l  2(%sp),results+0x08
        move.l  #at_illegal,results+0x0c
        move.l  #at_line_a,2(%sp)       | on past the illegal word
        rte
h_line_a:
        move.l  2(%sp),results+0x10
        move.l  #at_line_a,results+0x14
        move.l  #at_line_f,2(%sp)
        rte
h_line_f:
        move.l  2(%sp),results+0x18
        move.l  #at_line_f,results+0x1c
        move.l  #resume,2(%sp)
        rte
h_trapv:
        move.l  2(%sp),results+0x20
        move.l  #after_trapv,results+0x24
        move.w  (%sp),results+0x2a
        move.w  #0x0002,results+0x2e
        rte                             | back to user mode
h_privilege:
        move.l  2(%sp),results+0x30
        move.l  #at_privileged,results+0x34
        move.l  #back_in_supervisor,2(%sp)
        move.w  #0x2700,(%sp)           | and back in supervisor mode
        rte
h_level4:
        move.l  2(%sp),results+0x38
        move.l  #after_stop,results+0x3c
        move.w  (%sp),results+0x42
        move.w  #0x2300,results+0x46
        rte
