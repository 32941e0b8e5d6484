// LEA, PEA, CHK and the moves from SR and to CCR and SR on the machine.
#include "m68k/status_slots.h"
#include "status_movem_machine.h"

namespace {

// Runs LEA, PEA, CHK and status register moves from assembled slots and checks addresses, stacks,
// flags, exceptions and timing. One table covers single instructions; the CHK table tries bounds
// through one shared slot. The last tests run on past a move to SR, because its effect on stacks,
// memory maps, pending interrupts and tracing must be in place before the next instruction. Setup
// and checks share the global CPU context, where a[7] is the active stack pointer and asp the
// inactive one.
class StatusMoves : public SlotMachine {
protected:
    StatusMoves() : SlotMachine({k_m68k_status_slots, k_m68k_status_slots_size}, k_m68k_status_slots_org) {}
};

constexpr std::uint32_t slot(unsigned n) { return k_m68k_status_slots_org + n * 32; }
CpuContext& ctx = g_cpu_context;

// A row holds the slot, the setup, the cycles charged, the time stored, the credit and the check.
// In the first row the word index $FFFE counts as -2 and the upper word of D0 is ignored:
// $12345678 + 8 - 2 = $1234567E. PC-relative forms count from the extension word, two bytes into
// the slot, so the second row gives slot + 2 + 8 + 4.
const SlotCase k_status_forms[] = {
    {"LEA (d8,An,Xn) takes 16 and forms all 32 bits with a sign-extended index", 0,
     [] { ctx.a[0] = 0x12345678, ctx.d[0] = 0x0001FFFE; }, 16, 16, Credit::cleared,
     [] { EXPECT_EQ(ctx.a[1], 0x1234567Eu); }},
    {"LEA (d8,PC,Xn) takes 12 and counts from the extension word", 1, [] { ctx.d[0] = 4; }, 12, 12,
     Credit::cleared, [] { EXPECT_EQ(ctx.a[1], slot(1) + 2 + 8 + 4); }},
    {"PEA (A7) pushes the value A7 had before the instruction", 2, nullptr, 12, 12, Credit::cleared,
     [] {
         EXPECT_EQ(ctx.a[7], ssp - 4);
         // The address must be formed before A7 is lowered, or ssp - 4 would be pushed instead.
         EXPECT_EQ(long_at(ssp - 4), ssp);
     }},
    {"PEA (d16,PC) pushes the extension word's address plus the displacement", 3, nullptr, 16, 16,
     Credit::cleared, [] { EXPECT_EQ(long_at(ssp - 4), slot(3) + 6); }},
    {"CHK Dn within the bound takes 10, charged 12, and leaves the credit", 4,
     [] { ctx.d[0] = 7, ctx.d[1] = 3; }, 12, 10, Credit::left, [] { EXPECT_EQ(ctx.pc, slot(4) + 2); }},
    {"CHK Dn that traps takes 40 and clears the credit", 4, [] { ctx.d[0] = 7, ctx.d[1] = 8; }, 40, 40,
     Credit::cleared, [] { EXPECT_EQ(ctx.pc, handler(6)); }},
    {"CHK -(An) that traps takes 46, charged 48, and leaves the credit", 5,
     [] { ctx.a[0] = 0x3002, ctx.d[1] = 0xFFFF; }, 48, 46, Credit::left,
     [] { EXPECT_EQ(ctx.a[0], 0x3000u); }},
    {"MOVE from SR runs in user mode and keeps the data register's upper word", 7,
     [] { user_mode(), ctx.sr = 0x0715, ctx.d[2] = 0xABCD1234; }, 8, 6, Credit::left,
     [] {
         EXPECT_EQ(ctx.d[2], 0xABCD0715u);
         EXPECT_EQ(ctx.pc, slot(7) + 2);
     }},
    {"MOVE to CCR takes the low byte and leaves the system byte", 8,
     [] { ctx.a[0] = 0x3002, put_word(0x3000, 0xFF1F), ctx.sr = 0x2300; }, 20, 18, Credit::left,
     [] { EXPECT_EQ(ctx.sr, 0x2300 | X | N | Z | V | C); }},
    {"MOVE #$FFFF,SR keeps T, S and the mask and sets every condition code; the credit stays", 9,
     nullptr, 16, 16, Credit::left, [] { EXPECT_EQ(ctx.sr, 0xA71Fu); }},
    {"MOVE (A7)+,SR that clears S steps the supervisor stack pointer", 11,
     [] { put_word(ssp, 0x0004); }, 16, 16, Credit::left,
     [] {
         EXPECT_EQ(ctx.sr, 0x0004u);
         EXPECT_EQ(ctx.a[7], usp);
         // The pop belongs to the supervisor stack, so A7 must be stepped before the stacks are
         // exchanged; stepping later would move the user pointer by 2.
         EXPECT_EQ(ctx.asp, ssp + 2);
     }},
    {"MOVE to SR in user mode is a privilege violation at its own address; (An)+ is not stepped", 10,
     [] { user_mode(), ctx.a[0] = 0x3000; }, 36, 34, Credit::left,
     [] {
         EXPECT_EQ(ctx.pc, handler(8));
         // The stacked PC is that of the refused instruction itself, unlike CHK, which stacks the
         // address after it.
         EXPECT_EQ(long_at(ssp - 4), slot(10));
         EXPECT_EQ(ctx.a[0], 0x3000u);
     }},
    {"PEA with an odd user stack pointer faults and leaves it", 15,
     [] { user_mode(), ctx.a[7] = 0x6001; }, 56, k_unchanged, Credit::left,
     [] {
         EXPECT_EQ(ctx.pc, handler(3));
         // Exception entry has switched to supervisor mode, so the user pointer is now found in
         // asp, without the 4 that a completed push would have taken off.
         EXPECT_EQ(ctx.asp, 0x6001u);
     }},
    {"CHK whose bound read faults neither compares nor traps", 16,
     [] { ctx.a[0] = 0x3001, ctx.d[1] = 0xFFFF; }, 56, k_unchanged, Credit::left,
     [] { EXPECT_EQ(ctx.pc, handler(3)); }},
    {"MOVE -(An),SR whose read faults leaves SR and An", 17, [] { ctx.a[0] = 0x3003, ctx.sr = 0x2000; },
     56, k_unchanged, Credit::left,
     [] {
         EXPECT_EQ(ctx.a[0], 0x3003u);
         // In the 14-byte address error frame the SR lies 8 bytes above the stack pointer. The
         // live SR is no proof here, as exception entry changes it.
         EXPECT_EQ(word_at(ctx.a[7] + 8), 0x2000) << "the SR in the frame";
     }},
};

class StatusForms : public StatusMoves, public ::testing::WithParamInterface<SlotCase> {};
TEST_P(StatusForms, ChargeAndStoreTheirTimeAndKeepOrClearTheCredit) { run_slot_case(GetParam()); }
KORVO_CASES(StatusForms, k_status_forms);

struct ChkCase : Behaviour {
    std::uint16_t value; // Dn.W
    std::uint16_t bound;
    bool traps;
    bool negative; // N after
};

// The comparison is signed: $8000 is -32768, so 0 lies above it, while an unsigned comparison
// would let 0 pass. The rows at 0 and 4 fix the upper limit as inclusive.
const ChkCase k_chk_cases[] = {
    {"-1 traps with N set whatever the bound", 0xFFFF, 0x7FFF, true, true},
    {"0 within a bound of 0 does not trap and clears N, Z, V and C", 0, 0, false, false},
    {"a value equal to the bound does not trap", 4, 4, false, false},
    {"5 above a bound of 4 traps with N clear", 5, 4, true, false},
{"0 above a bound of -32768 traps with N clear", 0, 0x8000, true, false},
};

class Chk : public StatusMoves, public ::testing::WithParamInterface<ChkCase> {};

TEST_P(Chk, TrapsOnANegativeRegisterOrOneAboveTheBound)
{
    const ChkCase& c = GetParam();
    put_word(0x3000, c.bound);
    g_cpu_context.a[0] = 0x3000;
    // The upper word is filled so that a comparison of all 32 bits would show: $5555FFFF is
    // positive as a long, but its low word is -1.
    g_cpu_context.d[1] = 0x55550000u | c.value;
    // All condition codes start set, which makes it visible which ones CHK clears and that X
    // survives.
    g_cpu_context.sr = S | X | N | Z | V | C;
    run_from(slot(6), 4);
    EXPECT_EQ(g_cpu_context.a[0], 0x3002u) << "(An)+ is stepped before the comparison";
    const std::uint16_t sr = S | X | (c.negative ? N : 0); // X kept, Z, V and C cleared
    if (c.traps) {
        EXPECT_EQ(g_cpu_context.pc, handler(6));
        EXPECT_EQ(long_at(ssp - 4), slot(6) + 2) << "the next instruction's address is stacked";
        EXPECT_EQ(word_at(ssp - 6), sr) << "the frame carries the new flags";
    } else {
        EXPECT_EQ(g_cpu_context.pc, slot(6) + 2);
        EXPECT_EQ(g_cpu_context.sr, sr);
    }
}
KORVO_CASES(Chk, k_chk_cases);

TEST_F(StatusMoves, ClearingSSwitchesStacksAndMapsAndMaskSevenKeepsAnInterruptWaiting)
{
    g_cpu_context.a[0] = 0x00ABCDEF;
    // The interrupt must be pending before the program starts, so that the new mask in SR is what
    // decides whether it is taken.
    ASSERT_EQ(cpu_raise_interrupt(5, -1), 0);
    g_cpu_context.pc = slot(12);
    step(2);
    EXPECT_EQ(ctx.sr, 0x0700u);
    EXPECT_EQ(ctx.asp, ssp) << "the supervisor stack pointer is put aside";
    EXPECT_EQ(ctx.a[7], usp - 4) << "PEA pushed onto the user stack";
    EXPECT_EQ(long_at(usp - 4), 0x00ABCDEFu);
    EXPECT_EQ(long_at(ssp - 4), 0u) << "nothing reached the supervisor stack";
    const MemoryMap& user = ctx.user_map;
    const MemoryMap& now = ctx.current_map;
    // Comparing the map pointers shows that the switch covers fetches, reads and writes; a
    // register check alone would miss a map left in supervisor mode.
    EXPECT_TRUE(now.fetch == user.fetch && now.read_byte == user.read_byte && now.read_word == user.read_word &&
                now.write_byte == user.write_byte && now.write_word == user.write_word)
        << "the user map is current";
    EXPECT_EQ(ctx.irq_request[0], 1u << 5) << "level 5 is still pending under mask 7";
    EXPECT_EQ(ctx.pc, slot(12) + 6);
}

struct NewSrCase : Behaviour {
    unsigned program_slot;
    std::int32_t budget;
    int vector;               // the exception taken before or after the next instruction
    std::uint32_t stacked_pc; // its frame's PC
};

// The move to SR is 4 bytes long. An interrupt taken straight after it stacks slot + 4; a trace
// comes one 2-byte instruction later and stacks slot + 6. Vector 29 is the level 5 autovector, 24
// + 5. The second row's budget of 4 is spent by the move, yet the interrupt must still be entered
// before cpu_execute returns.
const NewSrCase k_new_sr_cases[] = {
    {"a lowered mask takes a pending interrupt before the next instruction", 13, 100, 29, slot(13) + 4},
    {"... also when the MOVE used up the budget", 13, 4, 29, slot(13) + 4},
{"a set T bit traces the next instruction", 14, 60, 9, slot(14) + 6},
};

class NewSr : public StatusMoves, public ::testing::WithParamInterface<NewSrCase> {};

TEST_P(NewSr, TakesEffectBeforeTheNextInstruction)
{
    const NewSrCase& c = GetParam();
    ASSERT_EQ(cpu_raise_interrupt(5, -1), 0);
    g_cpu_context.pc = slot(c.program_slot);
    EXPECT_EQ(cpu_execute(c.budget), cpu_exit_budget_used);
    EXPECT_EQ(long_at(ssp - 4), c.stacked_pc);
    // The remaining budget may have run part of the handler, so the low four bits of the PC are
    // masked off; this relies on handlers starting at multiples of 16.
    EXPECT_EQ(g_cpu_context.pc & ~15u, handler(c.vector)) << "in the handler";
}
KORVO_CASES(NewSr, k_new_sr_cases);

} // namespace
