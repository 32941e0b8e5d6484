// The debugger page's machine: the small program of debug_machine.s run
// through the real start-up around the headless host, stopped in the GUI
// with the page's state and the run control as a fresh start has them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <span>

#include "app/shell.h"
#include "cpu/cpu.h"
#include "debugger/debugger.h"
#include "debugger/run_control.h"
#include "host/headless/headless.h"
#include "m68k/debug_machine.h"
#include "machine/memory.h"
#include "tests/machine/rom_run.h"

// Where debug_machine.s puts its code.
inline constexpr std::uint32_t k_loop = 0xFC0100;       // addq.l #1,d0
inline constexpr std::uint32_t k_read_probe = 0xFC0102; // move.b $2000.W,d2
inline constexpr std::uint32_t k_nop = 0xFC0106;
inline constexpr std::uint32_t k_call = 0xFC0108;       // bsr.s to k_count
inline constexpr std::uint32_t k_loop_back = 0xFC010A;  // bra.s to k_loop
inline constexpr std::uint32_t k_count = 0xFC0120;      // addq.l #1,d3; rts
inline constexpr std::uint32_t k_vbl = 0xFC0140;        // addq.l #1,d1; rte
inline constexpr std::uint32_t k_probe = 0x2000;

class DebuggerMachine : public ::testing::Test {
protected:
    DebuggerMachine()
    {
        run_.frames(2);
        shell_set_run_state(run_gui);
        // On past the frame's VBL and back in the loop: no interrupt comes
        // for most of a frame.
        const std::uint32_t vbls = g_cpu_context.d[1];
        for (int guard = 0; guard < 100000 && (g_cpu_context.d[1] == vbls || !in_loop()); ++guard)
            debugger_step();
        g_page_to_open = page_debugger;
        shell_main_loop_pass(); // the GUI opens on the debugger page
        g_breakpoint_count = 0;
        g_run_to_address = 0xFFFFFFFF;
        g_cycle_target = -1;
        std::fill(std::begin(g_irq_break_flags), std::end(g_irq_break_flags), 0);
        g_debugger_focus = 0;
        g_disasm_window_start = g_disasm_window_end = 0;
        g_dump_start = g_dump_cursor = 0;
        g_dump_low_nibble = 0;
        g_headless_messages.clear();
    }
    ~DebuggerMachine() override
    {
        g_breakpoint_count = 0;
        g_run_to_address = 0xFFFFFFFF;
        g_cycle_target = -1;
        std::fill(std::begin(g_irq_break_flags), std::end(g_irq_break_flags), 0);
    }

    static bool in_loop() { return g_cpu_context.pc >= k_loop && g_cpu_context.pc <= k_loop_back; }

    // The PC put at an instruction of the loop, the window opened on it.
    static void stop_at(std::uint32_t pc)
    {
        g_cpu_context.pc = pc;
        debugger_keep_pc_in_view();
    }

    // Main-loop passes until the debug run stops, at most a few frames'
    // worth; true when it stopped.
    static bool runs_until_stopped()
    {
        for (int i = 0; i < 200000 && g_run_state == run_debug; ++i)
            shell_main_loop_pass();
        return g_run_state == run_gui;
    }

    static void poke(std::uint32_t address, std::uint8_t value) { g_ram_base[address ^ 1] = value; }

    RomRun run_{std::span(k_m68k_debug_machine, k_m68k_debug_machine_size)};
};
