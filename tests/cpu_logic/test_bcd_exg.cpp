// ABCD, SBCD and EXG.
#include "logic_fixture.h"

namespace {

using namespace logic_test;

// Checks decimal add and subtract on registers and memory, then register exchanges, through
// logic_runs and run_step. X is both an input and an output of the decimal operations, so
// multi-byte numbers can be chained from the lowest byte up, with Z summing up the whole chain.
const Case k_decimal[] = {
    {"ABCD D1,D0: $99 + $01 is $00 with a carry; Z stays set", {0xC101}, {{0, 0xAAAAAA99}, {1, 0x01}}, 0x04,
     {}, {{0, 0xAAAAAA00}}, 0x15, {}, 8, 6, Credit::left},
    {"ABCD D1,D0: a zero result leaves a clear Z clear", {0xC101}, {{0, 0x99}, {1, 0x01}}, 0x00, {},
     {{0, 0x00}}, 0x11, {}, 8, 6, Credit::left},
    {"ABCD D1,D0: $45 + $38 + X is $84: N set, Z cleared, no carry", {0xC101}, {{0, 0x45}, {1, 0x38}}, 0x14,
     {}, {{0, 0x84}}, 0x08, {}, 8, 6, Credit::left},
    {"SBCD D1,D0: $00 - $01 is $99 with a borrow", {0x8101}, {{0, 0x00}, {1, 0x01}}, 0x04, {},
     {{0, 0x99}}, 0x19, {}, 8, 6, Credit::left},
    {"SBCD D1,D0: $45 - $45 is $00, Z kept", {0x8101}, {{0, 0x45}, {1, 0x45}}, 0x04, {}, {{0, 0x00}}, 0x04,
     {}, 8, 6, Credit::left},
    {"SBCD D1,D0: $50 - $12 - X is $37", {0x8101}, {{0, 0x50}, {1, 0x12}}, 0x10, {}, {{0, 0x37}}, 0x00, {},
     8, 6, Credit::left},
    {"ABCD -(A7),-(A7) steps A7 by 2 for each byte", {0xCF0F}, {{15, 0x3004}}, 0x00,
     {{0x3000, 0x25FF}, {0x3002, 0x17FF}}, {{15, 0x3000}}, 0x00, {{0x3000, 0x42FF}, {0x3002, 0x17FF}}, 20,
     18, Credit::left},
    {"SBCD -(A0),-(A0) takes the source at A0 - 1 and the destination at A0 - 2", {0x8108}, {{8, 0x3002}},
     0x00, {{0x3000, 0x5012}}, {{8, 0x3000}}, 0x00, {{0x3000, 0x3812}}, 20, 18, Credit::left},
    {"two ABCD -(A1),-(A0) add $9999 + $0001: $0000, X and C set, Z set only as all bytes are 0",
     {0xC109, 0xC109}, {{8, 0x3002}, {9, 0x3012}}, 0x04, {{0x3000, 0x9999}, {0x3010, 0x0001}},
     {{8, 0x3000}, {9, 0x3010}}, 0x15, {{0x3000, 0x0000}}, 40, 18, Credit::left, 0, 0, 2},
};

class DecimalArithmetic : public StepTest {};
// The two-step row shows the chain: $99 + $01 gives $00 with X set, then $99 + $00 + X gives $00
// again. Z must start set, since a zero byte leaves it alone and a nonzero byte clears it. Its 40
// cycles are two charges of 20, while the stored time, 18, is that of the last instruction.
TEST_P(DecimalArithmetic, CarriesThroughXAndOnlyEverClearsZ) { run_step(); }
KORVO_CASES(DecimalArithmetic, logic_runs(k_decimal));

// Flags go in and come out equal, as EXG touches none. $C78F has 3 in bits 11-9 and 7 in bits 2-0;
// taking them the wrong way round would exchange D7 and A3.
const Case k_exchanges[] = {
    {"EXG D2,D3", {0xC543}, {{2, 0x11111111}, {3, 0x22222222}}, 0x1F, {},
     {{2, 0x22222222}, {3, 0x11111111}}, 0x1F, {}, 8, 6, Credit::set},
    {"EXG A0,A1", {0xC149}, {{8, 0x33333333}, {9, 0x44444444}}, 0x0A, {},
     {{8, 0x44444444}, {9, 0x33333333}}, 0x0A, {}, 8, 6, Credit::set},
    {"EXG D3,A7 takes the data register from bits 11-9", {0xC78F}, {{3, 0x55555555}}, 0x00, {},
     {{3, ssp}, {15, 0x55555555}}, 0x00, {}, 8, 6, Credit::set},
};

class Exchange : public StepTest {};
TEST_P(Exchange, SwapsWholeRegistersAndPairsWithTheNext) { run_step(); }
KORVO_CASES(Exchange, logic_runs(k_exchanges));

} // namespace
