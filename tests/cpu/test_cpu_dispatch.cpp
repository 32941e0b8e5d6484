// The opcode dispatch table, checked against the MC68000's instruction set
// decoded here independently of the family table.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "cpu/dispatch.h"

namespace {

// Addressing categories of the 6-bit effective-address field.
bool valid(unsigned m, unsigned r) { return m < 7 || r <= 4; }
bool data(unsigned m, unsigned r) { return valid(m, r) && m != 1; }
// In mode 7, registers 0 and 1 are the absolute addresses; 2 and 3 are PC-relative and 4 is
// immediate, none of which can be written.
bool alterable(unsigned m, unsigned r) { return m < 7 || r <= 1; }
bool data_alterable(unsigned m, unsigned r) { return data(m, r) && alterable(m, r); }
bool memory_alterable(unsigned m, unsigned r) { return data_alterable(m, r) && m != 0; }
bool control(unsigned m, unsigned r) { return m == 2 || m == 5 || m == 6 || (m == 7 && r <= 3); }

// The word has a routine of its own: an MC68000 instruction, one of the two
// undefined encodings the emulator executes (MOVE.B An,<ea> and BTST
// #n,#imm), $4AFB, or a line-A or line-F word.
bool has_own_routine(unsigned op)
{
    // opmode and size overlap: size is the low two bits of opmode, and bit 8 is the third. Each
    // opcode line below uses the one that its encoding has.
    const unsigned line = op >> 12, reg = (op >> 9) & 7, opmode = (op >> 6) & 7;
    const unsigned size = (op >> 6) & 3, m = (op >> 3) & 7, r = op & 7;
    switch (line) {
    case 0x0:
        if (op & 0x100) {
            if (m == 1)
                return true; // MOVEP
            // Size 0 is BTST, which only reads, so PC-relative and immediate operands are allowed;
            // the other three write the changed bit back.
            return size == 0 ? data(m, r) : data_alterable(m, r);
        }
        switch (reg) {
        case 0: case 1: case 5: // ORI, ANDI, EORI, also to CCR and SR
            // Tested first, because $3C is mode 7 register 4, an immediate, which data_alterable
            // refuses. For EORI reg is 5: 5 << 9 = $0A00, which gives $0A3C and $0A7C.
            if (op == (reg << 9 | 0x3C) || op == (reg << 9 | 0x7C))
                return true;
            return size != 3 && data_alterable(m, r);
        case 2: case 3: case 6: // SUBI, ADDI, CMPI
            return size != 3 && data_alterable(m, r);
        case 4: // static bit operations; BTST takes #imm too ($083C)
            return size == 0 ? data(m, r) : data_alterable(m, r);
        default:
            return false;
        }
    case 0x1:
        // MOVE holds its destination the other way round from its source: the register in bits
        // 11-9, the mode in bits 8-6.
        return valid(m, r) && data_alterable((op >> 6) & 7, reg); // An sources included
    case 0x2:
    case 0x3:
        if (!valid(m, r))
            return false;
        return ((op >> 6) & 7) == 1 || data_alterable((op >> 6) & 7, reg); // MOVEA or MOVE
    case 0x4:
        if (op == 0x4AFB || op == 0x4AFC)
            return true;
        if (op & 0x100) {
            if (size == 2)
                return data(m, r); // CHK.W
            if (size == 3)
                return control(m, r); // LEA
            return false;
        }
        switch ((op >> 8) & 0xF) {
        case 0x0: case 0x2: case 0x4: case 0x6: // NEGX CLR NEG NOT; MOVE from SR, to CCR, to SR
            if (size != 3)
                return data_alterable(m, r);
            if (((op >> 8) & 0xF) == 0x0)
                return data_alterable(m, r);
            // With size 3 the group holds three moves: $40C0 writes SR to an operand, while $44C0
            // and $46C0 read one. $42C0 is no MC68000 instruction.
            return ((op >> 8) & 0xF) != 0x2 && data(m, r);
        case 0x8:
            if (size == 0)
                return data_alterable(m, r); // NBCD
            if (size == 1)
                return m == 0 || control(m, r); // SWAP, PEA
            return m == 0 || (control(m, r) && alterable(m, r)) || m == 4; // EXT, MOVEM to memory
        case 0xA:
            return data_alterable(m, r); // TST, TAS
        case 0xC:
            return size >= 2 && (control(m, r) || m == 3); // MOVEM to registers
        case 0xE:
            if (size == 2 || size == 3)
                return control(m, r); // JSR, JMP
            // $4E74 is left out between the two ranges: it is RTD, which came with the MC68010.
            if (size == 1)
                return (op >= 0x4E40 && op <= 0x4E73) || (op >= 0x4E75 && op <= 0x4E77);
            return false;
        default:
            return false;
        }
    case 0x5:
        if (size == 3)
            return m == 1 || data_alterable(m, r); // DBcc, Scc
        return size == 0 ? data_alterable(m, r) : alterable(m, r); // ADDQ, SUBQ
    case 0x6:
    case 0xA:
    case 0xF:
        return true;
    case 0x7:
        return !(op & 0x100);
    case 0x8:
    case 0xC:
        if (opmode <= 3 || opmode == 7)
            return data(m, r); // OR/AND <ea>,Dn, DIVU/MULU, DIVS/MULS
        if (m <= 1) {
            if (opmode == 4)
                return true; // SBCD, ABCD
            return line == 0xC && ((opmode == 5) || (opmode == 6 && m == 1)); // EXG
        }
        return memory_alterable(m, r);
    case 0x9:
    case 0xD:
        if (opmode <= 3 || opmode == 7)
            return opmode == 0 ? data(m, r) : valid(m, r);
        return m <= 1 || memory_alterable(m, r); // ADDX/SUBX, ADD/SUB Dn,<ea>
    case 0xB:
        if (opmode <= 3 || opmode == 7)
            return opmode == 0 ? data(m, r) : valid(m, r);
        return m == 1 || data_alterable(m, r); // CMPM, EOR
    case 0xE:
        // Size 3 shifts a word in memory, and bit 11 must be 0 there. The other sizes shift a data
        // register, and every pattern of their remaining bits is an instruction.
        if (size == 3)
            return !(op & 0x800) && memory_alterable(m, r);
        return true;
    }
    return false;
}

struct Dispatch : ::testing::Test {
    void SetUp() override { ASSERT_EQ(cpu_build_dispatch_table(), 0); }

