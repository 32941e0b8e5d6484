// The test machine with the emulator's own MOVE, MOVEA and MOVEQ routines.
// The machine fixture stands a MOVE of its own in for lines 1 to 3 (and a
// filler for MOVEQ #0,D0, $7000, which fills its exception handlers); the
// data moves put their routines for lines 1 to 3 back.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "../cpu/machine_fixture.h"

class MoveMachine : public MachineTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(cpu_build_dispatch_table(), 0);
        const std::vector<CpuRoutine> moves(g_cpu_dispatch_table + 0x1000, g_cpu_dispatch_table + 0x4000);
        MachineTest::SetUp();
        std::copy(moves.begin(), moves.end(), g_cpu_dispatch_table + 0x1000);
    }

    // D0-D7 as 0-7, A0-A7 as 8-15.
    static std::uint32_t& reg(int n) { return n < 8 ? g_cpu_context.d[n] : g_cpu_context.a[n - 8]; }
    static std::uint32_t ccr() { return g_cpu_context.sr & 0x1F; }
    static void set_ccr(std::uint32_t ccr) { g_cpu_context.sr = static_cast<std::uint16_t>((g_cpu_context.sr & 0xFF00) | ccr); }
};

using Regs = std::vector<std::pair<int, std::uint32_t>>;            // register number, value
using Words = std::vector<std::pair<std::uint32_t, std::uint16_t>>; // address, word
