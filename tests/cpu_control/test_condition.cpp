// The sixteen condition tests, and Scc and DBcc.
#include <string>

#include "tests/cpu/recording_device.h"
#include "tests/cpu/step_cases.h"

namespace {

using Conditions = MachineTest;

// Where each condition holds: bit i of its mask for the flags i = NZVC as
// they lie in the CCR (N bit 3, Z bit 2, V bit 1, C bit 0).
constexpr std::uint16_t k_holds[16] = {
    0xFFFF, 0x0000, // T, F
    0x0505, 0xFAFA, // HI, LS
    0x5555, 0xAAAA, // CC, CS
    0x0F0F, 0xF0F0, // NE, EQ
    0x3333, 0xCCCC, // VC, VS
    0x00FF, 0xFF00, // PL, MI
    0xCC33, 0x33CC, // GE, LT
    0x0C03, 0xF3FC, // GT, LE
};

// The low four CCR bits index a 16-bit row, so a set bit means the condition holds for that flag
// pattern. HI is 0x0505, bits 0, 2, 8 and 10, which are the four patterns with both Z and C clear.
// LS is its complement, 0xFAFA, and each odd row is the complement of the even row before it.
TEST_F(Conditions, EachHoldsForExactlyItsFlagCombinations)
{
    // Every run writes a new program at the same address, so the PC, SR, both data registers and
    // the prefetch address are set again each time. Nothing that one instruction leaves behind can
    // then decide the result of the next.
    const auto run = [](std::initializer_list<std::uint16_t> program, unsigned ccr) {
        load(code, program);
        g_cpu_context.pc = code;
        g_cpu_context.sr = static_cast<std::uint16_t>(0x2700 | ccr);
        g_cpu_context.d[0] = 0x12345678;
        g_cpu_context.d[1] = 0x00010005;
        g_cpu_core.prefetch_addr = nullptr;
        step();
        // 0x2700 is supervisor mode with the interrupt mask at 7. Comparing the whole SR shows
        // that the X bit and the system byte stay as they were too.
        EXPECT_EQ(g_cpu_context.sr, 0x2700 | ccr) << "no condition code changes";
    };
    // The condition number is the second hex digit of the opcode in all three groups, so one
    // shifted value c serves Scc, DBcc and Bcc.
    for (unsigned cond = 0; cond < 16; ++cond) {
        const auto c = static_cast<std::uint16_t>(cond << 8);
        for (unsigned ccr = 0; ccr < 32; ++ccr) { // X (bit 4) plays no part
            // For HI with Z set, 0x0505 >> 4 is 0x50, whose bit 0 is clear, so the condition
            // fails. CCR 20 adds X to the same pattern and gives the same answer, as 20 & 15 is 4.
            const bool holds = (k_holds[cond] >> (ccr & 15)) & 1;
            const std::string what = "condition " + std::to_string(cond) + ", CCR " + std::to_string(ccr);
            // Condition 7 gives 0x57C0, SEQ D0.
            run({static_cast<std::uint16_t>(0x50C0 | c)}, ccr); // Scc D0
            // Only the low byte may change: 0x12345678 ends in FF or 00 and keeps 0x123456 above
            // it.
            EXPECT_EQ(g_cpu_context.d[0], holds ? 0x123456FFu : 0x12345600u) << what << ": Scc";
            // DBcc leaves the loop without counting when its condition holds. Otherwise the low
            // word goes from 5 to 4 and the branch is taken. The 1 in the high word would show a
            // count done on all 32 bits only after a borrow, so here it just has to stay.
            run({static_cast<std::uint16_t>(0x50C9 | c), 0x0010}, ccr); // DBcc D1
            // The displacement counts from the word after the opcode: code + 2 + 0x10 is code +
            // 0x12. Without the branch the PC passes both words, to code + 4.
            EXPECT_EQ(g_cpu_context.pc, holds ? code + 4 : code + 0x12) << what << ": DBcc";
            EXPECT_EQ(g_cpu_context.d[1], holds ? 0x00010005u : 0x00010004u) << what << ": DBcc";
            if (cond < 2)
                continue; // BRA and BSR in line 6
            // The displacement lies in the opcode's low byte, so the instruction is one word long
            // and falls through to code + 2.
            run({static_cast<std::uint16_t>(0x6010 | c)}, ccr);
            EXPECT_EQ(g_cpu_context.pc, holds ? code + 0x12 : code + 2) << what << ": Bcc.S";
            // A low byte of 0 selects the word displacement that follows: code + 2 + 0x20 is code
            // + 0x22, and falling through skips two words.
            run({static_cast<std::uint16_t>(0x6000 | c), 0x0020}, ccr);
            EXPECT_EQ(g_cpu_context.pc, holds ? code + 0x22 : code + 4) << what << ": Bcc.W";
        }
    }
}

// Registers 0-7 are D0-D7 and 8-15 are A0-A7, while memory is given in words, so a byte of FF at
// the even address 0x3000 reads as 0xFF00 and at 0x3001 it turns 0xAB00 into 0xABFF. The charge in
// cycles is a multiple of 4 and may exceed last_cycles: DBF running out stores 14 and charges 16.
// The stored value need not follow from the charge, as SHI D0 charges 8 and stores 4. An odd
// displacement of 3 leads to code + 5 after D1 has already gone from 5 to 4.
const std::vector<StepCase> k_scc_dbcc_forms = {
    {.behaviour = "SHI D0 with C and Z clear sets the low byte, costs 8 and stores 4", .program = {0x52C0},
     .regs = {{0, 0x12345600}}, .pc = code + 2, .cycles = 8, .last_cycles = 4,
     .expect_regs = {{0, 0x123456FF}}},
    {.behaviour = "SHI D0 with Z set clears the low byte", .program = {0x52C0}, .regs = {{0, 0x123456AB}},
     .sr = 0x2704, .pc = code + 2, .cycles = 4, .last_cycles = 4, .expect_regs = {{0, 0x12345600}}},
    {.behaviour = "ST D3 stores 6 and leaves the credit", .program = {0x50C3}, .pc = code + 2, .cycles = 8,
     .last_cycles = 6, .credit = Credit::left, .expect_regs = {{3, 0xFF}}},
    {.behaviour = "SF D3 clears the credit", .program = {0x51C3}, .regs = {{3, 0xFFFFFFFF}}, .pc = code + 2,
     .cycles = 4, .last_cycles = 4, .expect_regs = {{3, 0xFFFFFF00}}},
    {.behaviour = "SNE -(A7) moves A7 down by 2 and sets the byte there", .program = {0x56E7},
     .regs = {{15, 0x3002}}, .pc = code + 2, .cycles = 16, .last_cycles = 14, .credit = Credit::left,
     .expect_regs = {{15, 0x3000}}, .expect_memory = {{0x3000, 0xFF00}}},
    {.behaviour = "SNE (A0)+ advances A0 by 1", .program = {0x56D8}, .regs = {{8, 0x3000}}, .pc = code + 2,
     .cycles = 12, .last_cycles = 12, .expect_regs = {{8, 0x3001}}, .expect_memory = {{0x3000, 0xFF00}}},
    {.behaviour = "SEQ (A0) false writes a zero byte", .program = {0x57D0}, .regs = {{8, 0x3001}},
     .memory = {{0x3000, 0x1234}}, .pc = code + 2, .cycles = 12, .last_cycles = 12,
     .expect_memory = {{0x3000, 0x1200}}},
    {.behaviour = "SEQ (d16,A0)", .program = {0x57E8, 0x0010}, .regs = {{8, 0x3000}}, .sr = 0x2704,
     .pc = code + 4, .cycles = 16, .last_cycles = 16, .expect_memory = {{0x3010, 0xFF00}}},
    {.behaviour = "SEQ (d8,A0,D1.W) leaves the credit", .program = {0x57F0, 0x1002},
     .regs = {{8, 0x3000}, {1, 0}}, .sr = 0x2704, .pc = code + 4, .cycles = 20, .last_cycles = 18,
     .credit = Credit::left, .expect_memory = {{0x3002, 0xFF00}}},
    {.behaviour = "ST (xxx).W", .program = {0x50F8, 0x3000}, .pc = code + 4, .cycles = 16, .last_cycles = 16,
     .expect_memory = {{0x3000, 0xFF00}}},
    {.behaviour = "ST (xxx).L at an odd address", .program = {0x50F9, 0x0000, 0x3001},
     .memory = {{0x3000, 0xAB00}}, .pc = code + 6, .cycles = 20, .last_cycles = 20,
     .expect_memory = {{0x3000, 0xABFF}}},
    {.behaviour = "ST (A0)+ into the ROM raises the bus error and A0 keeps its value", .program = {0x50D8},
     .regs = {{8, 0xFC0000}}, .pc = handler(2), .cycles = 56, .last_cycles = 0, .credit = Credit::left,
     .expect_regs = {{8, 0xFC0000}}},
    {.behaviour = "DBF D1 with a low word of 0 runs out: $FFFF, the high word kept, no branch",
     .program = {0x51C9, 0x0010}, .regs = {{1, 0x12340000}}, .pc = code + 4, .cycles = 16,
     .last_cycles = 14, .credit = Credit::left, .expect_regs = {{1, 0x1234FFFF}}},
    {.behaviour = "DBF D1 with a low word of 1 leaves 0 and branches", .program = {0x51C9, 0x0010},
     .regs = {{1, 0x12340001}}, .pc = code + 0x12, .cycles = 12, .last_cycles = 10,
     .credit = Credit::taken_back, .expect_regs = {{1, 0x12340000}}},
    {.behaviour = "DBEQ D1 with Z set neither counts nor branches", .program = {0x57C9, 0x0010},
     .regs = {{1, 0}}, .sr = 0x2704, .pc = code + 4, .cycles = 12, .last_cycles = 12,
     .expect_regs = {{1, 0}}},
    {.behaviour = "DBF with displacement -2 loops onto itself", .program = {0x51C9, 0xFFFE},
     .regs = {{1, 5}}, .pc = code, .cycles = 12, .last_cycles = 10, .credit = Credit::taken_back,
     .expect_regs = {{1, 4}}},
    {.behaviour = "DBF with displacement 2 reaches the next instruction by the branch",
     .program = {0x51C9, 0x0002}, .regs = {{1, 5}}, .pc = code + 4, .cycles = 12, .last_cycles = 10,
     .credit = Credit::taken_back},
    {.behaviour = "DBF with displacement 2 reaches it by running out too", .program = {0x51C9, 0x0002},
     .regs = {{1, 0}}, .pc = code + 4, .cycles = 16, .last_cycles = 14, .credit = Credit::left},
    {.behaviour = "DBF with displacement 0 branches to its own displacement word", .program = {0x51C9, 0},
     .regs = {{1, 5}}, .pc = code + 2, .cycles = 12, .last_cycles = 10, .credit = Credit::taken_back},
    address_error_case("DBF by an odd displacement counts, then raises the address error",
                       {0x51C9, 0x0003}, {{1, 5}}, {}, 0x2700, ssp, code + 5, code + 5, {{1, 4}}),
};

class SccAndDbccForms : public StepTest {};
TEST_P(SccAndDbccForms, ChargeStoreTheirTimeAndTreatTheCreditByForm) { run_step(); }
KORVO_CASES(SccAndDbccForms, step_runs(k_scc_dbcc_forms));

// ST always writes FF, so the value read has no influence on the result. The read still matters,
// because an I/O register can react to it and because its wait cycles delay the write.
TEST_F(Conditions, SccReadsAnIoRegisterBeforeWritingIt)
{
    attach_device();
    g_device.read_wait = 4;
    // The absolute word address is sign-extended: 0x8800 becomes 0xFFFF8800, which is 0xFF8800 on
    // the 24-bit bus.
    load(code, {0x50F8, 0x8800}); // ST $FFFF8800.W
    // A start other than 0 shows that the recorded times are absolute odometer values and not
    // offsets into the instruction.
    g_cpu_context.odometer = 100;
    EXPECT_EQ(step(), 20) << "16, and the read's wait";
    // An access lists its direction, size in bytes, address, value and time. The read comes at 100
    // and its 4 wait cycles put the write at 104.
    const std::vector<DeviceAccess> expected = {{'r', 1, 0xFF8800, 0, 100}, {'w', 1, 0xFF8800, 0xFF, 104}};
    EXPECT_EQ(g_device.accesses, expected) << "both at the instruction's start, the write later by the wait";
}

} // namespace
