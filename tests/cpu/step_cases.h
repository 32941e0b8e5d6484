// One instruction, or a few, from a table row: the registers, memory and SR
// before, what they must be after, the cycles, last_cycles and what became
// of the pairing credit. Each case runs twice, each time on a machine of its
// own, once with no credit pending and once with 4 cycles of it, so that the
// credit after it tells which of the four things the instructions did with
// it.
//
//     const std::vector<StepCase> k_forms = {...};
//     class Forms : public StepTest {};
//     TEST_P(Forms, ChargeAndStoreTheirTimes) { run_step(); }
//     KORVO_CASES(Forms, step_runs(k_forms));
#pragma once

#include <string>
#include <vector>

#include "tests/cpu/machine_fixture.h"

struct StepCase {
    std::string behaviour;
    std::vector<std::uint16_t> program; // at code
    Regs regs = {};
    Words memory = {};
    std::uint16_t sr = 0x2700;
    std::int32_t last_before = 0; // last_cycles as the instruction before left it
    int steps = 1;                // instructions, each run in a 4-cycle slice
    // After them:
    std::uint32_t pc = 0;
    std::int32_t cycles = 0; // budget used with no credit pending
    std::int32_t last_cycles = 0;
    Credit credit = Credit::cleared;
    Regs expect_regs = {};
    Words expect_memory = {};
    int expect_sr = -1; // -1: SR as it was
};

// One run of a case: with `pending` cycles of credit before it.
struct StepRun {
    std::string behaviour;
    StepCase step;
    std::uint32_t pending;
};

inline void PrintTo(const StepRun& run, std::ostream* out) { *out << run.behaviour; }

// Every case twice, with no credit pending and with 4.
inline std::vector<StepRun> step_runs(const std::vector<StepCase>& cases)
{
    std::vector<StepRun> runs;
    for (const StepCase& c : cases)
        for (const std::uint32_t pending : {0u, 4u})
            runs.push_back({c.behaviour + (pending ? " with a credit pending" : ""), c, pending});
    return runs;
}

class StepTest : public MachineCases<StepRun> {
protected:
    void run_step()
    {
        const StepCase& c = GetParam().step;
        const std::uint32_t pending = GetParam().pending;
        enter(c.sr);
        load_case(c.program, c.regs, c.memory);
        g_cpu_core.pair_credit = pending;
        g_cpu_core.last_cycles = c.last_before;

        const std::int32_t used = step(c.steps);

        const auto pending_cycles = static_cast<std::int32_t>(pending);
        EXPECT_EQ(used, c.cycles - (c.credit == Credit::taken_back ? pending_cycles : 0));
        const std::uint32_t credit = c.credit == Credit::left ? pending : c.credit == Credit::set ? 4 : 0;
        EXPECT_EQ(g_cpu_core.pair_credit, credit) << "pairing credit";
        EXPECT_EQ(g_cpu_context.pc, c.pc) << "PC";
        EXPECT_EQ(g_cpu_core.last_cycles, c.last_cycles) << "last_cycles";
        const int sr = c.expect_sr < 0 ? c.sr : c.expect_sr;
        EXPECT_EQ(g_cpu_context.sr, sr) << "SR";
        const MemoryMap& mode_map = (sr & 0x2000) ? g_cpu_context.supervisor_map : g_cpu_context.user_map;
        EXPECT_EQ(g_cpu_context.current_map.read_word, mode_map.read_word) << "the mode's map";
        expect_registers(c.expect_regs);
        expect_words(c.expect_memory);
    }
};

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
                                   Words memory, std::uint16_t sr, std::uint32_t supervisor_sp,
                                   std::uint32_t stacked_pc, std::uint32_t fault_address, Regs expect_regs)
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
