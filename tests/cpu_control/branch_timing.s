| Sequences whose cycle counts show how a branch pairs with the instruction
| before it, one at each $100. The test runs them one instruction at a time
| with Z clear, D2 = 1 and A0 on the fragment's word at +8 (the displacement
| word of the branch there); each ends in TRAP #0. EXG D0,D1 stands for an
| instruction that takes 6 cycles and sets the pairing credit.
        .text
        .globl  _start
_start:
| The short branch's refund after an exact time of 2 modulo 4.
        move.w  #0,%d0                  | 8 (Z set)
        beq.s   1f                      | 12 after an 8
        illegal
1:      st      %d3                     | 8, exact 6
        beq.s   2f                      | 8
        illegal
2:      exg     %d0,%d1                 | 8, exact 6
        beq.s   3f                      | 8
        illegal
3:      seq     %d3                     | 8, yet exact 4 is stored
        beq.s   4f                      | 12
        illegal
4:      trap    #0

| The word branch takes the credit back.
        .org    0x100
        exg     %d0,%d1
        bra.w   1f                      | 8
1:      bra.w   2f                      | 12
2:      exg     %d0,%d1
        bne.w   3f                      | 8
3:      bne.w   4f                      | 12
4:      exg     %d0,%d1
        beq.w   5f                      | not taken: 12, and the credit is gone
5:      bra.w   6f                      | 12
6:      trap    #0

| A DBcc loop: its taken branch is BRA.W's.
        .org    0x200
        move.w  #2,%d2
        exg     %d0,%d1
1:      dbra    %d2,1b                  | 8, 12, then 16 as it runs out
        trap    #0

| The word just after a one-word instruction comes from the prefetch: the
| taken Bcc.W and DBcc branch by the displacement as it was fetched, BSR.W
| by the one in memory.
        .org    0x300
        move.w  #0x7000,%d0
        move.w  %d0,(%a0)               | rewrites the displacement word below
        bne.w   1f
        illegal
1:      trap    #0

        .org    0x400
        move.w  #0x7000,%d0
        move.w  %d0,(%a0)
        dbra    %d2,1f                  | counts D2 down to 0 and branches
        illegal
1:      trap    #0

        .org    0x500
        move.w  #new_target-bsr_word-2,%d0
        move.w  %d0,(%a0)
bsr_word:
        bsr.w   old_target
old_target:
        illegal
new_target:
        trap    #0
