// The pairing credit between these instructions and a MOVE that takes it.
#include "m68k/logic_pairing.h"
#include "tests/cpu/machine_fixture.h"

namespace {

using Pairing = MachineTest;

TEST_F(Pairing, ExgAndNonZeroRegisterCountShiftsGiveTheNextMoveFourCycles)
{
    ASSERT_EQ(k_m68k_logic_pairing_org, code);
    load_program(k_m68k_logic_pairing, k_m68k_logic_pairing_size, k_m68k_logic_pairing_org);
    // D2 makes the count 3 and D4 makes it 0. MOVE.W -(A0),D0 overwrites neither, so both counts
    // hold for the whole run.
    g_cpu_context.d[2] = 3;
    g_cpu_context.d[4] = 0;
    g_cpu_context.a[0] = 0x3000;

    const char* const instructions[] = {
        "EXG D5,D6",   "MOVE.W -(A0),D0", "LSL.W D2,D3", "MOVE.W -(A0),D0", "NOP",
        "LSL.W D4,D3", "MOVE.W -(A0),D0", "EXG D5,D6",   "LSL.W D4,D3",     "MOVE.W -(A0),D0",
        "EXG D5,D6",   "LSL.L D2,D3",     "MOVE.W -(A0),D0",
    };
    // The MOVE costs 12 on its own and 8 when it takes the credit. LSL.W D4,D3 gives none after
    // NOP (12) but lets the one from EXG through (8), while LSL.L D2,D3 clears it (12).
    const std::int32_t cycles[] = {8, 8, 12, 8, 4, 8, 12, 8, 8, 8, 8, 16, 12};
    for (std::size_t i = 0; i < std::size(cycles); ++i)
        EXPECT_EQ(step(), cycles[i]) << i << ": " << instructions[i];
}

} // namespace
