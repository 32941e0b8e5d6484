// The shifts and rotates on registers and on memory words.
#include "logic_fixture.h"

namespace {

using namespace logic_test;

// The two times at the end of a row are the charge and the stored exact time. With an immediate
// count the exact time includes 2 cycles a step: LSL.B #8 takes 6 + 16 = 22 and is charged 24.
// With a count in D1 it leaves the steps out: ASL.B by 9 is charged 6 + 18 = 24 but stores 6. That
// stored time also decides the credit: 6, 10 and 22 set it, 8 and 24 clear it, and a count of 0
// leaves it as it was. Counts are taken modulo 64, so 65 is 1 and $40 is 0.
const Case k_register_shifts[] = {
    {"LSL.B #8,D0 clears the byte only: Z, C = X = the old bit 0; 22", {0xE108}, {{0, 0x12345681}}, 0x00,
     {}, {{0, 0x12345600}}, 0x15, {}, 24, 22, Credit::set},
    {"ASL.W #1,D0 with $4000: N and V", {0xE340}, {{0, 0x4000}}, 0x1F, {}, {{0, 0x8000}}, 0x0A, {}, 8, 8,
     Credit::cleared},
    {"ASL.B #2,D0 with $A0: V from the first step though the sign comes back", {0xE500}, {{0, 0xA0}}, 0x00,
     {}, {{0, 0x80}}, 0x0A, {}, 12, 10, Credit::set},
    {"ASL.B D1,D0 by 9 with $01: 0, Z and V, C = X = 0", {0xE320}, {{0, 0x01}, {1, 9}}, 0x11, {},
     {{0, 0x00}}, 0x06, {}, 24, 6, Credit::set},
    {"ASL.L D1,D0 by 31 with 1: the top bit changes, V", {0xE3A0}, {{0, 1}, {1, 31}}, 0x00, {},
     {{0, 0x80000000}}, 0x0A, {}, 72, 8, Credit::cleared},
    {"ASR.L D1,D0 by 40 with $80000000: the sign in every bit", {0xE2A0}, {{0, 0x80000000}, {1, 40}}, 0x00,
     {}, {{0, 0xFFFFFFFF}}, 0x19, {}, 88, 8, Credit::cleared},
    {"LSR.W D1,D0 by 65 is one step", {0xE268}, {{0, 0x00070003}, {1, 65}}, 0x00, {}, {{0, 0x00070001}},
     0x11, {}, 8, 6, Credit::set},
    {"LSL.L D1,D0 by 32: 0 with the old bit 0 out last", {0xE3A8}, {{0, 1}, {1, 32}}, 0x00, {}, {{0, 0}},
     0x15, {}, 72, 8, Credit::cleared},
    {"LSR.L D1,D0 by 33: 0 and C clear", {0xE2A8}, {{0, 0xFFFFFFFF}, {1, 33}}, 0x1B, {}, {{0, 0}}, 0x04, {},
     76, 8, Credit::cleared},
    {"LSL.W D0,D0 reads the count before shifting: by 3", {0xE168}, {{0, 0x00010003}}, 0x00, {},
     {{0, 0x00010018}}, 0x00, {}, 12, 6, Credit::set},
    {"ROXL.W D1,D0 by $40 is a count of 0: D0 kept, C = X, N from D0", {0xE370}, {{0, 0x8000}, {1, 0x40}},
     0x10, {}, {{0, 0x8000}}, 0x19, {}, 8, 6, Credit::left},
    {"ROXL.B D1,D0 by 9 brings the byte and X back", {0xE330}, {{0, 0xA5}, {1, 9}}, 0x10, {}, {{0, 0xA5}},
     0x19, {}, 24, 6, Credit::set},
    {"ROXR.L D1,D0 by 33 brings the long and X back", {0xE2B0}, {{0, 0x12345678}, {1, 33}}, 0x10, {},
     {{0, 0x12345678}}, 0x11, {}, 76, 8, Credit::cleared},
    {"ROXR.L #1,D0 moves X into bit 31", {0xE290}, {{0, 1}}, 0x10, {}, {{0, 0x80000000}}, 0x19, {}, 12, 10,
     Credit::set},
    {"ROXL.L #1,D0 moves X into bit 0", {0xE390}, {{0, 0x80000000}}, 0x10, {}, {{0, 1}}, 0x11, {}, 12, 10,
     Credit::set},
    {"ROL.B D1,D0 by 8 with $81: unchanged, C = 1, X kept", {0xE338}, {{0, 0x81}, {1, 8}}, 0x00, {},
     {{0, 0x81}}, 0x09, {}, 24, 6, Credit::set},
    {"ROR.L #8,D0", {0xE098}, {{0, 0x12345678}}, 0x10, {}, {{0, 0x78123456}}, 0x10, {}, 24, 24,
     Credit::cleared},
    {"ROR.W D1,D0 by 0: C cleared, not taken from X", {0xE278}, {{0, 0x0001}, {1, 0}}, 0x11, {},
     {{0, 0x0001}}, 0x10, {}, 8, 6, Credit::left},
};

class RegisterShifts : public StepTest {};
TEST_P(RegisterShifts, StepByStep) { run_step(); }
KORVO_CASES(RegisterShifts, logic_runs(k_register_shifts));

// Registers are numbered with A0 as 8 and A7 as 15, and a memory form shifts one word by one bit.
// ASR.W turns $8001 into $C000: the sign is copied down and bit 0 goes to C and X, which with N
// gives $19. The 14 of -(A0) is rounded up to 16 yet leaves the credit alone, unlike the register
// shifts whose time is not a multiple of 4. In the odd-address row the 56 cycles are the
// exception's alone, the 3 is the address error vector, and no exact time is stored.
const Case k_memory_shifts[] = {
    {"LSR.W (A7)+ steps A7 by 2", {0xE2DF}, {{15, 0x3000}}, 0x00, {{0x3000, 0x0003}}, {{15, 0x3002}}, 0x11,
     {{0x3000, 0x0001}}, 12, 12, Credit::cleared},
    {"ASR.W -(A0): 14, which leaves the credit", {0xE0E0}, {{8, 0x3002}}, 0x00, {{0x3000, 0x8001}},
     {{8, 0x3000}}, 0x19, {{0x3000, 0xC000}}, 16, 14, Credit::left},
    {"ASR.W (A0): 12, which clears it", {0xE0D0}, {{8, 0x3000}}, 0x00, {{0x3000, 0x0002}}, {}, 0x00,
     {{0x3000, 0x0001}}, 12, 12, Credit::cleared},
    {"ROXL.W (xxx).W moves the top bit into X", {0xE5F8, 0x3000}, {}, 0x00, {{0x3000, 0x8000}}, {}, 0x15,
     {{0x3000, 0x0000}}, 16, 16, Credit::cleared},
    {"LSL.W (A0) at an odd address: address error, word, flags, X and A0 kept", {0xE3D0}, {{8, 0x3001}},
     0x1A, {{0x3000, 0x1234}}, {{8, 0x3001}}, 0x1A, {{0x3000, 0x1234}}, 56, unwritten, Credit::left, 3,
     code + 2},
};

class MemoryShifts : public StepTest {};
TEST_P(MemoryShifts, ShiftAWordByOne) { run_step(); }
KORVO_CASES(MemoryShifts, logic_runs(k_memory_shifts));

} // namespace
