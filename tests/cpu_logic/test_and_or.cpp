// AND and OR in both directions: results, flags, the split charge and when
// a device sees their accesses, and faults at each access.
#include "logic_fixture.h"
#include "tests/cpu/recording_device.h"

namespace {

using namespace logic_test;

// Checks AND and OR between registers and memory, then the moment a device sees the accesses of
// these and two neighbouring instructions. Case rows go through logic_runs, which repeats each
// with and without a standing credit, and run_step compares the outcome. Register numbers 0 to 7
// are D0 to D7 and 8 to 15 are A0 to A7; the flag bytes add X 16, N 8, Z 4, V 2 and C 1. The
// device test bypasses that path and steps the machine itself.
const Case k_and_or[] = {
    {"OR.W D1,D2 changes only the low word of D2", {0x8441}, {{1, 0x0000F0F0}, {2, 0x12340F0F}}, 0x00, {},
     {{2, 0x1234FFFF}}, 0x08, {}, 4, 4, Credit::left},
    {"OR.L #$80000000,D3 sets N, clears V and C, keeps X", {0x86BC, 0x8000, 0x0000}, {{3, 1}}, 0x13, {},
     {{3, 0x80000001}}, 0x18, {}, 16, 16, Credit::left},
    {"OR.B (A7)+,D0 steps A7 by 2", {0x801F}, {{15, 0x3000}}, 0x00, {{0x3000, 0x8100}},
     {{0, 0x81}, {15, 0x3002}}, 0x08, {}, 8, 8, Credit::left},
    {"OR.B D0,(A7)+ steps A7 by 2 and keeps no time", {0x811F}, {{0, 0x01}, {15, 0x3000}}, 0x00,
     {{0x3000, 0x8000}}, {{15, 0x3002}}, 0x08, {{0x3000, 0x8100}}, 12, unwritten, Credit::left},
    {"OR.B -(A7),D0 reads two below A7", {0x8027}, {{15, 0x3002}}, 0x00, {{0x3000, 0x4200}},
     {{0, 0x42}, {15, 0x3000}}, 0x00, {}, 12, 10, Credit::left},
    {"OR.L -(A0),D1 costs 20, four more than its 16 rounded up", {0x82A0}, {{1, 0x10}, {8, 0x3004}}, 0x00,
     {{0x3000, 0x0000}, {0x3002, 0x0001}}, {{1, 0x11}, {8, 0x3000}}, 0x00, {}, 20, 16, Credit::left},
    {"OR.L D1,-(A0) costs 24", {0x83A0}, {{1, 0x0F000000}, {8, 0x3004}}, 0x00,
     {{0x3000, 0x00F0}, {0x3002, 0x0000}}, {{8, 0x3000}}, 0x00, {{0x3000, 0x0FF0}, {0x3002, 0x0000}}, 24,
     unwritten, Credit::left},
    {"AND.L -(A0),D1 costs 20", {0xC2A0}, {{1, 0x12345678}, {8, 0x3004}}, 0x1F,
     {{0x3000, 0xFFFF}, {0x3002, 0x00FF}}, {{1, 0x12340078}}, 0x10, {}, 20, 16, Credit::left},
    {"AND.W D1,(A0) costs 12", {0xC350}, {{1, 0xFF00}, {8, 0x3000}}, 0x00, {{0x3000, 0x1234}}, {}, 0x00,
     {{0x3000, 0x1200}}, 12, unwritten, Credit::left},
    {"AND.B #0,D0 sets Z", {0xC03C, 0x0000}, {{0, 0xFF}}, 0x0B, {}, {{0, 0}}, 0x04, {}, 8, 8, Credit::left},
    {"OR.W (A0),D1 at an odd address: address error after the 4 charged before the read", {0x8250},
     {{1, 0x5555}, {8, 0x3001}}, 0x0A, {}, {{1, 0x5555}, {8, 0x3001}}, 0x0A, {}, 60, unwritten,
     Credit::left, 3, code + 2},
    {"OR.W D1,(A0)+ writing to ROM: bus error with the flags set and A0 not stepped", {0x8358},
     {{8, 0xFC0000}}, 0x00, {}, {{8, 0xFC0000}}, 0x08, {}, 64, unwritten, Credit::left, 2, code + 2},
};

class AndOr : public StepTest {};
// The fault rows expose the split charge: 56 for the exception comes on top of what was charged
// before the access. The odd read costs 4 + 56 = 60 and the ROM write 8 + 56 = 64. On the failed
// write the flags are already set, but A0 is not yet stepped.
TEST_P(AndOr, GiveTheirResultsFlagsAndSplitCharges) { run_step(); }
KORVO_CASES(AndOr, logic_runs(k_and_or));

constexpr std::uint32_t io = 0xFF8800;

struct Row : Behaviour {
    std::uint16_t opcode;
    std::vector<DeviceAccess> accesses; // times from the instruction's start
};

// The device's first word is $A500. OR writes it back unchanged because the test puts nothing in
// D1, and LSL shifts it to $4A00, losing the top bit.
const Row k_accesses[] = {
    {"OR.W (A0),D1 reads after 4", 0x8250, {{'r', 2, io, 0, 4}}},
    {"OR.W D1,(A0) reads and writes after 8", 0x8350, {{'r', 2, io, 0, 8}, {'w', 2, io, 0xA500, 8}}},
    {"AND.L (A0),D1 reads its two words after 8 and 12", 0xC290, {{'r', 2, io, 0, 8}, {'r', 2, io + 2, 0, 12}}},
    {"LSL.W (A0) reads and writes at its start", 0xE3D0, {{'r', 2, io, 0, 0}, {'w', 2, io, 0x4A00, 0}}},
    {"MULU.W (A0),D0 reads at its start", 0xC0D0, {{'r', 2, io, 0, 0}}},
};

using DeviceAccesses = MachineCases<Row>;

TEST_P(DeviceAccesses, ComeAfterTheFirstPartOfTheCharge)
{
    const Row& r = GetParam();
    attach_device();
    load(code, {r.opcode});
    g_cpu_context.a[0] = io;
    // Access times are measured from this reading, so it must be taken after the setup and just
    // before the step.
    g_device.start = g_cpu_context.odometer;
    step();
    EXPECT_EQ(g_device.accesses, r.accesses);
}
KORVO_CASES(DeviceAccesses, k_accesses);

} // namespace
