// The test machine for MOVE, MOVEA and MOVEQ.
#pragma once

#include <utility>
#include <vector>

#include "../cpu/machine_fixture.h"

class MoveMachine : public MachineTest {
protected:
    // D0-D7 as 0-7, A0-A7 as 8-15.
    static std::uint32_t& reg(int n) { return n < 8 ? g_cpu_context.d[n] : g_cpu_context.a[n - 8]; }
    static std::uint32_t ccr() { return g_cpu_context.sr & 0x1F; }
    static void set_ccr(std::uint32_t ccr) { g_cpu_context.sr = static_cast<std::uint16_t>((g_cpu_context.sr & 0xFF00) | ccr); }
};

using Regs = std::vector<std::pair<int, std::uint32_t>>;            // register number, value
using Words = std::vector<std::pair<std::uint32_t, std::uint16_t>>; // address, word
