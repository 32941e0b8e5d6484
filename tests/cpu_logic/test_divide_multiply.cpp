// DIVU, DIVS, MULU and MULS: results, flags, the divide-by-zero trap and
// the cycles, last_cycles and credit of each path.
#include "logic_fixture.h"

namespace {

using namespace logic_test;

// Checks 16-bit division and multiplication: results, flags, the zero-divisor trap and timing.
// Both tables pass through logic_runs to run_step. Division packs the remainder into the upper
// word and the quotient into the lower, and leaves the register alone on overflow or a trap.
// Multiplication takes its time from the bit pattern of the source, so its rows choose operands
// for their bits as well as their products.
const Case k_divisions[] = {
    {"DIVU.W #0,D0 traps to vector 5, stacking the address after the immediate, flags and D0 kept",
     {0x80FC, 0x0000}, {{0, 0x1234}}, 0x1F, {}, {{0, 0x1234}}, 0x1F, {}, 44, 42, Credit::left, 5, code + 4},
    {"DIVU.W -(A0),D1 by zero: A0 stepped, 44 cycles, which clears the credit", {0x82E0},
     {{1, 5}, {8, 0x3002}}, 0x00, {{0x3000, 0}}, {{1, 5}, {8, 0x3000}}, 0x00, {}, 44, 44, Credit::cleared, 5,
     code + 2},
    {"DIVU.W #1,D0 with $00010000 overflows: D0 kept, V set, N Z C cleared, X kept", {0x80FC, 1},
     {{0, 0x00010000}}, 0x1D, {}, {{0, 0x00010000}}, 0x12, {}, 140, 137, Credit::left},
    {"DIVU.W #2,D0 with 7: remainder above, quotient below", {0x80FC, 2}, {{0, 7}}, 0x1F, {},
     {{0, 0x00010003}}, 0x10, {}, 140, 137, Credit::left},
    {"DIVU.W D1,D0 divides all 32 bits: $FFFE0001 / $FFFF = $FFFF, N from the quotient", {0x80C1},
     {{0, 0xFFFE0001}, {1, 0x1234FFFF}}, 0x00, {}, {{0, 0x0000FFFF}}, 0x08, {}, 136, 133, Credit::left},
    {"DIVS.W #2,D0 with -7: quotient -3, remainder -1", {0x81FC, 2}, {{0, 0xFFFFFFF9}}, 0x00, {},
     {{0, 0xFFFFFFFD}}, 0x08, {}, 156, 154, Credit::left},
    {"DIVS.W #-2,D0 with 7: quotient -3, the remainder takes the dividend's sign", {0x81FC, 0xFFFE},
     {{0, 7}}, 0x00, {}, {{0, 0x0001FFFD}}, 0x08, {}, 156, 154, Credit::left},
    {"DIVS.W #-1,D0 with $80000000 is an overflow, not a host fault", {0x81FC, 0xFFFF},
     {{0, 0x80000000}}, 0x0D, {}, {{0, 0x80000000}}, 0x02, {}, 156, 154, Credit::left},
    {"DIVS.W #-32768,D0 with $40000000: a quotient of -32768 fits", {0x81FC, 0x8000}, {{0, 0x40000000}},
     0x00, {}, {{0, 0x00008000}}, 0x08, {}, 156, 154, Credit::left},
    {"DIVS.W #1,D0 with 32768: a quotient above 32767 overflows", {0x81FC, 1}, {{0, 0x8000}}, 0x00, {},
     {{0, 0x8000}}, 0x02, {}, 156, 154, Credit::left},
    {"DIVS.W D1,D0 with a zero quotient sets Z", {0x81C1}, {{0, 1}, {1, 5}}, 0x00, {}, {{0, 0x00010000}},
     0x04, {}, 152, 150, Credit::left},
    {"DIVS.W #0,D0 traps as DIVU does", {0x81FC, 0}, {{0, 0x80000000}}, 0x0A, {}, {{0, 0x80000000}}, 0x0A,
     {}, 44, 42, Credit::left, 5, code + 4},
    {"DIVS.W -(A0),D1 takes 156, which clears the credit", {0x83E0}, {{1, 10}, {8, 0x3002}}, 0x00,
     {{0x3000, 2}}, {{1, 5}, {8, 0x3000}}, 0x00, {}, 156, 156, Credit::cleared},
};

class Divisions : public StepTest {};
// The signed rows round towards zero: -7 / 2 is -3 with remainder -1, stored as $FFFF and $FFFD.
// $80000000 / -1 needs its own check, because the quotient 2^31 does not fit a signed 32-bit
// integer in C++. Source time decides the credit: a zero divisor takes 38, so an immediate makes
// 42, charged 44, and leaves it, while -(A0) makes exactly 44 and clears it.
TEST_P(Divisions, GiveTheirResultsTrapsAndTimes) { run_step(); }
KORVO_CASES(Divisions, logic_runs(k_divisions));

// The time is 38 plus 2 for each counted bit, plus the operand fetch, rounded up to a multiple of
// 4. MULU counts one bits: $FFFF as an immediate gives 38 + 32 + 4 = 74, charged 76. MULS counts
// changes between neighbouring bits, with a 0 added below bit 0, so $FFFF has one change and $5555
// has 16. These rows expect a stored time of 0 and a cleared credit.
const Case k_multiplications[] = {
    {"MULU.W D1,D0 by 0: 38 charged as 40, Z set, X kept", {0xC0C1}, {{0, 0x12345678}, {1, 0xFFFF0000}},
     0x1B, {}, {{0, 0}}, 0x14, {}, 40, 0, Credit::cleared},
    {"MULU.W #$FFFF,D0 with $FFFF: 16 one bits, 74 charged as 76", {0xC0FC, 0xFFFF}, {{0, 0x1234FFFF}},
     0x00, {}, {{0, 0xFFFE0001}}, 0x08, {}, 76, 0, Credit::cleared},
    {"MULU.W D0,D0 squares the low word into the whole register", {0xC0C0}, {{0, 0xFFFF0003}}, 0x00, {},
     {{0, 9}}, 0x00, {}, 44, 0, Credit::cleared},
    {"MULU.W (A0)+,D2 steps A0 and adds the source's time", {0xC4D8}, {{2, 3}, {8, 0x3000}}, 0x00,
     {{0x3000, 0x0010}}, {{2, 0x30}, {8, 0x3002}}, 0x00, {}, 44, 0, Credit::cleared},
    {"MULS.W #-1,D0 with -1: only bit 0 differs from the 0 below it, 44", {0xC1FC, 0xFFFF},
     {{0, 0xABCDFFFF}}, 0x0F, {}, {{0, 1}}, 0x00, {}, 44, 0, Credit::cleared},
    {"MULS.W #$5555,D0: 16 changes, 76", {0xC1FC, 0x5555}, {{0, 2}}, 0x00, {}, {{0, 0xAAAA}}, 0x00, {}, 76,
     0, Credit::cleared},
    {"MULS.W #$8000,D0 with $8000: $40000000, N clear", {0xC1FC, 0x8000}, {{0, 0x8000}}, 0x08, {},
     {{0, 0x40000000}}, 0x00, {}, 44, 0, Credit::cleared},
    {"MULS.W D1,D0: -2 times 3 is negative", {0xC1C1}, {{0, 0x0000FFFE}, {1, 3}}, 0x00, {},
     {{0, 0xFFFFFFFA}}, 0x08, {}, 44, 0, Credit::cleared},
};

class Multiplications : public StepTest {};
// Both factors are low words: with $FFFF0000 as the source the product is 0 and the charge is the
// lowest, 40. The whole destination register is replaced, so old upper bits must not survive.
TEST_P(Multiplications, PriceTheSourceBits) { run_step(); }
KORVO_CASES(Multiplications, logic_runs(k_multiplications));

} // namespace
