// BTST, BCHG, BCLR, BSET and MOVEP.
#include "instruction_table.h"

namespace {

// Runs the bit instructions and MOVEP on the test machine and compares what they leave behind with
// rows of expected values. The rows of results and of faults pass through instruction_runs, which
// checks registers, flags, a long of memory, time and pairing credit; the device rows check the
// bus accesses instead. A field left out of a row takes its default from State, before and after
// alike, so a row names just what differs from that. The last test stands apart because it needs
// two instructions in a row.
const InstructionCase k_bit_operations[] = {
    {"BCHG Dn,Dm counts the bit number modulo 32; N, V, C and X stay", {0x0340}, // bchg d1,d0
     {.d1 = 0xFFFFFF21, .sr = S | X | N | V | C}, {.d0 = 2, .d1 = 0xFFFFFF21, .sr = S | X | N | Z | V | C},
     8, 8, false},
    {"BSET Dn,(An) counts it modulo 8", {0x03D0}, {.d1 = 9}, {.d1 = 9, .mem = 0x02000000, .sr = S | Z}, 12,
     12, false},
    {"BTST #63 tests the sign bit and ignores the word's high byte", {0x0800, 0xFF3F}, // btst #63,d0
     {.d0 = 0x80000000, .sr = S | Z}, {.d0 = 0x80000000}, 12, 10, true},
    {"BTST #15,(An) tests bit 7 of the byte", {0x0810, 0x000F}, {.mem = 0x80000000, .sr = S | Z},
     {.mem = 0x80000000}, 12, 12, false},
    {"BCLR Dn,Dm takes 8 for a high bit too", {0x0380}, {.d0 = 0xFFFFFFFF, .d1 = 20},
     {.d0 = 0xFFEFFFFF, .d1 = 20}, 8, 8, false},
    {"BCLR #n,Dm takes 12", {0x0880, 0x0014}, {.d0 = 0xFFFFFFFF}, {.d0 = 0xFFEFFFFF}, 12, 12, false},
    {"BSET #n,Dm takes 12 for a low bit too", {0x08C0, 0x0001}, {}, {.d0 = 2, .sr = S | Z}, 12, 12, false},
    {"BTST Dn,Dm takes 6 and keeps the credit", {0x0300}, {.d0 = 1}, {.d0 = 1}, 8, 6, true},
    {"BSET #0,-(An) takes 18 and keeps the credit", {0x08E0, 0x0000}, {.a0 = k_data + 1},
     {.mem = 0x01000000, .sr = S | Z}, 20, 18, true},
    {"BSET #0,(An) takes 16 and clears it", {0x08D0, 0x0000}, {}, {.mem = 0x01000000, .sr = S | Z}, 16, 16,
     false},
    {"BTST Dn,(A7)+ steps A7 by 2", {0x031F}, {.a7 = k_data}, {.a7 = k_data + 2, .sr = S | Z}, 8, 8, false},
    {"BSET #1,-(A7) steps A7 by 2", {0x08E7, 0x0001}, {.a7 = k_data + 2},
     {.a7 = k_data, .mem = 0x02000000, .sr = S | Z}, 20, 18, true},
    {"BTST Dn,#imm tests the immediate byte", {0x033C, 0x0008}, {.d1 = 3, .sr = S | Z}, {.d1 = 3}, 8, 8,
     false},
    {"BTST #n,#imm ($083C) runs as a three-word instruction", {0x083C, 0x0003, 0x0008}, {.sr = S | Z}, {},
     12, 12, false},
    {"MOVEP.L writes every second byte from an odd address, most significant first", {0x01C8, 0x0001},
     {.d0 = 0x11223344, .mem = 0xFFFFFFFF}, {.d0 = 0x11223344, .mem = 0xFF11FF22}, 24, 24, false},
    {"MOVEP.W reads two bytes into the low word and changes no flag", {0x0308, 0x0000}, // movep.w (0,a0),d1
     {.d1 = 0xAAAAAAAA, .mem = 0x12345678, .sr = S | Z}, {.d1 = 0xAAAA1256, .mem = 0x12345678, .sr = S | Z},
     16, 16, false},
};

class BitOperations : public StepTest {};
// Z tells the state of the bit before the change. In the first row $21 is 33, modulo 32 that is
// bit 1; D0 was 0, so it becomes 2 and Z is set. In memory 9 modulo 8 is also bit 1, but of the
// byte at k_data, the top byte of the long, hence $02000000.
TEST_P(BitOperations, GiveTheirResultsFlagsTimesAndCredit) { run_step(); }
KORVO_CASES(BitOperations, instruction_runs(k_bit_operations));

// The -1 for last_cycles matches what instruction_runs stores beforehand, so it means unchanged.
// MOVEP.L from $3FFFFD writes $11 there and $22 at $3FFFFF, then faults at $400001; the long at
// $3FFFFC therefore reads $00110022. A7 drops by the 14-byte frame.
const InstructionCase k_bit_faults[] = {
    {"BSET #0,(A0)+ on ROM keeps the Z of the byte read, and A0", {0x08D8, 0x0000}, // bset #0,(a0)+
     {.a0 = 0xFC0000, .sr = S | Z}, {.a0 = 0xFC0000, .a7 = ssp - 14}, 56, -1, true, handler(2)},
    {"MOVEP.L keeps the bytes written before the one that faults", {0x01C8, 0x0000}, // movep.l d0,(0,a0)
     {.d0 = 0x11223344, .a0 = 0x3FFFFD, .mem_at = 0x3FFFFC},
     {.d0 = 0x11223344, .a0 = 0x3FFFFD, .a7 = ssp - 14, .mem = 0x00110022, .mem_at = 0x3FFFFC}, 56, -1,
     true, handler(2)},
};

class BitOperationFaults : public StepTest {};
TEST_P(BitOperationFaults, KeepWhatWentBeforeTheWriteThatFaults) { run_step(); }
KORVO_CASES(BitOperationFaults, instruction_runs(k_bit_faults));

// BCHG #0 inverts bit 0, so the $43 written back means that the device answered the read with $42.
const DeviceCase k_bit_accesses[] = {
    {"BCHG #0,(An) reads the byte and writes it back changed", {0x0850, 0x0000},
     0, {{'r', 1, k_device, 0, 0}, {'w', 1, k_device, 0x43, 0}}},
    {"MOVEP.L writes a byte at every second address", {0x01C8, 0x0001}, 0x11223344, // movep.l d0,(1,a0)
     {{'w', 1, k_device + 1, 0x11, 0}, {'w', 1, k_device + 3, 0x22, 0}, {'w', 1, k_device + 5, 0x33, 0},
      {'w', 1, k_device + 7, 0x44, 0}}},
    {"MOVEP.W reads a byte at every second address", {0x0308, 0x0000}, 0, // movep.w (0,a0),d1
     {{'r', 1, k_device, 0, 0}, {'r', 1, k_device + 2, 0, 0}}},
};

class BitOperationAccesses : public DeviceTest {};
TEST_P(BitOperationAccesses, ReachADeviceAsBytesAsTheInstructionBegins) { run_device_case(); }
KORVO_CASES(BitOperationAccesses, k_bit_accesses);

// A one-word BSET that changes the opcode after it: the 68000 has already
// fetched that word, so the old instruction runs.
using BitOperationLatch = MachineTest;

TEST_F(BitOperationLatch, AChangedNextOpcodeRunsAsItWasFetched)
{
    load(code, {0x05D0, 0x4601, fixture::k_nop}); // bset d2,(a0); not.b d1
    // Bit 1 set in the low byte of $4601 gives $03, which turns NOT.B D1 into NOT.B D3.
    g_cpu_context.d[2] = 1;
    // The odd address picks the low byte of the next opcode word, the one that holds the register
    // number.
    g_cpu_context.a[0] = code + 3;
    step(2);
    // Without this check the test would also pass if BSET had written nothing.
    EXPECT_EQ(word_at(code + 2), 0x4603) << "memory now holds NOT.B D3";
    EXPECT_EQ(g_cpu_context.d[1], 0xFFu) << "NOT.B D1 ran";
    // D3 would be $FF if the second opcode had been read again from memory after the write.
    EXPECT_EQ(g_cpu_context.d[3], 0u);
}

} // namespace
