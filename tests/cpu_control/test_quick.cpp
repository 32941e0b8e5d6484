// ADDQ and SUBQ on data registers, address registers and memory.
#include "m68k/quick_slots.h"
#include "status_movem_machine.h"

namespace {

// Runs ready-assembled ADDQ and SUBQ programs from numbered slots and checks registers, memory,
// flags, cycles and credit afterwards. A table row names its slot, sets up the shared CPU context
// through one lambda and checks that context through another after run_slot_case has run the slot.
// Two further tests drive the machine directly, for device access order and for an instruction
// that changes the word after it.
class Quick : public SlotMachine {
protected:
    Quick() : SlotMachine({k_m68k_quick_slots, k_m68k_quick_slots_size}, k_m68k_quick_slots_org) {}
};

// Slots start 32 bytes apart, so slot(10) is the origin plus 320; a program must fit in that
// space, and the numbers in the table depend on the order of the slots.
constexpr std::uint32_t slot(unsigned n) { return k_m68k_quick_slots_org + n * 32; }
CpuContext& ctx = g_cpu_context;

const SlotCase k_quick_forms[] = {
    {"a data field of 0 adds 8: $F8 gives 0 with X, Z and C set and bits 31-8 kept", 0,
     [] { ctx.d[0] = 0x123456F8; }, 4, 4, Credit::cleared,
     [] {
         // The byte sum is $F8 + 8 = $100: the low byte becomes 0 and the carry goes to C and X,
         // not into bit 8.
         EXPECT_EQ(ctx.d[0], 0x12345600u);
         EXPECT_EQ(ctx.sr, S | X | Z | C);
     }},
    {"SUBQ.W #1 on $8000 gives $7FFF with V set and C and X clear", 1,
     [] { ctx.d[0] = 0xFFFF8000, ctx.sr = S | X | C; }, 4, 4, Credit::cleared,
     [] {
         EXPECT_EQ(ctx.d[0], 0xFFFF7FFFu);
         EXPECT_EQ(ctx.sr, S | V);
     }},
    {"ADDQ.W on an address register carries into bit 16 and leaves every condition code", 2,
     [] { ctx.a[0] = 0xFFFF, ctx.sr = S | X | N | Z | V | C; }, 8, 8, Credit::cleared,
     [] {
         // $FFFF + 1 must reach $10000; an add confined to the low word would leave 0 here.
         EXPECT_EQ(ctx.a[0], 0x10000u);
         EXPECT_EQ(ctx.sr, S | X | N | Z | V | C);
     }},
    {"SUBQ.L #8,A7 borrows across all 32 bits", 3, [] { ctx.a[7] = 0x10004; }, 8, 8, Credit::cleared,
     [] { EXPECT_EQ(ctx.a[7], 0xFFFCu); }},
    {"SUBQ.W #8,A7 does the same", 4, [] { ctx.a[7] = 0x10004; }, 8, 8, Credit::cleared,
     [] { EXPECT_EQ(ctx.a[7], 0xFFFCu); }},
    {"SUBQ.B #1,(A7)+ steps A7 by 2", 5, [] { ctx.a[7] = 0x3000; }, 12, 12, Credit::cleared,
     [] {
         EXPECT_EQ(byte_at(0x3000), 0xFF);
         EXPECT_EQ(ctx.a[7], 0x3002u);
         EXPECT_EQ(ctx.sr, S | X | N | C);
     }},
    {"ADDQ.B #1,-(A7) works on the byte at A7 - 2, takes 14, charged 16, and leaves the credit", 6,
     [] { ctx.a[7] = 0x3002, put_byte(0x3000, 0x7F); }, 16, 14, Credit::left,
     [] {
         EXPECT_EQ(byte_at(0x3000), 0x80);
         EXPECT_EQ(ctx.a[7], 0x3000u);
         EXPECT_EQ(ctx.sr, S | N | V);
     }},
    {"ADDQ.B #1,(A0)+ steps A0 by 1", 7, [] { ctx.a[0] = 0x3000, put_byte(0x3000, 0x41); }, 12, 12,
     Credit::cleared,
     [] {
         EXPECT_EQ(byte_at(0x3000), 0x42);
         EXPECT_EQ(ctx.a[0], 0x3001u);
     }},
    {"ADDQ.B #1,-(A0) steps A0 down by 1", 8, [] { ctx.a[0] = 0x3001; }, 16, 14, Credit::left,
     [] {
         EXPECT_EQ(byte_at(0x3000), 0x01);
         EXPECT_EQ(ctx.a[0], 0x3000u);
     }},
    {"SUBQ.L #3,(d8,An,Xn) takes 26, charged 28, and leaves the credit", 12,
     [] { ctx.a[0] = 0x3000, ctx.d[0] = 0, put_long(0x3008, 2); }, 28, 26, Credit::left,
     [] {
         // The operand is at A0 + D0 + 8 = $3008, where 2 - 3 borrows through all 32 bits.
         EXPECT_EQ(long_at(0x3008), 0xFFFFFFFFu);
         EXPECT_EQ(ctx.sr, S | X | N | C);
     }},
    {"ADDQ.W at an odd address raises the address error and leaves (An)+ as it was", 9,
     [] { ctx.a[0] = 0x3001; }, 56, k_unchanged, Credit::left,
     [] {
         EXPECT_EQ(ctx.pc, handler(3));
         EXPECT_EQ(ctx.a[0], 0x3001u);
     }},
};

class QuickForms : public Quick, public ::testing::WithParamInterface<SlotCase> {};
TEST_P(QuickForms, GiveTheirResultsFlagsStepsAndTimes) { run_slot_case(GetParam()); }
KORVO_CASES(QuickForms, k_quick_forms);

TEST_F(Quick, ALongOnAnIoRegisterIsTwoWordReadsThenTwoWordWritesFromTheStart)
{
    g_cpu_context.a[0] = k_device; // the device reads $A542 and $A544 there
    EXPECT_EQ(run_from(slot(10), 4), 20);
    // The long read is $A542A544 and the sum $A542A545, so just the low word differs. Write times
    // count from 0 again, not on from the reads.
    const std::vector<DeviceAccess> expected = {
        {'r', 2, k_device, 0, 0},
        {'r', 2, k_device + 2, 0, 4},
        {'w', 2, k_device, 0xA542, 0},
        {'w', 2, k_device + 2, 0xA545, 4},
    };
    EXPECT_EQ(g_device.accesses, expected);
}

TEST_F(Quick, AnAddToTheNextInstructionIsNotSeenByIt)
{
    g_cpu_context.a[0] = slot(11) + 2; // the NOP, which becomes STOP in memory
    g_cpu_context.pc = slot(11);
    // The first step turns $4E71 into $4E72 in memory; the second must run the word fetched before
    // that write.
    step(2);
    EXPECT_EQ(word_at(slot(11) + 2), 0x4E72) << "memory holds STOP";
    EXPECT_EQ(g_cpu_context.pc, slot(11) + 4) << "the latched NOP ran";
    EXPECT_EQ(g_cpu_context.irq_request[0] & 1, 0) << "not stopped";
}

} // namespace
