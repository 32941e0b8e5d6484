// The instruction families of the MC68000 by opcode pattern, in the order
// they are tried: the first row whose mask and match fit names the family.
#include <cstring>

#include "conformance.h"

namespace {

using O = OperandFields;
using C = ChargeBeforeAccess;

// Narrow patterns must stay above the wide ones that contain them. $003C also fits ORI, MOVEP fits
// the register form of BTST, $3040 fits MOVE.W, and SWAP fits PEA. ADDA comes before ADDX because
// $D1C8 fits both: the ADDX mask does not look at the size bits. The register shifts ignore those
// bits too, so ASR.W (A0), $E0D0, would be called ROXR if the memory forms came later. LEA, PEA,
// JSR and JMP have an effective address but no operand fields, since they allow neither (An)+ nor
// -(An).
const FamilyRow k_families[] = {
    // Line 0: immediate operations, bit operations, MOVEP.
    {0xFFFF, 0x003C, "ORI to CCR", O::none, C::none},
    {0xFFFF, 0x007C, "ORI to SR", O::none, C::none},
    {0xFFFF, 0x023C, "ANDI to CCR", O::none, C::none},
    {0xFFFF, 0x027C, "ANDI to SR", O::none, C::none},
    {0xFFFF, 0x0A3C, "EORI to CCR", O::none, C::none},
    {0xFFFF, 0x0A7C, "EORI to SR", O::none, C::none},
    {0xF138, 0x0108, "MOVEP", O::none, C::none},
    {0xF1C0, 0x0100, "BTST", O::ea_low, C::none},
    {0xF1C0, 0x0140, "BCHG", O::ea_low, C::none},
    {0xF1C0, 0x0180, "BCLR", O::ea_low, C::none},
    {0xF1C0, 0x01C0, "BSET", O::ea_low, C::none},
    {0xFFC0, 0x0800, "BTST", O::ea_low, C::none},
    {0xFFC0, 0x0840, "BCHG", O::ea_low, C::none},
    {0xFFC0, 0x0880, "BCLR", O::ea_low, C::none},
    {0xFFC0, 0x08C0, "BSET", O::ea_low, C::none},
    {0xFF00, 0x0000, "ORI", O::ea_low, C::none},
    {0xFF00, 0x0200, "ANDI", O::ea_low, C::none},
    {0xFF00, 0x0400, "SUBI", O::ea_low, C::none},
    {0xFF00, 0x0600, "ADDI", O::ea_low, C::none},
    {0xFF00, 0x0A00, "EORI", O::ea_low, C::none},
    {0xFF00, 0x0C00, "CMPI", O::ea_low, C::none},
    // Lines 1, 2, 3: moves.
    {0xF000, 0x1000, "MOVE.B", O::move, C::move_word},
    {0xF1C0, 0x2040, "MOVEA.L", O::move, C::none},
    {0xF000, 0x2000, "MOVE.L", O::move, C::move_long},
    {0xF1C0, 0x3040, "MOVEA.W", O::move, C::none},
    {0xF000, 0x3000, "MOVE.W", O::move, C::move_word},
    // Line 4: single-operand, status-register moves, MOVEM, program control.
    {0xFFC0, 0x40C0, "MOVE from SR", O::ea_low, C::none},
    {0xFF00, 0x4000, "NEGX", O::ea_low, C::none},
    {0xF1C0, 0x4180, "CHK", O::ea_low, C::none},
    {0xF1C0, 0x41C0, "LEA", O::none, C::none},
    {0xFF00, 0x4200, "CLR", O::ea_low, C::none},
    {0xFFC0, 0x44C0, "MOVE to CCR", O::ea_low, C::none},
    {0xFF00, 0x4400, "NEG", O::ea_low, C::none},
    {0xFFC0, 0x46C0, "MOVE to SR", O::ea_low, C::none},
    {0xFF00, 0x4600, "NOT", O::ea_low, C::none},
    {0xFFF8, 0x4840, "SWAP", O::none, C::none},
    {0xFFC0, 0x4840, "PEA", O::none, C::none},
    {0xFFC0, 0x4800, "NBCD", O::ea_low, C::none},
    {0xFFF8, 0x4880, "EXT", O::none, C::none},
    {0xFFF8, 0x48C0, "EXT", O::none, C::none},
    {0xFB80, 0x4880, "MOVEM", O::ea_low, C::movem},
    {0xFFFF, 0x4AFC, "ILLEGAL", O::none, C::none},
    {0xFFC0, 0x4AC0, "TAS", O::ea_low, C::none},
    {0xFF00, 0x4A00, "TST", O::ea_low, C::tst},
    {0xFFF0, 0x4E40, "TRAP", O::none, C::none},
    {0xFFF8, 0x4E50, "LINK", O::none, C::none},
    {0xFFF8, 0x4E58, "UNLK", O::none, C::none},
    {0xFFF0, 0x4E60, "MOVE USP", O::none, C::none},
    {0xFFFF, 0x4E70, "RESET", O::none, C::none},
    {0xFFFF, 0x4E71, "NOP", O::none, C::none},
    {0xFFFF, 0x4E72, "STOP", O::none, C::none},
    {0xFFFF, 0x4E73, "RTE", O::none, C::none},
    {0xFFFF, 0x4E75, "RTS", O::none, C::none},
    {0xFFFF, 0x4E76, "TRAPV", O::none, C::none},
    {0xFFFF, 0x4E77, "RTR", O::none, C::none},
    {0xFFC0, 0x4E80, "JSR", O::none, C::none},
    {0xFFC0, 0x4EC0, "JMP", O::none, C::none},
    // Line 5: quick arithmetic, Scc, DBcc.
    {0xF0F8, 0x50C8, "DBcc", O::none, C::none},
    {0xF0C0, 0x50C0, "Scc", O::ea_low, C::none},
    {0xF100, 0x5000, "ADDQ", O::ea_low, C::none},
    {0xF100, 0x5100, "SUBQ", O::ea_low, C::none},
    // Line 6: branches.
    {0xFF00, 0x6000, "BRA", O::none, C::none},
    {0xFF00, 0x6100, "BSR", O::none, C::none},
    {0xF000, 0x6000, "Bcc", O::none, C::none},
    // Line 7.
    {0xF100, 0x7000, "MOVEQ", O::none, C::none},
    // Line 8: OR, DIVU, DIVS, SBCD.
    {0xF1C0, 0x80C0, "DIVU", O::ea_low, C::none},
    {0xF1C0, 0x81C0, "DIVS", O::ea_low, C::none},
    {0xF1F0, 0x8100, "SBCD", O::register_pair, C::none},
    {0xF000, 0x8000, "OR", O::ea_low, C::split},
    // Line 9: SUB, SUBA, SUBX.
    {0xF0C0, 0x90C0, "SUBA", O::ea_low, C::none},
    {0xF130, 0x9100, "SUBX", O::register_pair, C::none},
    {0xF000, 0x9000, "SUB", O::ea_low, C::split},
    // Line B: CMP, CMPA, CMPM, EOR.
    {0xF0C0, 0xB0C0, "CMPA", O::ea_low, C::none},
    {0xF138, 0xB108, "CMPM", O::register_pair, C::none},
    {0xF100, 0xB100, "EOR", O::ea_low, C::split},
    {0xF000, 0xB000, "CMP", O::ea_low, C::split},
    // Line C: AND, MULU, MULS, ABCD, EXG.
    {0xF1C0, 0xC0C0, "MULU", O::ea_low, C::none},
    {0xF1C0, 0xC1C0, "MULS", O::ea_low, C::none},
    {0xF1F0, 0xC100, "ABCD", O::register_pair, C::none},
    {0xF1F8, 0xC140, "EXG", O::none, C::none},
    {0xF1F8, 0xC148, "EXG", O::none, C::none},
    {0xF1F8, 0xC188, "EXG", O::none, C::none},
    {0xF000, 0xC000, "AND", O::ea_low, C::split},
    // Line D: ADD, ADDA, ADDX.
    {0xF0C0, 0xD0C0, "ADDA", O::ea_low, C::none},
    {0xF130, 0xD100, "ADDX", O::register_pair, C::none},
    {0xF000, 0xD000, "ADD", O::ea_low, C::split},
    // Line E: shifts and rotates, the memory forms first.
    {0xFFC0, 0xE0C0, "ASR", O::ea_low, C::none},
    {0xFFC0, 0xE1C0, "ASL", O::ea_low, C::none},
    {0xFFC0, 0xE2C0, "LSR", O::ea_low, C::none},
    {0xFFC0, 0xE3C0, "LSL", O::ea_low, C::none},
    {0xFFC0, 0xE4C0, "ROXR", O::ea_low, C::none},
    {0xFFC0, 0xE5C0, "ROXL", O::ea_low, C::none},
    {0xFFC0, 0xE6C0, "ROR", O::ea_low, C::none},
    {0xFFC0, 0xE7C0, "ROL", O::ea_low, C::none},
    {0xF118, 0xE000, "ASR", O::none, C::none},
    {0xF118, 0xE100, "ASL", O::none, C::none},
    {0xF118, 0xE008, "LSR", O::none, C::none},
    {0xF118, 0xE108, "LSL", O::none, C::none},
    {0xF118, 0xE010, "ROXR", O::none, C::none},
    {0xF118, 0xE110, "ROXL", O::none, C::none},
    {0xF118, 0xE018, "ROR", O::none, C::none},
    {0xF118, 0xE118, "ROL", O::none, C::none},
    // Lines A and F.
    {0xF000, 0xA000, "line A", O::none, C::none},
    {0xF000, 0xF000, "line F", O::none, C::none},
};

} // namespace

