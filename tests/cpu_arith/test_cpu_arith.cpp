// Add, subtract and compare through the real core and the machine's memory
// map: results and flags where the emulation has its own rules, what a
// fault leaves behind, cycle charges with last_cycles and the pairing
// credit, when a device sees each access, and the undefined words of
// lines 9, B and D.
#include <vector>

#include "m68k/arith_multiword.h"
#include "tests/cpu/machine_fixture.h"
#include "tests/cpu/recording_device.h"

namespace {

// Indices for reg() and the Regs lists, where D0 to D7 come first as 0 to 7.
constexpr int A0 = 8, A1 = 9, A2 = 10, A6 = 14, A7 = 15;

using Arith = MachineTest;

// One instruction from a set machine state; a vector other than 0 is the
// exception that must end it (its handler's address becomes the PC).
struct OperationCase : Behaviour {
    std::vector<std::uint16_t> program;
    Regs regs;
    Words memory;
    // The flags before the instruction. Many cases set the very flags that must be cleared, or
    // ones that must survive, so that a flag left alone can be told from one written.
    std::uint16_t ccr;
    Regs expect_regs;
    Words expect_memory;
    std::uint16_t expect_ccr;
    // This and the next field come last with defaults, so most cases can leave them out.
    int vector = 0;
    std::int32_t cycles = 0; // 0: not checked
};

// No memory answers here: a read gives all ones without a fault, while a write raises a bus error.
// The first shows in the SUB.W source of $FFFF, the second in the ADD.W that cannot store its sum.
constexpr std::uint32_t unmapped = 0x500000;

const OperationCase k_operations[] = {
    // Operand addressing
    {"SUB.B (A7)+,D0 steps A7 by 2", {0x901F}, {{0, 0x10}, {A7, 0x3000}}, {{0x3000, 0x0300}}, 0,
     {{0, 0x0D}, {A7, 0x3002}}, {}, 0},
    {"SUB.B D1,-(A7) steps A7 by 2 and works on the upper byte", {0x9327}, {{1, 0x01}, {A7, 0x3002}},
     {{0x3000, 0x0500}}, 0, {{A7, 0x3000}}, {{0x3000, 0x0400}}, 0},
    {"SUB.B D1,-(A6) steps A6 by 1", {0x9326}, {{1, 0x01}, {A6, 0x3002}}, {{0x3000, 0x0005}}, 0,
     {{A6, 0x3001}}, {{0x3000, 0x0004}}, 0},
    {"SUB.W A0,D0 subtracts the low word of A0", {0x9048}, {{0, 0x12345678}, {A0, 0xFFFF0001}}, {}, 0,
     {{0, 0x12345677}}, {}, 0},
    {"an unmapped source reads all ones", {0x9079, 0x0050, 0x0000}, {{0, 0x00010000}}, {}, 0,
     {{0, 0x00010001}}, {}, X | C},
    // ADD and SUB flags
    {"ADD.B $7F + $01 gives $80 with N and V", {0xD200}, {{0, 0x01}, {1, 0x7F}}, {}, X | Z | C,
     {{1, 0x80}}, {}, N | V},
    {"ADD.W $FFFF + $0001 gives 0 with Z, C and X", {0xD440}, {{0, 0x0001}, {2, 0xAAAAFFFF}}, {}, 0,
     {{2, 0xAAAA0000}}, {}, X | Z | C},
    // The address forms change no flag
    {"SUBA.W D0,A0 sign-extends $8000 and so adds $8000", {0x90C0}, {{0, 0x00008000}, {A0, 0x1000}}, {},
     X | N | V, {{A0, 0x9000}}, {}, X | N | V},
    {"ADDA.W #$FFFF,A0 subtracts 1", {0xD0FC, 0xFFFF}, {{A0, 0x1000}}, {}, Z | C, {{A0, 0x0FFF}}, {}, Z | C},
    {"CMPA.W D0,A0 compares A0 with the sign-extended word", {0xB0C0},
     {{0, 0x0000FFFF}, {A0, 0xFFFFFFFF}}, {}, X, {}, {}, X | Z},
    // X as carry or borrow, and Z only ever cleared
    {"SUBX.L with a zero result keeps Z set", {0x9181}, {{0, 5}, {1, 4}}, {}, X | Z, {{0, 0}}, {}, Z},
    {"SUBX.L with a zero result keeps Z clear", {0x9181}, {{0, 5}, {1, 4}}, {}, X, {{0, 0}}, {}, 0},
    {"SUBX.L borrows out of zero", {0x9181}, {{0, 0}, {1, 0}}, {}, X | Z, {{0, 0xFFFFFFFF}}, {}, X | N | C},
    {"ADDX.L adds X", {0xD181}, {{0, 1}, {1, 2}}, {}, X, {{0, 4}}, {}, 0},
    // The memory forms work downwards on two adjacent operands
    {"SUBX.B -(A0),-(A0) takes A0-1 from A0-2", {0x9108}, {{A0, 0x3002}}, {{0x3000, 0x0903}}, 0,
     {{A0, 0x3000}}, {{0x3000, 0x0603}}, 0},
    {"ADDX.B -(A7),-(A7) steps by 2 and writes the lower byte", {0xDF0F}, {{A7, 0x3004}},
     {{0x3000, 0x0500}, {0x3002, 0x0300}}, X, {{A7, 0x3000}}, {{0x3000, 0x0900}, {0x3002, 0x0300}}, 0},
    {"CMPM.B (A7)+,(A7)+ compares old A7+2 with old A7, 4 on", {0xBF0F}, {{A7, 0x3000}},
     {{0x3000, 0x0100}, {0x3002, 0x0200}}, X, {{A7, 0x3004}}, {}, X},
    // CMP and EOR leave X
    {"CMP.L D0,D1 leaves X", {0xB280}, {{0, 1}, {1, 1}}, {}, X | N, {}, {}, X | Z},
    {"EOR.B D0,D1 leaves X and sets N", {0xB101}, {{0, 0x80}, {1, 0x1200}}, {}, X | V | C, {{1, 0x1280}}, {},
     X | N},
    {"EOR.L D0,D0 clears D0", {0xB180}, {{0, 0xDEADBEEF}}, {}, N | V | C, {{0, 0}}, {}, Z},
    // A fault ends the instruction at the access
    {"SUB.W D0,(A0)+ at an odd address changes nothing after the 8 cycles before its read", {0x9158},
     {{0, 1}, {A0, 0x3001}}, {{0x3000, 0x1234}}, V, {{0, 1}, {A0, 0x3001}}, {{0x3000, 0x1234}}, V, 3, 8 + 56},
    {"ADD.W D0,(A0)+ with nowhere to write sets the flags and leaves A0", {0xD158}, {{0, 1}, {A0, unmapped}},
     {}, N, {{A0, unmapped}}, {}, X | Z | C, 2, 8 + 56},
    {"EOR.W D1,(A0)+ at an odd address leaves A0 and the flags", {0xB358}, {{1, 0xFF}, {A0, 0x3001}}, {},
     C, {{A0, 0x3001}}, {}, C, 3},
    {"SUBX.W -(A0),-(A1) faulting on the destination has written A0 back", {0x9348},
     {{A0, 0x3004}, {A1, 0x3007}}, {}, 0, {{A0, 0x3002}, {A1, 0x3007}}, {}, 0, 3, 56},
    {"CMPM.W (A0)+,(A1)+ faulting on the destination has advanced A0", {0xB348},
     {{A0, 0x3000}, {A1, 0x3005}}, {}, 0, {{A0, 0x3002}, {A1, 0x3005}}, {}, 0, 3, 56},
};

using Operations = MachineCases<OperationCase>;

// Results are compared after a fault too, since what a broken-off instruction has already changed
// is part of the rule: SUBX.W has written A0 back when its second read fails, but A1 still holds
// its old value.
TEST_P(Operations, GiveTheirResultsFlagsAndFaults)
{
    const OperationCase& c = GetParam();
    load_case(c.program, c.regs, c.memory);
    // Supervisor mode with the mask at 7, so the flags are the one part of SR that differs between
    // cases.
    g_cpu_context.sr = 0x2700 | c.ccr;
    g_cpu_core.last_cycles = 999;
    // The step ends on the handler's first word if a fault occurs, and its cycles then include the
    // 56 of the entry: 8 + 56 where 8 were charged before the access, 56 alone where none were.
    const std::int32_t cycles = step();
    expect_registers(c.expect_regs);
    expect_words(c.expect_memory);
    EXPECT_EQ(g_cpu_context.sr & 0x1F, c.expect_ccr);
    if (c.vector) {
        EXPECT_EQ(g_cpu_context.pc, handler(c.vector));
        // A fault cuts the instruction off before it stores a time, so the 999 must still be
        // there.
        EXPECT_EQ(g_cpu_core.last_cycles, 999);
    } else {
        // Without an exception, the PC must have passed the opcode and its extension words.
        EXPECT_EQ(g_cpu_context.pc, code + 2 * c.program.size());
    }
    if (c.cycles) {
        EXPECT_EQ(cycles, c.cycles);
    }
}
KORVO_CASES(Operations, k_operations);

// A run of instructions: what it charges in all, what the last one stores
// in last_cycles and what it leaves as credit. EXG (8 cycles, exact 6,
// credit 4) starts the runs that need a credit or a last_cycles to keep.
struct TimingCase : Behaviour {
    // The words of all the instructions in a row, extension words included; their number can
    // therefore be larger than `instructions`.
    std::vector<std::uint16_t> program;
    int instructions;
    std::int32_t cycles;
    std::int32_t last_cycles; // -1: not checked
    std::uint32_t credit;
};

constexpr std::uint16_t exg = fixture::k_exg;

// EXG stores 6 and leaves a credit of 4, so a run that begins with it and still ends in 6 and 4
// shows that the second instruction touched neither. The charge is not just the stored time
// rounded up: CMP.L D0,D1 takes 6 and is charged 8, but SUB.L -(A1),D0 stores 16, already a
// multiple of 4, and is charged 20. An address form with a time divisible by 4 clears the credit,
// as CMPA.W does at 12, while SUBA.W at 14 leaves it.
const TimingCase k_timings[] = {
    // The split charge: the <ea>,Dn forms store the exact time ...
    {"SUB.L -(A1),D0 charges 20 and stores 16", {0x90A1}, 1, 20, 16, 0},
    {"ADD.L (A0),D0 charges 16, stores 14 and leaves the credit", {exg, 0xD090}, 2, 8 + 16, 14, 4},
    {"ADD.L (8,A0,D1.W),D0 charges 24 and stores 20", {0xD0B0, 0x1008}, 1, 24, 20, 0},
    {"SUB.W #imm,D0 charges 8 and stores 8", {0x907C, 0x1234}, 1, 8, 8, 0},
    // ... and the Dn,<ea> forms nothing
    {"SUB.L D0,(A0) charges 20 and leaves last_cycles and the credit", {exg, 0x9190}, 2, 8 + 20, 6, 4},
    {"EOR.B D0,D1 charges 4 and leaves last_cycles and the credit", {exg, 0xB101}, 2, 8 + 4, 6, 4},
    {"EOR.L D0,-(A0) charges 24", {exg, 0xB1A0}, 2, 8 + 24, 6, 4},
    // CMP sets the credit when its time is 2 more than a multiple of 4
    {"CMP.L D0,D1 charges 8, stores 6 and sets the credit", {0xB280}, 1, 8, 6, 4},
    {"CMP.L D1,D0 gives MOVE.W -(A0),D2 its 4 cycles back", {0xB081, 0x3420}, 2, 8 + 8, -1, 0},
    {"CMP.L #imm,D0 charges 16, stores 14 and sets the credit", {0xB0BC, 0, 1}, 1, 16, 14, 4},
    {"CMP.W D1,D0 charges 4 and leaves the credit", {exg, 0xB041}, 2, 8 + 4, 4, 4},
    {"CMP.B -(A0),D0 charges 12, stores 10 and sets the credit", {0xB020}, 1, 12, 10, 4},
    {"CMP.L -(A0),D0 charges 20, stores 16 and leaves no credit", {0xB0A0}, 1, 20, 16, 0},
    {"CMP.L -(A0),D0 leaves a credit it finds", {exg, 0xB0A0}, 2, 8 + 20, 16, 4},
    // CMPA sets or clears it
    {"CMPA.L D0,A0 charges 8, stores 6 and sets the credit", {0xB1C0}, 1, 8, 6, 4},
    {"CMPA.W -(A0),A1 charges 12 and clears the credit", {exg, 0xB2E0}, 2, 8 + 12, 12, 0},
    {"CMPA.L (8,A0,D1.W),A1 takes 20", {exg, 0xB3F0, 0x1008}, 2, 8 + 20, 20, 0},
    // The exact charge and the general rule
    {"SUBA.L (8,A0,D1.W),A2 takes 22, charged 24, leaving the credit", {exg, 0x95F0, 0x1008}, 2, 8 + 24, 22,
     4},
    {"SUBA.L (8,PC,D1.W),A2 takes 20 and clears the credit", {exg, 0x95FB, 0x1008}, 2, 8 + 20, 20, 0},
    {"ADDA.L (8,A0,D1.W),A2 takes 22, charged 24", {0xD5F0, 0x1008}, 1, 24, 22, 0},
    {"ADDA.W D0,A0 takes 8 and clears the credit", {exg, 0xD0C0}, 2, 8 + 8, 8, 0},
    {"SUBA.W -(A0),A1 takes 14, charged 16, leaving the credit", {exg, 0x92E0}, 2, 8 + 16, 14, 4},
    {"ADDX.L D1,D0 takes 8 and clears the credit", {exg, 0xD181}, 2, 8 + 8, 8, 0},
    {"SUBX.W -(A0),-(A1) takes 18, charged 20, leaving the credit", {exg, 0x9348}, 2, 8 + 20, 18, 4},
    {"ADDX.L -(A0),-(A1) takes 30, charged 32", {0xD388}, 1, 32, 30, 0},
    {"CMPM.L (A0)+,(A1)+ takes 20 and clears the credit", {exg, 0xB388}, 2, 8 + 20, 20, 0},
    {"CMPM.B (A0)+,(A1)+ takes 12", {0xB308}, 1, 12, 12, 0},
};

using Timings = MachineCases<TimingCase>;

// The three checks belong together, because a form can charge the right total and still spoil the
// next instruction's time through a wrong credit.
TEST_P(Timings, EachFormChargesItsTimeStoresItAndSetsOrLeavesTheCredit)
{
    const TimingCase& c = GetParam();
    load(code, c.program);
    // Even addresses with room below and above, so that stepping down or up by a long reaches no
    // fault, whose 56 cycles would spoil the count.
    reg(A0) = 0x3004;
    reg(A1) = 0x3008;
    // The sum covers the whole run: after an EXG the first 8 cycles are its own, and the rest
    // belongs to the instruction under test.
    EXPECT_EQ(step(c.instructions), c.cycles);
    if (c.last_cycles >= 0) {
        EXPECT_EQ(g_cpu_core.last_cycles, c.last_cycles);
    }
    EXPECT_EQ(g_cpu_core.pair_credit, c.credit);
}
KORVO_CASES(Timings, k_timings);

// CMP.L takes 6 cycles and a taken branch 10, 16 together. Charged as 8 and 12 they would come to
// 20, so the branch takes back the 4 that CMP.L left.
TEST_F(Arith, ATakenBneWAfterCmpLGetsTheCreditBack)
{
    load(code, {0xB280, 0x6600, 0x0004}); // CMP.L D0,D1; BNE.W to code + 8
    // The operands must differ, or Z would be set and the branch not taken.
    reg(0) = 1;
    reg(1) = 2;
    const std::int32_t cycles = step(2);
    // The displacement counts from the branch's extension word: code + 4 + 4.
    EXPECT_EQ(g_cpu_context.pc, code + 8);
    EXPECT_EQ(cycles, 8 + 8) << "the branch's 12 less the 4 of credit";
    EXPECT_EQ(g_cpu_core.pair_credit, 0u);
}

// An even address in the I/O area, so both the reads and the writes of a case go to the recording
// device.
constexpr std::uint32_t dev = 0xFF8800;

// `accesses` lists kind, size in bytes, address, value and time in the order they must occur; a
// read is listed with the value 0.
struct AccessCase : Behaviour {
    std::vector<std::uint16_t> program;
    std::vector<DeviceAccess> accesses; // times from the instruction's start
    std::int32_t cycles;
};

// The written values follow from what the device answers, $A500 plus the low byte of the address.
// SUBX.W takes $A5FE, read at dev - 2, from $A50E, read at dev + $0E, and writes $FF10. In the
// ADD.L case all four words come after 12 cycles, the second of each pair 4 later, so its writes
// carry the same times as its reads. The multi-operand forms charge nothing until their accesses
// are done.
const AccessCase k_accesses[] = {
    {"ADD.W D0,(A0) reads and writes 8 cycles in", {0xD150}, {{'r', 2, dev, 0, 8}, {'w', 2, dev, 0xA500, 8}}, 12},
    {"ADD.L D0,(A0) makes each second word 4 cycles after the first",
     {0xD190},
     {{'r', 2, dev, 0, 12}, {'r', 2, dev + 2, 0, 16}, {'w', 2, dev, 0xA500, 12}, {'w', 2, dev + 2, 0xA502, 16}},
     20},
    {"EOR.W D0,(2,A0) reads and writes 12 cycles in", {0xB168, 0x0002},
     {{'r', 2, dev + 2, 0, 12}, {'w', 2, dev + 2, 0xA502, 12}}, 16},
    {"SUB.W (A0),D0 reads 4 cycles in", {0x9050}, {{'r', 2, dev, 0, 4}}, 8},
    {"CMP.W -(A0),D0 reads 8 cycles in", {0xB060}, {{'r', 2, dev - 2, 0, 8}}, 12},
    {"ADDA.W (A0),A1 reads at the instruction's start", {0xD2D0}, {{'r', 2, dev, 0, 0}}, 12},
    {"SUBX.W -(A0),-(A1) makes all three accesses at the start", {0x9348},
     {{'r', 2, dev - 2, 0, 0}, {'r', 2, dev + 0x0E, 0, 0}, {'w', 2, dev + 0x0E, 0xFF10, 0}}, 20},
    {"CMPM.W (A0)+,(A1)+ reads both at the start", {0xB348}, {{'r', 2, dev, 0, 0}, {'r', 2, dev + 0x10, 0, 0}}, 12},
};

using DeviceAccesses = MachineCases<AccessCase>;

// A device that counts time, such as a timer, sees only the cycles charged up to its access. The
// total alone could not show a charge that moved from before an access to after it.
TEST_P(DeviceAccesses, ComeAfterWhatWasChargedBeforeThem)
{
    const AccessCase& c = GetParam();
    attach_device();
    load(code, c.program);
    reg(A0) = dev;
    // 16 bytes above A0, so the two operands of SUBX and CMPM can be told apart by address.
    reg(A1) = dev + 0x10;
    g_cpu_context.odometer = 1000;
    // It must equal the odometer at the start for the recorded times to count from 0.
    g_device.start = 1000;
    EXPECT_EQ(step(), c.cycles);
    // The whole list is compared, so an extra access or a changed order fails as well as a wrong
    // time.
    EXPECT_EQ(g_device.accesses, c.accesses);
}
KORVO_CASES(DeviceAccesses, k_accesses);

// `illegal` tells which of two outcomes is expected: vector 4, or a normal run with no exception.
struct WordCase : Behaviour {
    std::uint16_t word;
    bool illegal;
};

// The last three cases guard the edges of the gaps. $B108 has the address-register mode where EOR
// would have its destination, and is CMPM; $B100 has the data-register mode, and is EOR. $D03C
// reads an immediate as its source, which is allowed, while $D13C would have to write to one.
const WordCase k_words[] = {
    {"SUB.B A0,D0: An is never a byte source", 0x9008, true},
    {"SUB.B with mode 7, register 5", 0x903D, true},
    {"SUB.B D0,(d16,PC)", 0x913A, true},
    {"SUB.B D0,#imm", 0x913C, true},
    {"CMP.B A0,D0", 0xB008, true},
    {"CMPA.W with mode 7, register 5", 0xB0FD, true},
    {"EOR.B D0,(d16,PC)", 0xB13A, true},
    {"ADD.B D0,#imm", 0xD13C, true},
    {"ADDA.W with mode 7, register 5", 0xD0FD, true},
    {"CMPM.B (A0)+,(A0)+ is an instruction", 0xB108, false},
    {"EOR.B D0,D0 is an instruction", 0xB100, false},
    {"ADD.B #imm,D0 is an instruction", 0xD03C, false},
};

using UndefinedWords = MachineCases<WordCase>;

TEST_P(UndefinedWords, RaiseTheIllegalInstructionException)
{
    const WordCase& c = GetParam();
    // The second word serves as the immediate of ADD.B #imm,D0; the other words do not use it.
    load(code, {c.word, 0x0000});
    // CMPM.B needs readable memory under A0, so that a fault is not taken for an illegal word.
    reg(A0) = 0x3000;
    step();
    if (c.illegal) {
        EXPECT_EQ(g_cpu_context.pc, handler(4));
        // The frame is SR and then PC, so the address lies 2 bytes above the stack pointer.
        EXPECT_EQ(long_at(g_cpu_context.a[7] + 2), code) << "its own address stacked";
    } else {
        // An exception would have pushed a frame, so an unmoved stack pointer is proof enough that
        // none was entered.
        EXPECT_EQ(g_cpu_context.a[7], ssp) << "runs as an instruction";
    }
}
KORVO_CASES(UndefinedWords, k_words);

// The carry and the borrow must survive in X from one long to the next, through the instructions
// in between that work on the pointers or the loop. Checking single instructions would not show
// that.
TEST_F(Arith, AMultiWordSumAndDifferenceCarryAndBorrowFromWordToWord)
{
    ASSERT_EQ(k_m68k_arith_multiword_org, code);
    load_program(k_m68k_arith_multiword, k_m68k_arith_multiword_size, k_m68k_arith_multiword_org);
    // The program ends in two numbers of three longs each, 24 bytes in all. The first takes the
    // difference and the second starts 12 bytes after it.
    const std::uint32_t difference = code + k_m68k_arith_multiword_size - 24;

    // The budget is larger than the run needs, and what is left goes to the illegal instruction's
    // handler.
    EXPECT_EQ(cpu_execute(400), cpu_exit_budget_used);
    // One 6-byte frame means that the program reached its end without another exception; otherwise
    // the values below would mean nothing, hence the ASSERT.
    ASSERT_EQ(g_cpu_context.a[7], ssp - 6) << "the run ended at ILLEGAL";
    // D1 is the high half and D0 the low half of a 64-bit sum. The low half comes out as 0 with a
    // carry, and without it D1 would be 3.
    EXPECT_EQ(g_cpu_context.d[1], 0x00000004u) << "the high long took the carry of the low one";
    EXPECT_EQ(g_cpu_context.d[0], 0x00000000u);
    // The longs are stored high one first, but worked on from the low one up, so the borrow
    // travels towards lower addresses.
    EXPECT_EQ(long_at(difference), 0x00000000u) << "the high long paid the borrow of the middle one";
    EXPECT_EQ(long_at(difference + 4), 0x00000001u);
    EXPECT_EQ(long_at(difference + 8), 0x00000000u);
    // Both pointers start past their numbers and step down before each access, so they finish on
    // the first long and not below it.
    EXPECT_EQ(g_cpu_context.a[1], difference) << "both pointers end at the numbers' high longs";
    EXPECT_EQ(g_cpu_context.a[0], difference + 12);
    // The SR is taken from the frame, where ILLEGAL saved it as the last subtraction left it. That
    // one gave 0, but the middle long was 1 and cleared Z, and SUBX does not set it again.
    EXPECT_EQ(word_at(ssp - 6) & 0x1F, 0) << "Z stays clear after the zero high long: the whole number is not 0";
}

} // namespace
