// When MOVE, MOVEA and MOVEQ make their accesses, what they charge, the
// exact time they store and what they do with the pairing credit.
#include "tests/cpu/machine_fixture.h"
#include "tests/cpu/recording_device.h"

namespace {

using fixture::k_exg; // EXG D6,D7: 8 cycles, leaves 4 cycles of credit

// Runs `before` (one instruction a word) and then the instruction `move`;
// returns the cycles that `move` cost.
std::int32_t run(const std::vector<std::uint16_t>& before, const std::vector<std::uint16_t>& move)
{
    load(code, before);
    // Two bytes for each earlier instruction, which is why those must be one word long. With EXG
    // and MOVEA.L before it, the move lies at code + 4; an earlier instruction with an extension
    // word would make the step count below wrong.
    load(code + 2 * static_cast<std::uint32_t>(before.size()), move);
    step(static_cast<int>(before.size()));
    // Taken after the earlier instructions have run, so the device's times count from the start of
    // the move itself and not from that of EXG.
    g_device.start = g_cpu_context.odometer;
    return step();
}

struct AccessCase : Behaviour {
    std::vector<std::uint16_t> before;
    std::vector<std::uint16_t> move;
    // Extra cycles the device adds to a read. With 4, the write of MOVE.W (d16,A0),(d16,A1) slips
    // from +16 to +20 and the cost rises from 20 to 24, while the exact time remains 20.
    std::int32_t read_wait;
    // In order of occurrence: direction, size in bytes, address, value, and cycles since the start
    // of the move. A long shows up as two entries of size 2. Reads are listed with value 0; what
    // the device answered appears in the write that follows, where a word read at $FF8802 comes
    // out as $A502 and one at $FF87FE as $A5FE.
    std::vector<DeviceAccess> accesses;
    // The first is what the instruction costs, with rounding, credit and waits; the second is the
    // exact time it stores, which none of these change. MOVE.B (A0),(d8,A1,D1.W) costs 20 and
    // stores 18.
    std::int32_t cycles, last_cycles;
};

// A0 points at $FF8800 and A1 at $FF8A00 in the I/O area; D1 = 4.
const AccessCase k_accesses[] = {
    {"MOVE.B D0,(xxx).L writes at +12", {}, {0x13C0, 0x00FF, 0x8801}, 0,
     {{'w', 1, 0xFF8801, 0x5A, 12}}, 16, 16},
    {"MOVE.B (d16,A0),(d16,A1) reads at +8 and writes at +16", {}, {0x1368, 0x0001, 0x0002}, 0,
     {{'r', 1, 0xFF8801, 0, 8}, {'w', 1, 0xFF8A02, 0x01, 16}}, 20, 20},
    {"MOVE.B (A0),(d8,A1,D1.W) reads at +4 and writes at +16", {}, {0x1390, 0x1000}, 0,
     {{'r', 1, 0xFF8800, 0, 4}, {'w', 1, 0xFF8A04, 0x00, 16}}, 20, 18},
    {"MOVE.W D0,($8240).W writes at $FF8240 at +8", {}, {0x31C0, 0x8240}, 0,
     {{'w', 2, 0xFF8240, 0x5A5A, 8}}, 12, 12},
    {"MOVE.W (d16,A0),(d16,A1) reads at +8 and writes at +16", {}, {0x3368, 0x0002, 0x0004}, 0,
     {{'r', 2, 0xFF8802, 0, 8}, {'w', 2, 0xFF8A04, 0xA502, 16}}, 20, 20},
    {"MOVE.W -(A0),(d8,A1,D1.W) reads at +8, writes at +20 and costs 4 more than its exact 20", {},
     {0x33A0, 0x1000}, 0, {{'r', 2, 0xFF87FE, 0, 8}, {'w', 2, 0xFF8A04, 0xA5FE, 20}}, 24, 20},
    {"after EXG the credit it takes back brings both accesses 4 cycles earlier", {k_exg},
     {0x33A0, 0x1000}, 0, {{'r', 2, 0xFF87FE, 0, 4}, {'w', 2, 0xFF8A04, 0xA5FE, 16}}, 20, 20},
    {"a device's wait on the read delays the write and adds to the cost, not to the exact time", {},
     {0x3368, 0x0002, 0x0004}, 4, {{'r', 2, 0xFF8802, 0, 8}, {'w', 2, 0xFF8A04, 0xA502, 20}}, 24, 20},
    {"MOVEA.W (d16,A0),A1 reads at the instruction's start", {}, {0x3268, 0x0002}, 0,
     {{'r', 2, 0xFF8802, 0, 0}}, 12, 12},
    {"MOVE.L D0,(A1) reaches the device as two words, the high word first and the low 4 cycles later", {},
     {0x2280}, 0, {{'w', 2, 0xFF8A00, 0x5A5A, 4}, {'w', 2, 0xFF8A02, 0x5A5A, 8}}, 12, 12},
    {"MOVE.L D0,(xxx).L writes at +12 and +16", {}, {0x23C0, 0x00FF, 0x8800}, 0,
     {{'w', 2, 0xFF8800, 0x5A5A, 12}, {'w', 2, 0xFF8802, 0x5A5A, 16}}, 20, 20},
    {"MOVE.L (d16,A0),(d16,A1) reads at +8 and +12, writes at +20 and +24", {}, {0x2368, 0x0004, 0x0008}, 0,
     {{'r', 2, 0xFF8804, 0, 8}, {'r', 2, 0xFF8806, 0, 12}, {'w', 2, 0xFF8A08, 0xA504, 20},
      {'w', 2, 0xFF8A0A, 0xA506, 24}},
     28, 28},
    {"MOVE.L (A0),(d8,A1,D1.W) reads at +4 and +8, writes at +20 and +24", {}, {0x2390, 0x1000}, 0,
     {{'r', 2, 0xFF8800, 0, 4}, {'r', 2, 0xFF8802, 0, 8}, {'w', 2, 0xFF8A04, 0xA500, 20},
      {'w', 2, 0xFF8A06, 0xA502, 24}},
     28, 26},
    {"MOVE.L -(A0),(d8,A1,D1.W) reads at +8 and +12, writes at +24 and +28 and costs 4 more than its exact 28",
     {}, {0x23A0, 0x1000}, 0,
     {{'r', 2, 0xFF87FC, 0, 8}, {'r', 2, 0xFF87FE, 0, 12}, {'w', 2, 0xFF8A04, 0xA5FC, 24},
      {'w', 2, 0xFF8A06, 0xA5FE, 28}},
     32, 28},
    {"MOVE.L (A0),D0 reads at +4 and +8", {}, {0x2010}, 0,
     {{'r', 2, 0xFF8800, 0, 4}, {'r', 2, 0xFF8802, 0, 8}}, 12, 12},
    {"MOVE.L #imm,(A1) writes at +12 and +16", {}, {0x22BC, 0xAAAA, 0xBBBB}, 0,
     {{'w', 2, 0xFF8A00, 0xAAAA, 12}, {'w', 2, 0xFF8A02, 0xBBBB, 16}}, 20, 20},
    {"MOVEA.L (A0),A1 reads at the instruction's start", {}, {0x2250}, 0,
     {{'r', 2, 0xFF8800, 0, 0}, {'r', 2, 0xFF8802, 0, 4}}, 12, 12},
};

using MoveAccesses = MachineCases<AccessCase>;

TEST_P(MoveAccesses, ReachADeviceAtTheCycleThe68000MakesThem)
{
    const AccessCase& c = GetParam();
    attach_device();
    g_device.read_wait = c.read_wait;
    // A start other than 0, so that an access time counted from 0 instead of from the start of the
    // move would not match the table.
    g_cpu_context.odometer = 1000;
    // The same byte four times, so a byte write shows $5A and either half of a long shows $5A5A.
    // The order of the halves is told by their addresses.
    reg(0) = 0x5A5A5A5A;
    // The index for (d8,A1,D1.W): with a displacement of 0 the operand lies at $FF8A00 + 4 =
    // $FF8A04.
    reg(1) = 4;
    reg(8) = 0xFF8800;
    reg(9) = 0xFF8A00;
    EXPECT_EQ(run(c.before, c.move), c.cycles);
    EXPECT_EQ(g_device.accesses, c.accesses);
    EXPECT_EQ(g_cpu_core.last_cycles, c.last_cycles);
    // Must be 0 once the instruction is over, although each row has just reached the device.
    EXPECT_EQ(g_cpu_core.io_touched, 0u);
}
KORVO_CASES(MoveAccesses, k_accesses);

struct TimingCase : Behaviour {
    std::vector<std::uint16_t> before;
    std::vector<std::uint16_t> move;
    // The cost can't be had by rounding the exact time up. One -(An) or indexed operand adds 2, as
    // in 10 to 12 or 18 to 20; two of them add 4, so MOVE.B -(A0),(d8,A1,D0.W) costs 24 although
    // its exact 20 is already a multiple of 4.
    std::int32_t cycles, last_cycles;
    // A 0 after EXG can mean that the credit was taken or that it was thrown away, and the cost
    // tells which: MOVE.W -(A0),D0 drops from 12 to 8, while MOVE.B (A0),D0 still costs its full
    // 8. A 4 means it was passed on, so after MOVEA.L -(A0),A1 the next MOVE.L -(A2),D0 pays 16 -
    // 4 = 12.
    std::uint32_t credit_after;
};

// A0, A1 and A2 point at $3000 in RAM; D0-D2 are 0.
const TimingCase k_timings[] = {
    {"MOVE.B A3,D0 costs 4", {}, {0x100B}, 4, 4, 0},
    {"MOVE.L A3,D0 costs 4", {}, {0x200B}, 4, 4, 0},
    {"MOVE.W -(A0),D0 costs 12 for its exact 10", {}, {0x3020}, 12, 10, 0},
    {"EXG then MOVE.W -(A0),D0 costs 8 + 8", {k_exg}, {0x3020}, 8, 10, 0},
    {"after EXG MOVE.B -(A0),D0 costs 8", {k_exg}, {0x1020}, 8, 10, 0},
    {"after EXG MOVE.L -(A0),D0 costs 12 for its exact 14", {k_exg}, {0x2020}, 12, 14, 0},
    {"after EXG MOVE.B (A0),D0 costs 8: the credit is discarded, not used", {k_exg}, {0x1010}, 8, 8, 0},
    {"MOVE.W (A0),(d8,A1,D0.W) costs its exact 18 rounded up", {}, {0x3390, 0x0000}, 20, 18, 0},
    {"MOVE.W (d8,A0,D0.W),-(A1) costs its exact 18 rounded up", {}, {0x3330, 0x0000}, 20, 18, 0},
    {"MOVE.B -(A0),(d8,A1,D0.W) costs 24 for its exact 20", {}, {0x13A0, 0x0000}, 24, 20, 0},
    {"after EXG MOVE.B -(A0),(d8,A1,D0.W) costs 20", {k_exg}, {0x13A0, 0x0000}, 20, 20, 0},
    {"MOVE.W (d8,A0,D1.W),(d8,A1,D2.W) costs 28 for its exact 24", {}, {0x33B0, 0x1000, 0x2000}, 28, 24, 0},
    {"MOVE.W (d8,PC,D1.W),(d8,A1,D2.W) costs 28 for its exact 24", {}, {0x33BB, 0x1000, 0x2000}, 28, 24, 0},
    {"MOVE.L -(A0),(d8,A1,D0.W) costs 32 for its exact 28", {}, {0x23A0, 0x0000}, 32, 28, 0},
    {"MOVE.L (d8,A0,D1.W),(d8,A1,D2.W) costs 36 for its exact 32", {}, {0x23B0, 0x1000, 0x2000}, 36, 32, 0},
    {"after EXG MOVE.L (d8,A0,D1.W),(d8,A1,D2.W) costs 32", {k_exg}, {0x23B0, 0x1000, 0x2000}, 32, 32, 0},
    {"MOVE.W (xxx).L,(xxx).L costs 28", {}, {0x33F9, 0x0000, 0x3000, 0x0000, 0x3002}, 28, 28, 0},
    {"MOVE.L (xxx).L,(xxx).L costs 36", {}, {0x23F9, 0x0000, 0x3000, 0x0000, 0x3004}, 36, 36, 0},
    {"MOVE.L #imm,D0 costs 12", {}, {0x203C, 0x1234, 0x5678}, 12, 12, 0},
    {"MOVE.B #imm,(d16,A1) costs 16", {}, {0x137C, 0x0012, 0x0004}, 16, 16, 0},
    {"MOVEA.W -(A0),A1 costs 12 for its exact 10", {}, {0x3260}, 12, 10, 0},
    {"after EXG MOVEA.W (A0),A1 costs 8 and clears the credit", {k_exg}, {0x3250}, 8, 8, 0},
    {"after EXG MOVEA.W (d8,A0,D0.W),A1 costs 16 and passes the credit on", {k_exg}, {0x3270, 0x0000}, 16,
     14, 4},
    {"after EXG MOVEA.L -(A0),A1 costs 16 and passes the credit on", {k_exg}, {0x2260}, 16, 14, 4},
    {"so the MOVE.L -(A2),D0 after EXG and MOVEA.L -(A0),A1 costs 12", {k_exg, 0x2260}, {0x2022}, 12, 14, 0},
    {"MOVEA.L (xxx).L,A1 costs 20", {}, {0x2279, 0x0000, 0x3000}, 20, 20, 0},
    {"after EXG MOVEQ costs 4 and the credit is gone", {k_exg}, {0x7601}, 4, 4, 0},
};

using MoveTimings = MachineCases<TimingCase>;

TEST_P(MoveTimings, ChargeTheirTimeAndTakeBackClearOrPassOnTheCredit)
{
    const TimingCase& c = GetParam();
    // A2 serves the row with two instructions before the move: by then MOVEA.L has stepped A0 to
    // $2FFC and loaded A1 from memory, so A2 is the pointer still at $3000.
    for (const int n : {8, 9, 10})
        reg(n) = 0x3000;
    EXPECT_EQ(run(c.before, c.move), c.cycles);
    // The credit lowers the cost but not this value: MOVE.W -(A0),D0 stores 10 whether it was
    // charged 12 or 8.
    EXPECT_EQ(g_cpu_core.last_cycles, c.last_cycles);
    EXPECT_EQ(g_cpu_core.pair_credit, c.credit_after);
}
KORVO_CASES(MoveTimings, k_timings);

} // namespace