// Walks the table from the top and stops at the first fit. For $4AFC the ILLEGAL row is reached
// before TAS and TST, both of which would also accept it. The masks are wider than the set of
// valid instructions, so a result does not prove that the opcode exists: $1040, a byte move to an
// address register, is still classed as MOVE.B. The row belongs to a constant table that lives as
// long as the program, so callers may keep the pointer and must not free it.
const FamilyRow* family_classify(std::uint16_t opcode)
{
    // The loop variable has to be a reference: the address returned is that of the table's own
    // row, and with a copy it would point to a local that is gone after the return.
    for (const FamilyRow& row : k_families)
        if ((opcode & row.mask) == row.match)
            return &row;
    return nullptr;
}

bool TestView::family_is(const char* name) const
{
    // A view without a row belongs to no family, and the null test has to come first because the
    // name is read through the row. The text is compared, not the pointer, as the caller's literal
    // need not be the same object as the table's. Comparing names also joins families spread over
    // several rows, such as EXG with three or BTST with two.
    return row && std::strcmp(row->family, name) == 0;
}

bool TestView::family_in(std::initializer_list<const char*> names) const
{
    // Stops at the first name that fits. An empty list gives false, and so does a view without a
    // row, whatever the names are. A misspelt name is not reported; it simply never matches.
    for (const char* name : names)
        if (family_is(name))
            return true;
    return false;
}
