// The test machine of tests/cpu with the emulator's own routines for the
// program-control, branch, Scc and DBcc families and the illegal words, in
// place of the machine's stand-ins; the stand-ins of the other families
// (MOVE, EXG, ADD.W D0,D1, MOVE to SR, the handlers' filler) stay.
//
// One-instruction cases run as tables: each case runs twice, once with no
// pairing credit pending and once with 4 cycles of credit pending, and the
// credit after it tells which of the four things the instruction did with it.
#pragma once

#include <cstddef>
#include <set>
#include <vector>

#include "tests/cpu/machine_fixture.h"

namespace control {

// Registers by number: 0-7 D0-D7, 8-15 A0-A7 (A7 the active stack
// pointer), 16 the other stack pointer.
using Regs = std::vector<std::pair<int, std::uint32_t>>;
using Words = std::vector<std::pair<std::uint32_t, std::uint16_t>>; // address, word

inline std::uint32_t& reg(int n)
{
    return n < 8 ? g_cpu_context.d[n] : n < 16 ? g_cpu_context.a[n - 8] : g_cpu_context.asp;
}

enum class Credit { left, cleared, taken_back };

struct StepCase {
    const char* behaviour;
    std::vector<std::uint16_t> program; // at MachineTest::code
    Regs regs = {};
    Words memory = {};
    std::uint16_t sr = 0x2700;
    std::int32_t last_before = 0; // last_cycles as the instruction before left it
    // After one instruction run in a 4-cycle slice:
    std::uint32_t pc = 0;
    std::int32_t cycles = 0; // budget used with no credit pending
    std::int32_t last_cycles = 0;
    Credit credit = Credit::cleared;
    Regs expect_regs = {};
    Words expect_memory = {};
    int expect_sr = -1; // -1: SR as it was
};

// The test machine's program, stacks and exception handlers.
inline constexpr std::uint32_t code = 0x1000;
inline constexpr std::uint32_t ssp = 0x8000;
inline constexpr std::uint32_t usp = 0x6000;
constexpr std::uint32_t handler(int vector) { return 0x40000 + static_cast<std::uint32_t>(vector) * 16; }

inline Words long_word(std::uint32_t address, std::uint32_t value)
{
    return {{address, static_cast<std::uint16_t>(value >> 16)}, {address + 2, static_cast<std::uint16_t>(value)}};
}

// A group 1 or 2 exception entered from `sr`: the 6-byte frame on the
// supervisor stack, the exact time charged rounded up, the credit left.
inline StepCase exception_case(const char* behaviour, std::vector<std::uint16_t> program, int vector,
                   std::uint32_t stacked_pc, std::uint16_t sr = 0x2700, std::int32_t exact = 34,
                   Regs regs = {})
{
    Words frame = long_word(ssp - 4, stacked_pc);
    frame.push_back({ssp - 6, sr});
    Regs expect = regs; // the instruction itself changes nothing
    expect.push_back({15, ssp - 6});
    expect.push_back({16, usp});
    return {.behaviour = behaviour, .program = std::move(program), .regs = std::move(regs), .sr = sr,
            .pc = handler(vector), .cycles = (exact + 3) & ~3, .last_cycles = exact, .credit = Credit::left,
            .expect_regs = std::move(expect), .expect_memory = frame, .expect_sr = 0x2000 | (sr & 0x071F)};
}

// An address error: the 14-byte frame with the PC and the access address,
// 56 cycles; last_cycles and the credit stay as they were.
inline StepCase address_error_case(const char* behaviour, std::vector<std::uint16_t> program, Regs regs,
                       Words memory, std::uint16_t sr, std::uint32_t supervisor_sp, std::uint32_t stacked_pc,
                       std::uint32_t fault_address, Regs expect_regs)
{
    Words frame = long_word(supervisor_sp - 4, stacked_pc);
    const Words fault = long_word(supervisor_sp - 12, fault_address);
    frame.insert(frame.end(), fault.begin(), fault.end());
    expect_regs.push_back({15, supervisor_sp - 14});
    return {.behaviour = behaviour, .program = std::move(program), .regs = std::move(regs),
            .memory = std::move(memory), .sr = sr, .pc = handler(3), .cycles = 56, .last_cycles = 0,
            .credit = Credit::left, .expect_regs = std::move(expect_regs), .expect_memory = frame,
            .expect_sr = 0x2700};
}

} // namespace control

