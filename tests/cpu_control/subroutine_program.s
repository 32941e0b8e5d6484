| Calls and returns in supervisor mode, from a stack at $8000, with the test's
| A6 as the caller's frame pointer: JSR, BSR in both sizes, RTS, RTR, LINK and
| UNLK, also on A7. Results go to longs from $3000 on; where the right value
| is an address of the program, the program stores it in the next long.
        .equ    results, 0x3000
        .text
        .globl  _start
_start:
        jsr     sub_link                | JSR (xxx).L
after_jsr:
        move.l  #after_jsr,results+0x04
        bsr.s   sub_rtr
after_bsr_s:
        scs     results+0x30            | the condition codes RTR loaded
        seq     results+0x31
        smi     results+0x32
        svs     results+0x33
        move.l  #after_bsr_s,results+0x1c
        bsr.w   sub_word
after_bsr_w:
        move.l  #after_bsr_w,results+0x24
        jsr     sub_pc(%pc)
after_jsr_pc:
        move.l  #after_jsr_pc,results+0x2c
        move.l  %sp,results+0x38        | balanced again
        link    %sp,#-8
        move.l  %sp,results+0x3c
        move.l  8(%sp),results+0x40     | the long LINK A7 pushed
        move.l  #0x7000,(%sp)
        unlk    %sp
        move.l  %sp,results+0x44
        move.l  #0x600d,results+0xfc
1:      bra.s   1b

sub_link:
        move.l  (%sp),results+0x00      | the return address
        link    %a6,#-20
        move.l  %a6,results+0x08
        move.l  %sp,results+0x0c
        move.l  (%a6),results+0x10      | the caller's A6
        unlk    %a6
        rts

sub_rtr:
        move.l  (%sp),results+0x18
        move.w  #0x0015,-(%sp)          | X, Z and C set; N and V clear
        rtr

sub_word:
        move.l  (%sp),results+0x20
        rts

sub_pc:
        move.l  (%sp),results+0x28
        rts
