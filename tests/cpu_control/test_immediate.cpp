// ORI, ANDI, SUBI, ADDI, EORI and CMPI, and their CCR and SR forms.
#include "instruction_table.h"
#include "m68k/sr_changes.h"

namespace {

// A case gives the program, the state before, the state after, the cycles charged, the exact time
// and whether the credit survives. Fields left out keep their defaults: A0 starts at k_data and S
// stands for 0x2700, so ORI.B to -(A0) starts at k_data + 1 and needs no A0 in its result. The
// charge rounds the exact time up to a multiple of 4, so 14 is charged as 16 and 22 as 24. ORI of
// 0x5800 to SR would make 0x7F00, and dropping bits 14, 12 and 11 leaves 0x2700 unchanged.
const InstructionCase k_immediate[] = {
    {"ORI.B sets bit 7 of the low byte and leaves bits 31-8", {0x0000, 0x0080}, // ori.b #$80,d0
     {.d0 = 0x12345601, .sr = S | V | C}, {.d0 = 0x12345681, .sr = S | N}, 8, 8, false},
    {"a byte immediate ignores the high byte of its word", {0x0000, 0xFF80},
     {.d0 = 0x12345601}, {.d0 = 0x12345681, .sr = S | N}, 8, 8, false},
    {"ANDI.L #0 sets Z and leaves X; its 14 cycles keep the credit", {0x0281, 0x0000, 0x0000},
     {.d1 = 0x80000001, .sr = S | X | N | V | C}, {.sr = S | X | Z}, 16, 14, true},
    {"ORI.L to a data register takes 16 and clears the credit", {0x0081, 0x0001, 0x0000},
     {.d1 = 1}, {.d1 = 0x00010001}, 16, 16, false},
    {"ORI.B to -(An) takes 18 and keeps the credit", {0x0020, 0x0001}, // ori.b #1,-(a0)
     {.a0 = k_data + 1}, {.mem = 0x01000000}, 20, 18, true},
    {"SUBI.W borrows into N, C and X", {0x0441, 0x0001}, // subi.w #1,d1
     {.d1 = 0xABCD0000}, {.d1 = 0xABCDFFFF, .sr = S | X | N | C}, 8, 8, false},
    {"ADDI.B overflows into V and clears X and C", {0x0600, 0x0001}, // addi.b #1,d0
     {.d0 = 0x7F, .sr = S | X | C}, {.d0 = 0x80, .sr = S | N | V}, 8, 8, false},
    {"ADDI.L takes the high immediate word first", {0x0680, 0x0001, 0x0002},
     {.d0 = 0x00020003}, {.d0 = 0x00030005}, 16, 16, false},
    {"CMPI.B sets the flags of destination - immediate and leaves X and the destination",
     {0x0C00, 0x0001}, {.sr = S | X}, {.sr = S | X | N | C}, 8, 8, false},
    {"CMPI.W (An)+ steps by 2", {0x0C58, 0x0000}, {}, {.a0 = k_data + 2, .sr = S | Z}, 12, 12, false},
    {"CMPI.B (A7)+ steps A7 by 2", {0x0C1F, 0x0000}, {.a7 = k_data}, {.a7 = k_data + 2, .sr = S | Z}, 12, 12,
     false},
    {"CMPI.L to a data register takes 14 and keeps the credit", {0x0C81, 0x0000, 0x0001},
     {.d1 = 1}, {.d1 = 1, .sr = S | Z}, 16, 14, true},
    {"EORI.W to (d8,An,Xn) takes 22 and keeps the credit", {0x0A70, 0xFFFF, 0x0004}, // eori.w #-1,(4,a0,d0.w)
     {.d0 = 0x0001FFFE, .mem = 0x11112222}, {.d0 = 0x0001FFFE, .mem = 0x1111DDDD, .sr = S | N}, 24, 22, true},
    {"ORI.L to (xxx).L is five words long", {0x00B9, 0x8000, 0x0000, 0x0000, 0x2000},
     {.mem = 1}, {.mem = 0x80000001, .sr = S | N}, 36, 36, false},
    {"SUBI.L to -(An) takes 30", {0x04A0, 0x0000, 0x0001}, // subi.l #1,-(a0)
     {.a0 = k_data + 4}, {.mem = 0xFFFFFFFF, .sr = S | X | N | C}, 32, 30, true},
    {"ANDI.B to (xxx).W takes 20", {0x0238, 0x000F, 0x2000}, // andi.b #$f,($2000).w
     {.mem = 0xF5000000}, {.mem = 0x05000000}, 20, 20, false},

    {"ORI to CCR drops bits 7-5 of its result", {0x003C, 0x00E0}, {.sr = S | Z}, {.sr = S | Z}, 20, 20, false},
    {"EORI to CCR can invert all five flags", {0x0A3C, 0x001F}, {.sr = S | X | Z}, {.sr = S | N | V | C}, 20,
     20, false},
    {"ANDI to CCR clears what its byte clears", {0x023C, 0x00FB}, {.sr = S | X | N | Z | V | C},
     {.sr = S | X | N | V | C}, 20, 20, false},
    {"ORI to SR raises the mask; its 20 cycles leave the credit", {0x007C, 0x0700}, {.sr = 0x2000 | C},
     {.sr = S | C}, 20, 20, true},
    {"ORI to SR keeps bits 14, 12 and 11 at 0", {0x007C, 0x5800}, {}, {}, 20, 20, true},
    {"ANDI to SR that clears S switches to the user stack and map", {0x027C, 0xDFFF}, {},
     {.a7 = usp, .asp = ssp, .sr = 0x0700}, 20, 20, true},
};

class Immediate : public StepTest {};
// A multiple of 4 does not settle the credit by itself: the CCR forms take 20 and clear it, while
// the SR forms also take 20 and leave it.
TEST_P(Immediate, GivesItsResultFlagsTimeAndCredit) { run_step(); }
KORVO_CASES(Immediate, instruction_runs(k_immediate));

// The sum is formed before the write fails, so the flags are already those of the result: X, Z and
// C mean that 0xFFFF was read and 1 added to give 0. The step of A0 would follow the write and is
// not made. The 14 bytes below ssp are the bus error frame.
const InstructionCase k_immediate_faults[] = {
    {"ADDI.W #1,(A0)+ on ROM", {0x0658, 0x0001}, {.a0 = 0xFC0000},
     {.a0 = 0xFC0000, .a7 = ssp - 14, .sr = S | X | Z | C}, 56, -1, true, handler(2)},
};

class ImmediateFaults : public StepTest {};
TEST_P(ImmediateFaults, AWriteThatFaultsKeepsTheNewFlagsButNotTheStep) { run_step(); }
KORVO_CASES(ImmediateFaults, instruction_runs(k_immediate_faults));

// A read is listed with the value 0 whatever the device returned. The written 0x43 shows that
// ADDI.B got 0x42 from the register and added 1. CMPI.W makes a single access of two bytes and no
// write.
const DeviceCase k_immediate_accesses[] = {
    {"ADDI.B reads the register and writes the sum back", {0x0610, 0x0001}, 0, // addi.b #1,(a0)
     {{'r', 1, k_device, 0, 0}, {'w', 1, k_device, 0x43, 0}}},
    {"CMPI.W only reads", {0x0C50, 0x0000}, 0, {{'r', 2, k_device, 0, 0}}},
};

class ImmediateAccesses : public DeviceTest {};
TEST_P(ImmediateAccesses, ReachADeviceAsTheInstructionBegins) { run_device_case(); }
KORVO_CASES(ImmediateAccesses, k_immediate_accesses);

// Only the opcode varies between the three forms; the test supplies the same immediate word to
// each.
struct SrFormCase : Behaviour {
    std::uint16_t opcode;
};

const SrFormCase k_sr_forms[] = {{"ORI to SR", 0x007C}, {"ANDI to SR", 0x027C}, {"EORI to SR", 0x0A7C}};

using SrFormsInUserMode = MachineCases<SrFormCase>;

// The exception has to come before the immediate is used, so the stacked SR must be the old one
// and the stacked PC must point at the opcode, not past it.
TEST_P(SrFormsInUserMode, AreAPrivilegeViolationAtTheirOwnAddress)
{
    load(code, {GetParam().opcode, 0x2700});
    // The switch to user mode comes before the SR is written, and N | C has the S bit clear, so
    // mode and SR agree when the instruction starts.
    cpu_switch_mode(false);
    g_cpu_context.sr = N | C;
    // The planted credit of 4 must still be there afterwards, which tells a form that leaves it
    // from one that clears it.
    g_cpu_core.pair_credit = 4;
    // The exact time of 34 is charged as 36.
    EXPECT_EQ(step(), 36);
    EXPECT_EQ(g_cpu_core.last_cycles, 34);
    EXPECT_EQ(g_cpu_core.pair_credit, 4u);
    EXPECT_EQ(g_cpu_context.pc, handler(8));
    // The six-byte frame has the SR word at A7 and the PC long at A7 + 2.
    EXPECT_EQ(word_at(g_cpu_context.a[7]), N | C) << "SR as it was";
    EXPECT_EQ(long_at(g_cpu_context.a[7] + 2), code) << "the instruction's own address";
}
KORVO_CASES(SrFormsInUserMode, k_sr_forms);

// Each test starts at one snippet of the same assembled program, by its offset from the program's
// origin.
class StatusChanges : public MachineTest {
protected:
    void SetUp() override
    {
        // The machine has to be set up before the program can be loaded into its memory.
        MachineTest::SetUp();
        load_program(k_m68k_sr_changes, k_m68k_sr_changes_size, k_m68k_sr_changes_org);
    }
    // The snippets' places in sr_changes.s.
    static constexpr std::uint32_t k_unmask = 0x00, k_trace = 0x10;
};

// The interrupt is pending before the ANDI runs and has to wait for the lower mask. If the mask
// change were noticed only one instruction later, D0 would change and the stacked PC would be
// further on.
TEST_F(StatusChanges, ANDIToSRThatLowersTheMaskTakesAPendingInterruptBeforeTheNextInstruction)
{
    // The expected addresses are counted from code, so they hold only if the program was assembled
    // for that origin.
    ASSERT_EQ(k_m68k_sr_changes_org, code);
    g_cpu_context.pc = code + k_unmask;
    // Level 4 arrives at vector 28, the autovector 24 + 4.
    ASSERT_EQ(cpu_raise_interrupt(4, -1), 0);
    // The budget is exactly the ANDI's 20 and the interrupt entry's 56, so the call ends before
    // the handler's first instruction and the PC still shows the vector's target.
    ASSERT_EQ(cpu_execute(20 + 56), cpu_exit_budget_used);
    EXPECT_EQ(g_cpu_context.pc, handler(28));
    EXPECT_EQ(long_at(g_cpu_context.a[7] + 2), code + k_unmask + 4) << "stacked: the instruction after the ANDI";
    EXPECT_EQ(word_at(g_cpu_context.a[7]), 0x2000) << "stacked: the SR that the ANDI made";
    EXPECT_EQ(g_cpu_context.d[0], 0u) << "the next instruction has not run";
}

// The EORI itself is not traced, as T was clear when it began. The trace exception follows the NOT
// after it.
TEST_F(StatusChanges, EORIToSRThatSetsTTracesTheNextInstruction)
{
    g_cpu_context.pc = code + k_trace;
    // 20 for the EORI, 4 for the NOT and 36 for the trace entry use up the budget with the PC at
    // the handler.
    ASSERT_EQ(cpu_execute(20 + 4 + 36), cpu_exit_budget_used);
    EXPECT_EQ(g_cpu_context.pc, handler(9));
    // The EORI takes 4 bytes and the NOT 2, which gives the offset of 6.
    EXPECT_EQ(long_at(g_cpu_context.a[7] + 2), code + k_trace + 6) << "stacked: after the traced instruction";
    EXPECT_EQ(word_at(g_cpu_context.a[7]), 0xA700 | N) << "stacked: T set, N from the traced NOT";
    EXPECT_EQ(g_cpu_context.d[0], 0xFFu) << "the traced instruction ran";
    EXPECT_EQ(g_cpu_context.d[1], 0u) << "the one after it waits for the handler";
}

} // namespace