class ControlTest : public MachineTest {
protected:
    static_assert(control::code == code && control::ssp == ssp && control::usp == usp &&
                  control::handler(9) == handler(9));

    void SetUp() override
    {
        MachineTest::SetUp();
        // The words whose routines are the emulator's own here, found once.
        static const std::vector<bool> ours = [] {
            const std::set<CpuFamily> families = {
                CpuFamily::cpu_op_illegal, CpuFamily::op_illegal_4afb, CpuFamily::op_illegal,
                CpuFamily::op_trap, CpuFamily::op_link, CpuFamily::op_unlk, CpuFamily::op_move_to_usp,
                CpuFamily::op_move_from_usp, CpuFamily::cpu_op_reset, CpuFamily::op_nop, CpuFamily::cpu_op_stop,
                CpuFamily::cpu_op_rte, CpuFamily::op_rts, CpuFamily::op_trapv, CpuFamily::op_rtr,
                CpuFamily::op_jsr, CpuFamily::op_jmp, CpuFamily::op_scc, CpuFamily::op_dbcc,
                CpuFamily::cpu_branch_word_taken, CpuFamily::op_bra_s, CpuFamily::op_bsr_w,
                CpuFamily::op_bsr_s, CpuFamily::op_bcc_w, CpuFamily::op_bcc_s, CpuFamily::cpu_op_line_a,
                CpuFamily::cpu_op_line_f,
            };
            std::vector<bool> words(0x10000);
            for (std::uint32_t op = 0; op < 0x10000; ++op)
                words[op] = families.count(cpu_opcode_family(op)) != 0;
            return words;
        }();
        const std::vector<CpuRoutine> stand_ins(g_cpu_dispatch_table, g_cpu_dispatch_table + 0x10000);
        ASSERT_EQ(cpu_build_dispatch_table(), 0);
        for (std::uint32_t op = 0; op < 0x10000; ++op)
            if (!ours[op])
                g_cpu_dispatch_table[op] = stand_ins[op];
    }

    // An assembled program, stored at its origin.
    static void load_program(const std::uint8_t* bytes, std::size_t size, std::uint32_t org)
    {
        for (std::size_t i = 0; i < size; i += 2)
            put_word(org + static_cast<std::uint32_t>(i), static_cast<std::uint16_t>(bytes[i] << 8 | bytes[i + 1]));
    }

    // The processor state of a case; S clear puts the user stack pointer in A7.
    static void enter(std::uint16_t sr)
    {
        g_cpu_context.sr = static_cast<std::uint16_t>(sr | 0x2000);
        if (!(sr & 0x2000))
            cpu_switch_mode(false);
        g_cpu_context.sr = sr;
    }

    void run_cases(const std::vector<control::StepCase>& cases)
    {
        using control::Credit;
        for (const control::StepCase& c : cases) {
            for (const std::uint32_t pending : {0u, 4u}) {
                SetUp();
                load(code, c.program);
                enter(c.sr);
                for (const auto& [n, v] : c.regs)
                    control::reg(n) = v;
                for (const auto& [address, w] : c.memory)
                    put_word(address, w);
                g_cpu_core.pair_credit = pending;
                g_cpu_core.last_cycles = c.last_before;

                const std::int32_t used = step();

                const char* with = pending ? " (credit pending)" : "";
                const bool taken = c.credit == Credit::taken_back;
                EXPECT_EQ(used, c.cycles - (taken ? static_cast<std::int32_t>(pending) : 0)) << c.behaviour << with;
                EXPECT_EQ(g_cpu_core.pair_credit, c.credit == Credit::left ? pending : 0u) << c.behaviour << with;
                EXPECT_EQ(g_cpu_context.pc, c.pc) << c.behaviour << with;
                EXPECT_EQ(g_cpu_core.last_cycles, c.last_cycles) << c.behaviour << with;
                EXPECT_EQ(g_cpu_context.sr, c.expect_sr < 0 ? c.sr : c.expect_sr) << c.behaviour << with;
                for (const auto& [n, v] : c.expect_regs)
                    EXPECT_EQ(control::reg(n), v) << c.behaviour << with << ": register " << n;
                for (const auto& [address, w] : c.expect_memory)
                    EXPECT_EQ(word_at(address), w) << c.behaviour << with << ": word at " << std::hex << address;
                TearDown();
            }
        }
    }
};
