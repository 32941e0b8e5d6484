// NEGX, CLR, NEG, NOT, TST, TAS, NBCD, SWAP and EXT.
#include "instruction_table.h"

namespace {

// Checks one-operand instructions from three tables: results and timing, writes that fault, and
// the order and time of device accesses. A results row gives the program, the state before, the
// state after, the cycles charged, the time taken and whether the credit is kept. Fields a row
// leaves out keep their defaults, so an expected state must also list what stays unchanged.
// instruction_runs turns the first two tables into runs for run_step, while device rows go
// straight to run_device_case.
const InstructionCase k_single_operand[] = {
    {"NEGX.B of 0 with X clear leaves a set Z", {0x4000}, {.sr = S | Z}, {.sr = S | Z}, 4, 4, false},
    {"... and a cleared Z", {0x4000}, {}, {}, 4, 4, false},
    {"NEGX.B of 0 with X set gives $FF and clears Z", {0x4000}, {.sr = S | X | Z},
     {.d0 = 0xFF, .sr = S | X | N | C}, 4, 4, false},
    {"NEG.B of $80 overflows", {0x4400}, {.d0 = 0x80}, {.d0 = 0x80, .sr = S | X | N | V | C}, 4, 4, false},
    {"NEG.W of 0 clears C and X", {0x4440}, {.sr = S | X | C}, {.sr = S | Z}, 4, 4, false},
    {"NEGX.L takes 6 and keeps the credit", {0x4080}, {.d0 = 1}, {.d0 = 0xFFFFFFFF, .sr = S | X | N | C}, 8,
     6, true},
    {"NOT.W", {0x4640}, {.d0 = 0x12340F0F, .sr = S | V | C}, {.d0 = 0x1234F0F0, .sr = S | N}, 4, 4, false},
    {"CLR.L Dn takes 8 and leaves X", {0x4280}, {.d0 = 0xFFFFFFFF, .sr = S | X | N | V | C},
     {.sr = S | X | Z}, 8, 8, false},
    {"CLR.W Dn leaves the upper word", {0x4240}, {.d0 = 0xFFFFFFFF}, {.d0 = 0xFFFF0000, .sr = S | Z}, 4, 4,
     false},
    {"TAS of 0 sets Z and writes $80", {0x4AD0}, {}, {.mem = 0x80000000, .sr = S | Z}, 20, 18, true},
    {"TAS of $80 sets N and writes $80 again", {0x4AD0}, {.mem = 0x80000000},
     {.mem = 0x80000000, .sr = S | N}, 20, 18, true},
    {"NBCD of 0 with X clear gives 0 and leaves Z", {0x4800}, {.sr = S | Z}, {.sr = S | Z}, 8, 6, true},
    {"NBCD of 0 with X set gives $99", {0x4800}, {.sr = S | X | Z}, {.d0 = 0x99, .sr = S | X | N | C}, 8, 6,
     true},
    {"NBCD of $01 gives $99", {0x4800}, {.d0 = 0x01}, {.d0 = 0x99, .sr = S | X | N | C}, 8, 6, true},
    {"NBCD of $45 gives $55 and clears V", {0x4800}, {.d0 = 0x45, .sr = S | V},
     {.d0 = 0x55, .sr = S | X | C}, 8, 6, true},
    {"NBCD of $99 with X set gives 0 with C and X, Z unchanged", {0x4800}, {.d0 = 0x99, .sr = S | X | Z},
     {.sr = S | X | Z | C}, 8, 6, true},
    {"NBCD of $10 gives $90", {0x4800}, {.d0 = 0x10}, {.d0 = 0x90, .sr = S | X | N | C}, 8, 6, true},
    {"TST.B -(A7) steps A7 by 2", {0x4A27}, {.a7 = k_data + 2, .mem = 0x80000000},
     {.a7 = k_data, .mem = 0x80000000, .sr = S | N}, 12, 10, true},
    {"NEG.B (A7)+ steps A7 by 2", {0x441F}, {.a7 = k_data, .mem = 0x01000000},
     {.a7 = k_data + 2, .mem = 0xFF000000, .sr = S | X | N | C}, 12, 12, false},
    {"TST.L (d8,An,Xn) takes 18, charged 20, and keeps the credit", {0x4AB0, 0x0000}, {}, {.sr = S | Z}, 20,
     18, true},
    {"EXT.W leaves bits 31-16", {0x4880}, {.d0 = 0x12345680}, {.d0 = 0x1234FF80, .sr = S | N}, 4, 4, false},
    {"EXT.L", {0x48C0}, {.d0 = 0x12348000}, {.d0 = 0xFFFF8000, .sr = S | N}, 4, 4, false},
    {"SWAP sets N from bit 31 and Z from all 32 bits", {0x4840}, {.d0 = 0x0000FFFF, .sr = S | Z | V | C},
     {.d0 = 0xFFFF0000, .sr = S | N}, 4, 4, false},
};

class SingleOperand : public StepTest {};
// In this table the charge is the time rounded up to a multiple of 4: 6 is charged as 8 and 18 as
// 20. Rows where the two differ keep the credit, and rows where they are equal do not. NEGX and
// NBCD can clear Z but not set it, so a zero result is tried with Z set and with Z clear. NBCD
// computes 0 - operand - X in decimal: $45 gives $55 with a borrow.
TEST_P(SingleOperand, GivesItsResultFlagsTimeAndCredit) { run_step(); }
KORVO_CASES(SingleOperand, instruction_runs(k_single_operand));

// Both rows can read the ROM word, so the bus error comes from the write back. CLR would set Z,
// yet its expected status has Z clear: flags must wait until the write succeeds. The same holds
// for the (A0)+ step. A7 drops by 14, the size of the 68000's bus error frame.
const InstructionCase k_single_faults[] = {
    {"NEG.W (A0)+ on ROM", {0x4458}, {.a0 = 0xFC0000, .sr = S | Z},
     {.a0 = 0xFC0000, .a7 = ssp - 14, .sr = S | Z}, 56, -1, true, handler(2)},
    {"CLR.W (A0) on ROM reads first, then faults on its write", {0x4250}, {.a0 = 0xFC0000},
     {.a0 = 0xFC0000, .a7 = ssp - 14}, 56, -1, true, handler(2)},
};

class SingleOperandFaults : public StepTest {};
TEST_P(SingleOperandFaults, AWriteThatFaultsChangesNoFlagAndNoRegister) { run_step(); }
KORVO_CASES(SingleOperandFaults, instruction_runs(k_single_faults));

// Accesses list direction, size, address, value written and time; reads carry 0 as their value.
// TAS writes $C2 because the device supplied $42 and bit 7 is added. For TST.L -(An) the pointer
// first drops by 4, so the words lie at k_device - 4 and k_device - 2, high word first.
const DeviceCase k_single_accesses[] = {
    {"CLR.B reads the register, then writes 0, both as it begins", {0x4210}, 0,
     {{'r', 1, k_device, 0, 0}, {'w', 1, k_device, 0, 0}}},
    {"TAS reads, then writes the byte back with bit 7 set", {0x4AD0}, 0,
     {{'r', 1, k_device, 0, 0}, {'w', 1, k_device, 0xC2, 0}}},
    {"TST.W (An) reads 4 cycles in", {0x4A50}, 0, {{'r', 2, k_device, 0, 4}}},
    {"TST.B (d8,An,Xn) reads 12 cycles in", {0x4A30, 0x0000}, 0, {{'r', 1, k_device, 0, 12}}},
    {"TST.L -(An) reads 8 cycles in, its second word 4 later", {0x4AA0}, 0,
     {{'r', 2, k_device - 4, 0, 8}, {'r', 2, k_device - 2, 0, 12}}},
};

class SingleOperandAccesses : public DeviceTest {};
TEST_P(SingleOperandAccesses, ReachADeviceInTheirOrderAndTime) { run_device_case(); }
KORVO_CASES(SingleOperandAccesses, k_single_accesses);

} // namespace
