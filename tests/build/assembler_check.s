| Three instructions whose encodings are known by heart.
        .text
start:  moveq   #1,%d0          | 0x7001
        nop                     | 0x4e71
        bra.s   start           | 0x60fa
