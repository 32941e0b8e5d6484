// The disassembler's texts and lengths, read from emulated memory.
#include <gtest/gtest.h>

#include <vector>

#include "debugger/disasm.h"
#include "m68k/disasm_walk.h"
#include "test_memory.h"

namespace {

struct Case {
    std::uint32_t address;
    std::vector<std::uint16_t> words;
    const char* text;
    std::uint32_t advance;
};

const Case k_cases[] = {
    // Displacements keep their sign, zero included; indexes name their kind and size.
    {0x1000, {0x206F, 0x0000}, "move.l  +$0(a7),a0", 4},
    {0x1000, {0x2068, 0x8000}, "move.l  -$8000(a0),a0", 4},
    {0x1000, {0x2070, 0x1805}, "move.l  +$5(a0,d1.l),a0", 4},
    {0x1000, {0x2070, 0x90FE}, "move.l  -$2(a0,a1.w),a0", 4},
    // Absolute addresses: short ones sign-extend, long ones are shown whole.
    {0x1000, {0x3038, 0x8240}, "move.w  $FFFF8240.W,d0", 4},
    {0x1000, {0x4EB8, 0x0400}, "jsr     $400.W", 4},
    {0x1000, {0x4EF9, 0x00FC, 0x0030}, "jmp     $FC0030", 6},
    {0x1000, {0x4A79, 0x8000, 0x0000}, "tst.w   $80000000", 6},
    // PC-relative targets count from the extension word and are not reduced to 24 bits.
    {0x1000, {0x41FA, 0x0010}, "lea     $1012(pc),a0", 4},
    {0x1000, {0x41FB, 0x00FE}, "lea     $1000(pc,d0),a0", 4},
    {0x1000, {0x41FB, 0xA8F0}, "lea     $FF2(pc,a2),a0", 4},
    {0x0000, {0x41FA, 0xFFF0}, "lea     $FFFFFFF2(pc),a0", 4},
    {0x1000, {0x4AFA, 0x0004}, "tas     $1006(pc)", 4},
    // Immediates take the size of their opcode group; the source's words come first.
    {0x1000, {0x103C, 0x0041}, "move.b  #$41,d0", 4},
    {0x1000, {0x1D7C, 0x00FF, 0xFFFE}, "move.b  #$FF,-$2(a6)", 6},
    {0x1000, {0x3F3C, 0x0001}, "move.w  #$1,-(a7)", 4},
    {0x1000, {0x013C, 0x0001}, "btst    d0,#$1", 4}, // one word, not two
    {0x1000, {0x44FC, 0x001F}, "move.b  #$1F,ccr", 4},
    {0x1000, {0x46FC, 0x2700}, "move.w  #$2700,sr", 4},
    {0x1000, {0xC1FC, 0x0003}, "muls    #$3,d0", 4},
    {0x1000, {0x0CB9, 0x0000, 0x1234, 0x00FF, 0x8000}, "cmpi.l  #$1234,$FF8000", 10},
    // Modes 7.5-7.7 read nothing; words that are no instruction are data.
    {0x1000, {0x4AFD}, "tas     ????", 2},
    {k_test_unmapped, {}, "dc.w    $FFFF", 2},
    {0x0000, {0xA000}, "dc.w    $A000", 2},
    {0x0000, {0x0E00}, "dc.w    $E00", 2},
    {0x0000, {0x4E78}, "dc.w    $4E78", 2},
    {0x0000, {0x7100}, "dc.w    $7100", 2},
    {0x0000, {0xE8C0}, "dc.w    $E8C0", 2},
    {0x0000, {0x8141}, "????", 2},
    {0x0000, {0x4E75}, "rts", 2},
    {0x0000, {0x4AFC}, "illegal", 2},
    // Branches: 8-bit displacements are .s, a zero one takes a word; $FF is -1.
    {0x1000, {0x6000, 0x0010}, "bra     $1012", 4},
    {0x1000, {0x60FE}, "bra.s   $1000", 2},
    {0x1000, {0x6100, 0xFFFE}, "bsr     $1000", 4},
    {0x0010, {0x60F0}, "bra.s   $2", 2},
    {0x0100, {0x61FF}, "bsr     $101", 2},
    {0x1000, {0x51C8, 0xFFFC}, "dbra    d0,$FFE", 4},
    {0x1000, {0x50C0}, "st      d0", 2},
    {0x1000, {0x56E8, 0x0004}, "sne     +$4(a0)", 4},
    // Register lists: runs carry on from d7 to a0; -(An) masks run backwards.
    {0x0000, {0x48E7, 0xFFFE}, "movem.l d0-a6,-(a7)", 4},
    {0x0000, {0x4CDF, 0x7FFF}, "movem.l (a7)+,d0-a6", 4},
    {0x0000, {0x48E7, 0x01C0}, "movem.l d7-a1,-(a7)", 4},
    {0x0000, {0x48F9, 0x0303, 0x0000, 0x8000}, "movem.l d0-d1/a0-a1,$8000", 8},
    {0x0000, {0x4CB9, 0x0303, 0x0000, 0x8000}, "movem.w $8000,d0-d1/a0-a1", 8},
    {0x0000, {0x48E7, 0x0000}, "movem.l ,-(a7)", 4},
    {0x0000, {0x4CD0, 0xFFFF}, "movem.l (a0),d0-a7", 4},
    {0x0000, {0x48D0, 0xDB6D}, "movem.l d0/d2-d3/d5-d6/a0-a1/a3-a4/a6-a7,(a0)", 4},
    {0x0000, {0x4880}, "ext.w   d0", 2},
    // Quick counts, shifts and rotates.
    {0x0000, {0x76FF}, "moveq   #$FF,d3", 2},
    {0x0000, {0x5088}, "addq.l  #8,a0", 2},
    {0x0000, {0xE548}, "lsl.w   #$2,d0", 2},
    {0x0000, {0xE0A1}, "asr.l   d0,d1", 2},
    {0x0000, {0xE3D0}, "lsl     (a0)", 2},
    {0x0000, {0xE6D8}, "ror     (a0)+", 2},
    // Immediate ALU forms; field $3C names ccr or sr, one column further right.
    {0x0000, {0x0000, 0x00FF}, "ori.b   #$FF,d0", 4},
    {0x0000, {0x003C, 0x001F}, "ori.b    #$1F,ccr", 4},
    {0x0000, {0x027C, 0x2700}, "andi.w   #$2700,sr", 4},
    {0x0000, {0x0C7C, 0x1234}, "cmpi.w   #$1234,", 4},
    {0x0000, {0x06BC, 0x0001, 0x0002}, "addi.l   #$10002,", 6},
    {0x0000, {0x0280, 0x00FF, 0xFF00}, "andi.l  #$FFFF00,d0", 6},
    // Bit operations and movep.
    {0x0000, {0x0800, 0x0003}, "btst    #$3,d0", 4},
    {0x0000, {0x0840, 0x0101}, "bchg    #$1,d0", 4},
    {0x0000, {0x0300}, "btst    d1,d0", 2},
    {0x0000, {0x0108, 0x0004}, "movep   +$4(a0),d0", 4},
    {0x0000, {0x01C8, 0x0000}, "movep.l d0,(a0)", 4},
    // The register and memory forms of lines 8 to D.
    {0x0000, {0x8101}, "sbcd    d1,d0", 2},
    {0x0000, {0x8109}, "sbcd    -(a1),-(a0)", 2},
    {0x0000, {0xD101}, "addx.b  d1,d0", 2},
    {0x0000, {0xD109}, "addx.b  -(a1),-(a0)", 2},
    {0x0000, {0xB309}, "cmpm.b  (a1)+,(a1)+", 2},
    {0x0000, {0xB341}, "eor.w   d1,d1", 2},
    {0x0000, {0xC141}, "exg     d0,d1", 2},
    {0x0000, {0xC149}, "exg     a0,a1", 2},
    {0x0000, {0xC38F}, "exg     d1,a7", 2},
    {0x0000, {0xD0C1}, "adda.w  d1,a0", 2},
    {0x0000, {0x81C1}, "divs    d1,d0", 2},
    // Line 4 and any mode formatted as it stands.
    {0x0000, {0x4181}, "chk     d1,d0", 2},
    {0x0000, {0x4800}, "nbcd.b  d0", 2},
    {0x0000, {0x4840}, "swap    d0", 2},
    {0x0000, {0x4848}, "swap    d0", 2},
    {0x0000, {0x4850}, "pea     (a0)", 2},
    {0x0000, {0x1240}, "move.b  d0,a1", 2},
    {0x0000, {0x42C0}, "move.b  ccr,d0", 2},
    {0x0000, {0x40C0}, "move.w  sr,d0", 2},
    // The 4E40-4E7F block, with the 68010's rtd and movec.
    {0x0000, {0x4E4F}, "trap    #15", 2},
    {0x0000, {0x4E6E}, "move.l  usp,a6", 2},
    {0x0000, {0x4E72, 0x2300}, "stop    #$2300", 4},
    {0x0000, {0x4E72, 0x0700}, "stop    #$ 700", 4},
    {0x0000, {0x4E56, 0xFFF8}, "link    a6,-#$8", 4},
    {0x0000, {0x4E50, 0x8000}, "link    a0,-#$8000", 4},
    {0x0000, {0x4E74, 0x0008}, "rtd     +#$8", 4},
    {0x0000, {0x4E7A, 0x0801}, "movec   vbr,d0", 4},
    {0x0000, {0x4E7B, 0x8000}, "movec   a0,sfc", 4},
    {0x0000, {0x4E7A, 0x0002}, "movec   ???,d0", 4},
};

TEST(Disassembler, ShowsEachInstructionAndAdvancesPastItsWords)
{
    test_memory_reset();
    for (const Case& c : k_cases) {
        SCOPED_TRACE(c.text);
        test_memory_put(c.address, c.words.data(), c.words.size());
        disasm_set_address(c.address);
        EXPECT_STREQ(disasm_next(), c.text);
        EXPECT_EQ(disasm_get_address() - c.address, c.advance);
        // The pane's stepping call reads the same instruction the same way.
        EXPECT_EQ(disasm_at(c.address), c.address + c.advance);
        EXPECT_STREQ(g_disasm_line, c.text);
    }
}

TEST(Disassembler, SixteenShortInstructionsEndThirtyTwoBytesOn)
{
    test_memory_reset();
    for (std::uint32_t a = 0x1000; a < 0x1020; a += 2)
        test_memory_put(a, {0x4E71});
    disasm_set_address(0x1000);
    for (int line = 0; line < 16; ++line)
        EXPECT_STREQ(disasm_next(), "nop");
    EXPECT_EQ(disasm_get_address(), 0x1020u);
}

// The pane's Up key walks forward from below the window's start until a walk
// lands on it. The fixture's extension words do not themselves decode as
// instructions that end at the next start, so every step back finds the
// instruction before.
TEST(Disassembler, SteppingBackFromAnInstructionFindsTheOneBefore)
{
    test_memory_reset();
    test_memory_put_bytes(k_m68k_disasm_walk_org, k_m68k_disasm_walk, k_m68k_disasm_walk_size);
    const std::uint32_t end = k_m68k_disasm_walk_org + k_m68k_disasm_walk_size;
    std::vector<std::uint32_t> starts;
    std::uint32_t a = k_m68k_disasm_walk_org;
    while (a < end) {
        starts.push_back(a);
        a = disasm_at(a);
    }
    ASSERT_EQ(a, end);
    starts.push_back(end);
    for (std::size_t i = 1; i < starts.size(); ++i)
        EXPECT_EQ(disasm_step_back(starts[i]), starts[i - 1]) << std::hex << "from $" << starts[i];
}

TEST(Disassembler, SteppingBackWithoutAResynchronisingWalkGoesBackTwoBytes)
{
    // stop #imm (4 bytes) everywhere, with a jmp abs.l (6 bytes) 4 bytes below
    // the start: every walk from 2 to 40 bytes below passes over it.
    test_memory_reset();
    const std::uint32_t start = 0x2000;
    for (std::uint32_t a = start - 64; a < start + 16; a += 2)
        test_memory_put(a, {0x4E72});
    test_memory_put(start - 4, {0x4EF9});
    EXPECT_EQ(disasm_step_back(start), start - 2);
}

} // namespace