    std::vector<std::uint32_t> index_of_words() const
    {
        // A run packs its length minus one in the top byte and the routine's index in the low 24
        // bits: $03000005 is four words served by routine 5. The longest run is 256 words.
        std::vector<std::uint32_t> index;
        for (const std::uint32_t run : g_cpu_dispatch_runs)
            index.insert(index.end(), (run >> 24) + 1, run & 0xFFFFFF);
        return index;
    }
};

TEST_F(Dispatch, RunsCoverEveryWordOnceAndEveryRoutineServesOne)
{
    const std::vector<std::uint32_t> index = index_of_words();
    ASSERT_EQ(index.size(), 0x10000u);
    std::set<std::uint32_t> used;
    for (std::uint32_t op = 0; op < 0x10000; ++op) {
        ASSERT_LT(index[op], g_cpu_routines.size());
        EXPECT_EQ(g_cpu_dispatch_table[op], g_cpu_routines[index[op]]) << std::hex << op;
        used.insert(index[op]);
    }
    EXPECT_EQ(used.size(), g_cpu_routines.size()) << "every routine serves a word";
    // Two neighbouring runs may share a routine only when the first is full, at 255 + 1 = 256
    // words; otherwise one run could have held more.
    for (std::size_t i = 1; i < g_cpu_dispatch_runs.size(); ++i)
        EXPECT_FALSE((g_cpu_dispatch_runs[i] & 0xFFFFFF) == (g_cpu_dispatch_runs[i - 1] & 0xFFFFFF) &&
                     (g_cpu_dispatch_runs[i - 1] >> 24) != 255)
            << "runs are as long as they can be, at run " << i;
}

TEST_F(Dispatch, NoWordIsClaimedByTwoRows)
{
    for (std::uint32_t op = 0; op < 0x10000; ++op) {
        int claims = 0;
        // Counts the matches rather than stopping at the first. With at most one claim per word,
        // the order of the rows can't matter; an illegal word may have none.
        for (const CpuFamilyRow& row : k_cpu_family_rows)
            claims += cpu_row_holds(row, op);
        ASSERT_LE(claims, 1) << std::hex << op;
    }
}

TEST_F(Dispatch, IllegalWordsAreExactlyThoseNoInstructionUses)
{
    const std::vector<std::uint32_t> index = index_of_words();
    // Words per opcode line that reach the shared illegal-instruction routine.
    const unsigned expected[16] = {1107, 1046, 558, 558, 2137, 512, 0, 2048, 840, 328, 0, 328, 648, 328, 688, 0};
    // Line E, for example: size 3 makes 1024 words, of which 512 have bit 11 set. The other 512
    // are 8 groups of 64 operands, 42 of them memory-alterable, so 8 * 22 = 176 more are illegal:
    // 688 in all.
    unsigned per_line[16] = {};
    for (std::uint32_t op = 0; op < 0x10000; ++op) {
        // Index 0 is the shared illegal routine, which the last check of this test pins down. The
        // table, the decoder above and cpu_opcode_illegal must all agree on each word.
        const bool illegal = index[op] == 0;
        EXPECT_EQ(illegal, !has_own_routine(op)) << std::hex << op;
        EXPECT_EQ(illegal, cpu_opcode_illegal(op)) << std::hex << op;
        per_line[op >> 12] += illegal;
    }
    unsigned total = 0;
    for (int line = 0; line < 16; ++line) {
        EXPECT_EQ(per_line[line], expected[line]) << "line " << line;
        total += per_line[line];
    }
    EXPECT_EQ(total, 11126u);
    EXPECT_EQ(g_cpu_routines[0], &cpu_op_illegal);
}

TEST_F(Dispatch, RoutinesFixTheirPatternAndReadOnlyTheOpenField)
{
    const std::vector<std::uint32_t> index = index_of_words();
    struct Case {
        const char* what;
        std::uint16_t first, last; // one routine serves first..last
        std::uint16_t neighbour;   // and another routine this word
    };
    const Case cases[] = {
        {"MOVE.W Dn,D1 reads the source register", 0x3200, 0x3207, 0x3208},
        {"MOVE.W fixes its destination register", 0x3200, 0x3207, 0x3400},
        {"each mode-7 sub-mode has its own routine", 0x3238, 0x3238, 0x3239},
        {"MOVE.B An,D0 is executed, one routine", 0x1008, 0x100F, 0x1000},
        {"MOVEQ reads its data", 0x7600, 0x76FF, 0x7400},
        {"TRAP reads its vector", 0x4E40, 0x4E4F, 0x4E50},
        {"BEQ.S reads its displacement", 0x6701, 0x67FF, 0x6700},
        {"line A is one routine", 0xA000, 0xAFFF, 0xF000},
        {"line F is one routine", 0xF000, 0xFFFF, 0xA000},
        {"ILLEGAL has its own routine", 0x4AFC, 0x4AFC, 0x4AFA},
        {"$4AFB has its own routine", 0x4AFB, 0x4AFB, 0x4AFC},
        {"ASL.W #3 fixes its count", 0xE740, 0xE747, 0xE540},
        {"DBRA reads its counter register", 0x51C8, 0x51CF, 0x50C8},
    };
    for (const Case& c : cases) {
        // op is wider than 16 bits: a uint16_t would wrap from $FFFF to 0 and never get past the
        // end of the line-F row.
        for (unsigned op = c.first; op <= c.last; ++op)
            EXPECT_EQ(index[op], index[c.first]) << c.what << " at " << std::hex << op;
        // Without this a range of illegal words would pass the loop too, as they all share routine
        // 0.
        EXPECT_NE(index[c.first], 0u) << c.what;
        EXPECT_NE(index[c.neighbour], index[c.first]) << c.what;
    }
}

} // namespace
