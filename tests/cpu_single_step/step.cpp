#include "step.h"

#include <cstring>
#include <memory>

namespace {

// The whole 24-bit address space as RAM, in the memory block's word order:
// each 16-bit word in host byte order, so the byte at address a lies at
// offset a ^ 1. A guard after the end keeps extension words read past the
// last address inside the allocation.
constexpr std::uint32_t k_space = 0x1000000;
constexpr std::uint32_t k_guard = 64;
std::unique_ptr<std::uint8_t[]> g_step_memory;

FetchRegion g_step_fetch[2];
MemoryRegion g_step_data[2]; // serves the four data lists: plain memory has no handler
MemoryMap g_step_map;

void no_reset() {}

void put_byte(std::uint32_t address, std::uint8_t value)
{
    g_step_memory[(address & (k_space - 1)) ^ 1] = value;
}

} // namespace

void step_init()
{
    if (g_step_memory)
        return;
    g_step_memory = std::make_unique<std::uint8_t[]>(k_space + k_guard);
    std::memset(g_step_memory.get(), 0, k_space + k_guard);
    std::uint8_t* base = g_step_memory.get();
    g_step_fetch[0] = {0, k_space - 1, reinterpret_cast<std::intptr_t>(base)};
    g_step_fetch[1] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0};
    g_step_data[0] = {0, k_space - 1, {nullptr}, base};
    g_step_data[1] = {0xFFFFFFFFu, 0xFFFFFFFFu, {nullptr}, nullptr};
    g_step_map = {g_step_fetch, g_step_data, g_step_data, g_step_data, g_step_data};
    cpu_build_dispatch_table();
}

StepResult step_run(const SuiteTest& test)
{
    const SuiteState& in = test.initial;
    for (const auto& [address, value] : in.ram)
        put_byte(address, value);
    for (int i = 0; i < 2; ++i) {
        put_byte(in.pc + 2 * i, static_cast<std::uint8_t>(in.prefetch[i] >> 8));
        put_byte(in.pc + 2 * i + 1, static_cast<std::uint8_t>(in.prefetch[i]));
    }

    const bool supervisor = in.sr & 0x2000;
    CpuContext context{};
    context.current_map = g_step_map;
    context.supervisor_map = g_step_map;
    context.user_map = g_step_map;
    context.reset_hook = no_reset;
    std::memcpy(context.d, in.d, sizeof context.d);
    std::memcpy(context.a, in.a, sizeof in.a);
    context.a[7] = supervisor ? in.ssp : in.usp;
    context.asp = supervisor ? in.usp : in.ssp;
    context.pc = in.pc;
    context.odometer = 0;
    context.sr = in.sr; // no interrupt is pending: irq_request stays all zero
    cpu_set_context(&context); // also forgets the prefetch latch of the previous test

    // The suite gives each instruction as the first after a reset would see
    // it: no instruction before it, so no pairing credit and no time of a
    // previous instruction for a short branch's refund. Its lengths are the
    // plain times, which these two zeros make the core charge.
    g_cpu_core.last_cycles = 0;
    g_cpu_core.pair_credit = 0;

    // A budget of 4 runs exactly one instruction: every instruction charges
    // at least 4, and the slice ends when the budget is used up. With T clear
    // (the harness refuses tests that set it) and nothing pending, the end of
    // the slice neither traces nor takes an interrupt, so the state is the
    // one right after the instruction, as the suite records it.
    StepResult result{};
    result.exit = cpu_execute(4);

    CpuContext out{};
    cpu_get_context(&out);
    result.cycles = out.odometer;
    SuiteState& s = result.state;
    std::memcpy(s.d, out.d, sizeof s.d);
    std::memcpy(s.a, out.a, sizeof s.a);
    const bool now_supervisor = out.sr & 0x2000;
    s.ssp = now_supervisor ? out.a[7] : out.asp;
    s.usp = now_supervisor ? out.asp : out.a[7];
    s.pc = out.pc;
    s.sr = out.sr;
    return result;
}

std::uint8_t step_read_byte(std::uint32_t address)
{
    return g_step_memory[(address & (k_space - 1)) ^ 1];
}

void step_forget(const SuiteTest& test)
{
    for (const auto& entry : test.initial.ram)
        put_byte(entry.first, 0);
    for (const auto& entry : test.final_state.ram)
        put_byte(entry.first, 0);
    for (std::uint32_t i = 0; i < 4; ++i)
        put_byte(test.initial.pc + i, 0);
}

namespace {

constexpr std::uint32_t k_block = 0x10000;

// The lowest non-zero address of a 64 KB block, or k_space when it is clean.
std::uint32_t first_set_byte(std::uint32_t block)
{
    const std::uint8_t* m = g_step_memory.get();
    for (std::uint32_t offset = block; offset < block + k_block; offset += 8) {
        std::uint64_t chunk;
        std::memcpy(&chunk, m + offset, 8);
        if (chunk == 0)
            continue;
        std::uint32_t first = k_space;
        for (std::uint32_t i = offset; i < offset + 8; ++i)
            if (m[i] && (i ^ 1) < first)
                first = i ^ 1;
        return first;
    }
    return k_space;
}

} // namespace

std::vector<std::uint32_t> step_all_blocks()
{
    std::vector<std::uint32_t> blocks;
    for (std::uint32_t block = 0; block < k_space; block += k_block)
        blocks.push_back(block);
    return blocks;
}

std::vector<std::uint32_t> step_dirty_blocks()
{
    std::vector<std::uint32_t> dirty;
    for (std::uint32_t block = 0; block < k_space; block += k_block)
        if (first_set_byte(block) != k_space)
            dirty.push_back(block);
    return dirty;
}

bool step_blocks_clean(const std::vector<std::uint32_t>& blocks, std::uint32_t& first_dirty)
{
    for (std::uint32_t block : blocks) {
        first_dirty = first_set_byte(block);
        if (first_dirty != k_space)
            return false;
    }
    return true;
}

void step_clear_blocks(const std::vector<std::uint32_t>& blocks)
{
    for (std::uint32_t block : blocks)
        std::memset(g_step_memory.get() + block, 0, k_block);
}
