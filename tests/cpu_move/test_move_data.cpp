// MOVE, MOVEA and MOVEQ: the data they move, the flags, the register steps,
// and what stays of an instruction whose access faults.
#include "m68k/move_cases.h"
#include "tests/cpu/machine_fixture.h"

namespace {

struct DataCase : Behaviour {
    // The test starts at the program's origin plus 32 times this number, so slot 3 begins 96 bytes
    // in. The number has to follow the order of the assembled cases, whatever order the rows here
    // have.
    int slot; // the case's place in move_cases.s, 32 bytes each
    // Above 1 where one move can't show the effect: the (A7)+ row runs two reads and a write, and
    // only the state after the last of them is compared.
    int instructions;
    Regs regs;
    Words memory;
    std::uint32_t ccr;
    Regs expect_regs;
    Words expect_memory;
    std::uint32_t expect_ccr;
};

// Flags are X N Z V C from bit 4 down to bit 0. Many rows start with flags opposite to the result,
// so that a flag left untouched shows: $17 going to $18 means N set, Z V C cleared and X kept. In
// the A7 row the byte reads at $3000 and $3002 give $AB and $CD and leave A7 at $3004; the write
// then steps back to $3002 and turns $CD22 into $5A22. In the indexed row A0 is already $2004 when
// added to A1, so the long lands at $3004.
const DataCase k_data_moves[] = {
    {"MOVE.B D0,D1 changes bits 7-0 of D1, sets N, clears Z V C and leaves X", 0, 1,
     {{0, 0x12345680}, {1, 0xFFFFFFFF}}, {}, 0x17, {{1, 0xFFFFFF80}}, {}, 0x18},
    {"MOVE.B #imm takes the low byte of its word: $FF00 moves 0 and sets Z", 1, 1, {{1, 0x123456FF}}, {}, 0x1B,
     {{1, 0x12345600}}, {}, 0x14},
    {"MOVE.B A1,D0 moves the low byte of A1", 2, 1, {{9, 0x00ABCD7F}, {0, 0xFFFFFFFF}}, {}, 0x0F,
     {{0, 0xFFFFFF7F}, {9, 0x00ABCD7F}}, {}, 0x00},
    {"MOVE.B (A7)+ and -(A7) step A7 by 2; -(A7) writes the upper byte of the word", 3, 3,
     {{15, 0x3000}, {1, 0x5A}}, {{0x3000, 0xAB11}, {0x3002, 0xCD22}}, 0,
     {{0, 0xAB}, {2, 0xCD}, {15, 0x3002}}, {{0x3002, 0x5A22}}, 0x00},
    {"MOVE.B (A6)+ and -(A6) step A6 by 1", 4, 3, {{14, 0x3000}, {1, 0x5A}}, {{0x3000, 0xAB11}}, 0,
     {{0, 0xAB}, {2, 0x11}, {14, 0x3001}}, {{0x3000, 0xAB5A}}, 0x00},
    {"MOVE.W #$8000,D1 changes bits 15-0, sets N and leaves X", 5, 1, {{1, 0x12345678}}, {}, 0x17,
     {{1, 0x12348000}}, {}, 0x18},
    {"MOVEA.W sign-extends into all of An and leaves every flag", 6, 2, {{9, 0x12345678}, {0, 0x00017FFF}}, {},
     0x15, {{9, 0xFFFF8000}, {10, 0x00007FFF}}, {}, 0x15},
    {"MOVEA.W (A0)+,A0 leaves the loaded word; the increment is lost", 7, 1, {{8, 0x3000}}, {{0x3000, 0x9000}},
     0x00, {{8, 0xFFFF9000}}, {}, 0x00},
    {"MOVEA.L -(A0),A0 leaves the loaded long", 8, 1, {{8, 0x3004}}, {{0x3000, 0x0012}, {0x3002, 0x3456}}, 0x1F,
     {{8, 0x00123456}}, {}, 0x1F},
    {"MOVE.L A0,-(A0) writes A0 as it was before the decrement", 9, 1, {{8, 0x3004}}, {}, 0x1F,
     {{8, 0x3000}}, {{0x3000, 0x0000}, {0x3002, 0x3004}}, 0x10},
    {"MOVE.L -(A7),(A7)+ reads and writes the long below A7 and leaves A7", 10, 1, {{15, 0x3004}},
     {{0x3000, 0xDEAD}, {0x3002, 0xBEEF}}, 0x00, {{15, 0x3004}}, {{0x3000, 0xDEAD}, {0x3002, 0xBEEF}}, 0x08},
    {"MOVE.L (A0)+,(0,A1,A0.L) indexes with the incremented A0", 11, 1, {{8, 0x2000}, {9, 0x1000}},
     {{0x2000, 0x0102}, {0x2002, 0x0304}}, 0x00, {{8, 0x2004}}, {{0x3004, 0x0102}, {0x3006, 0x0304}}, 0x00},
    {"MOVE.L #imm takes the high word first; bit 31 is N", 12, 1, {}, {}, 0x17, {{1, 0x80000001}}, {}, 0x18},
    {"(d8,PC,Xn) counts from the brief word's address", 13, 1, {{1, 4}}, {}, 0, {{0, 0x22222222}}, {}, 0x00},
    {"(d16,PC) counts from the extension word's address", 14, 1, {}, {}, 0, {{0, 0xBEEF}}, {}, 0x08},
    {"MOVEQ #-1 sets all 32 bits and N, clears V and C, leaves X", 15, 1, {}, {}, 0x17, {{3, 0xFFFFFFFF}}, {},
     0x18},
    {"MOVEQ #0 clears all 32 bits and sets Z", 16, 1, {{3, 0xFFFFFFFF}}, {}, 0x1B, {{3, 0}}, {}, 0x14},
    {"MOVEQ #127 replaces the upper bits as well", 17, 1, {{3, 0xFFFFFFFF}}, {}, 0x1F, {{3, 127}}, {}, 0x10},
    {"unmapped memory moves all ones; MOVEA leaves the flags of the MOVE before it", 18, 2, {}, {}, 0x00,
     {{0, 0xFFFF}, {9, 0xFFFFFFFF}}, {}, 0x08},
    {"bytes are read and written at odd addresses", 19, 1, {{8, 0x3001}, {9, 0x3003}}, {{0x3000, 0x0077}}, 0,
     {}, {{0x3002, 0x0077}}, 0x00},
    {"MOVE.W (A0)+,(A0)+ reads at A0, writes at A0 + 2 and leaves A0 + 4", 20, 1, {{8, 0x3000}},
     {{0x3000, 0x4321}}, 0, {{8, 0x3004}}, {{0x3002, 0x4321}}, 0x00},
    {"MOVE.L -(A0),-(A0) reads at A0 - 4, writes at A0 - 8 and leaves A0 - 8", 21, 1, {{8, 0x3008}},
     {{0x3004, 0x1122}, {0x3006, 0x3344}}, 0, {{8, 0x3000}}, {{0x3000, 0x1122}, {0x3002, 0x3344}}, 0x00},
};

using DataMoves = MachineCases<DataCase>;

TEST_P(DataMoves, MoveTheOperandSetTheFlagsAndStepTheRegistersAsThe68000Does)
{
    const DataCase& c = GetParam();
    load_program(k_m68k_move_cases, k_m68k_move_cases_size, k_m68k_move_cases_org);
    set_registers(c.regs);
    put_words(c.memory);
    set_ccr(c.ccr);
    g_cpu_context.pc = k_m68k_move_cases_org + 32 * static_cast<std::uint32_t>(c.slot);
    // The returned cycles are dropped on purpose: these cases check results only, and cost is
    // compared in the timing tests.
    step(c.instructions);
    expect_registers(c.expect_regs);
    expect_words(c.expect_memory);
    EXPECT_EQ(ccr(), c.expect_ccr);
}
KORVO_CASES(DataMoves, k_data_moves);

// A fault ends the instruction at its access: what came before stays, and
// nothing after it happens.
struct FaultCase : Behaviour {
    bool after_exg; // EXG D6,D7 runs first and leaves 4 cycles of credit
    std::vector<std::uint16_t> move;
    Regs regs;
    int vector;
    // Written as a sum to show how far the instruction came. In the EXG and MOVE.L row, 8 + 8 is
    // charged before the write to the odd address and 4 is taken back, so with the exception it
    // comes to 68. The MOVEA.L row is 56 alone because its read comes before any charge.
    std::int32_t cycles; // of the faulting instruction, the 56 of the exception included
    Regs expect_regs;
    // Nonzero only where the fault comes before the move has dealt with the credit, as in the
    // MOVEA.L row, whose 4 from EXG are still there.
    std::uint32_t expect_credit;
};

// A write to the first ends in a bus error, vector 2; a word or long access at the second ends in
// an address error, vector 3.
constexpr std::uint32_t rom = 0xFC0002, odd = 0x3001;

const FaultCase k_faults[] = {
    {"MOVE.W (A0)+,-(A1) into ROM: the source step stays, the destination's does not", false, {0x3318},
     {{8, 0x3000}, {9, rom}}, 2, 4 + 4 + 56, {{8, 0x3002}, {9, rom}}, 0},
    {"MOVE.B D0,(xxx).L into ROM: the bus error comes after the 12 cycles before the write", false,
     {0x13C0, 0x00FC, 0x0000}, {{0, 0x55}}, 2, 12 + 56, {}, 0},
    {"EXG, MOVE.L -(A0),(A1) with A1 odd: the credit was taken back and A0 stepped", true, {0x22A0},
     {{8, 0x3004}, {9, odd}}, 3, 8 + 8 - 4 + 56, {{8, 0x3000}, {9, odd}}, 0},
    {"MOVE.W -(A0),D0 with A0 odd: A0 and D0 stay", false, {0x3020}, {{8, odd}, {0, 0x12345678}}, 3, 8 + 56,
     {{8, odd}, {0, 0x12345678}}, 0},
    {"EXG, MOVEA.L (A0),A1 with A0 odd: nothing charged, the credit still pending", true, {0x2250},
     {{8, odd}, {9, 0x1111}}, 3, 56, {{8, odd}, {9, 0x1111}}, 4},
};

using FaultingMoves = MachineCases<FaultCase>;

TEST_P(FaultingMoves, KeepTheStepsBeforeTheFaultingAccessAndNothingAfter)
{
    const FaultCase& c = GetParam();
    // EXG is placed in memory for each row, and rows that don't want it start one word later. The
    // move therefore sits at the same address either way.
    put_word(code, fixture::k_exg);
    load(code + 2, c.move);
    g_cpu_context.pc = c.after_exg ? code : code + 2;
    set_registers(c.regs);
    set_ccr(0x1F);
    // A value no instruction here would store. Without EXG it is still in place when the move
    // starts, so a faulting move that wrote its own time would be noticed.
    g_cpu_core.last_cycles = 1234;
    step(c.after_exg ? 1 : 0);
    // Read again after the optional EXG, which may have stored its own time over the marker; the
    // comparison below is with whatever stood there just before the move.
    const std::int32_t last = g_cpu_core.last_cycles;
    // One step covers both the part of the move that ran and the entry into the exception, which
    // is why the program counter is already at the handler afterwards.
    EXPECT_EQ(step(), c.cycles);
    EXPECT_EQ(g_cpu_context.pc, handler(c.vector));
    expect_registers(c.expect_regs);
    EXPECT_EQ(g_cpu_context.sr & 0x1F, 0x1Fu) << "the flags stay";
    EXPECT_EQ(g_cpu_core.last_cycles, last) << "last_cycles stays";
    EXPECT_EQ(g_cpu_core.pair_credit, c.expect_credit);
}
KORVO_CASES(FaultingMoves, k_faults);

} // namespace
