| Instructions that leave the pairing credit, each followed by a MOVE that
| takes it. The test sets D2 = 3 (a count), D4 = 0 and A0 high enough.
        .text
        .globl  _start
_start:
        exg     %d5,%d6         | 6, charged 8, credit set
        move.w  -(%a0),%d0      | 12 less the credit: 8
        lsl.w   %d2,%d3         | by 3: 12, credit set
        move.w  -(%a0),%d0      | 8
        nop                     | clears the credit
        lsl.w   %d4,%d3         | by 0: 8, credit left as it was, none
        move.w  -(%a0),%d0      | 12
        exg     %d5,%d6
        lsl.w   %d4,%d3         | by 0 again: EXG's credit stays
        move.w  -(%a0),%d0      | 8
        exg     %d5,%d6
        lsl.l   %d2,%d3         | .L by register: 14, charged 16, credit cleared
        move.w  -(%a0),%d0      | 12
