// A machine as start-up builds it (RAM of 1 MB, ROM, cartridge, I/O area),
// with a program at `code`, a supervisor stack and a handler of its own for
// every exception vector. Until the instruction families are written, the
// few instructions a test needs are routines written here with the kit.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <span>
#include <utility>

#include "app/settings.h"
#include "app/shell_memory.h"
#include "cpu/core.h"
#include "cpu/dispatch.h"
#include "cpu/memory.h"

namespace fixture {

// ---------------------------------------------------------------------------
// Routines written with the kit

// MOVE.B, MOVE.W and MOVE.L with every addressing form, decoded at run time
// (the emulator's own routines fix their forms), charged as MOVE.W: the
// source part before the read, the destination part before the write, 4 at
// the end; the pairing credit taken back for -(An), (d8,An,Xn), (d8,PC,Xn).
template <CpuSize S, CpuEa M>
std::uint32_t read_operand(std::uint32_t reg)
{
    const CpuOperand<M, S> operand(reg);
    const std::uint32_t value = operand.read();
    operand.step();
    return value;
}

template <CpuSize S, CpuEa M>
void write_operand(std::uint32_t reg, std::uint32_t value)
{
    if constexpr (M != CpuEa::imm && M != CpuEa::pc_disp && M != CpuEa::pc_index && M != CpuEa::an) {
        const CpuOperand<M, S> operand(reg);
        operand.write(value);
        operand.step();
    }
}

template <CpuSize S, std::size_t... I>
std::uint32_t read_form(CpuEa form, std::uint32_t reg, std::index_sequence<I...>)
{
    static constexpr std::uint32_t (*read[])(std::uint32_t) = {&read_operand<S, CpuEa(I)>...};
    return read[static_cast<unsigned>(form)](reg);
}

template <CpuSize S, std::size_t... I>
void write_form(CpuEa form, std::uint32_t reg, std::uint32_t value, std::index_sequence<I...>)
{
    static constexpr void (*write[])(std::uint32_t, std::uint32_t) = {&write_operand<S, CpuEa(I)>...};
    write[static_cast<unsigned>(form)](reg, value);
}

// MOVE.W's charges by form: before the access, and the exact part.
constexpr int k_source_charge[12] = {0, 0, 4, 4, 8, 8, 12, 8, 12, 8, 12, 4};
constexpr int k_source_exact[12] = {0, 0, 4, 4, 6, 8, 10, 8, 12, 8, 10, 4};
constexpr int k_destination_charge[12] = {0, 0, 4, 4, 4, 8, 12, 8, 12};
constexpr int k_destination_exact[12] = {0, 0, 4, 4, 4, 8, 10, 8, 12};

template <CpuSize S>
void move(std::uint32_t opcode)
{
    const CpuEa src = cpu_ea_source(opcode);
    const CpuEa dst = cpu_ea_move_destination(opcode);
    const auto s = static_cast<unsigned>(src), d = static_cast<unsigned>(dst);
    if (src == CpuEa::predec || src == CpuEa::index || src == CpuEa::pc_index)
        cpu_credit_take_back();
    cpu_credit_clear();
    cpu_charge(k_source_charge[s]);
    const std::uint32_t value = read_form<S>(src, opcode & 7, std::make_index_sequence<12>{});
    cpu_charge(k_destination_charge[d]);
    write_form<S>(dst, cpu_register_field(opcode), value, std::make_index_sequence<12>{});
    cpu_flags_logic<S>(value);
    cpu_charge(4);
    cpu_set_last_cycles(4 + k_source_exact[s] + k_destination_exact[d]);
    cpu_clear_io_touched();
    cpu_instruction_end();
}

// EXG's cycle pattern: exact 6 charged as 8, and 4 cycles of credit set.
inline void pairing(std::uint32_t)
{
    cpu_charge_exact(6);
    cpu_set_last_cycles(6);
    cpu_credit_set();
    cpu_clear_io_touched();
    cpu_instruction_end();
}

// ADD.W Dn,Dn's: 4 cycles, the credit left as it was.
inline void credit_keeper(std::uint32_t)
{
    cpu_charge(4);
    cpu_credit_leave();
    cpu_instruction_end();
}

// NOP's: 4 cycles by the general rule, which clears the credit.
inline void nop(std::uint32_t)
{
    cpu_finish_exact(4);
    cpu_instruction_end();
}

// Fills the exception handlers: 4 cycles and nothing else, so that an
// exception's own last_cycles and credit stay visible.
inline void filler(std::uint32_t) { cpu_charge(4); }

// JMP (xxx).L.
inline void jump(std::uint32_t)
{
    cpu_set_pc(cpu_fetch_long());
    cpu_finish_exact(12);
    cpu_instruction_end();
}

// STOP #imm: privileged; loads SR, stops, and spends the rest of the slice.
inline void stop(std::uint32_t)
{
    if (!cpu_supervisor())
        return cpu_privilege_violation();
    cpu_set_sr(cpu_fetch_word());
    g_cpu_context.irq_request[0] |= 1;
    cpu_charge(4);
    if (g_cpu_run.remaining > 0)
        g_cpu_run.remaining = 0;
    cpu_set_last_cycles(4);
    cpu_clear_io_touched();
    cpu_instruction_end();
}

// RESET: leaves at the instruction without a hook, else runs it (132 cycles).
inline void reset(std::uint32_t)
{
    if (!cpu_supervisor())
        return cpu_privilege_violation();
    if (!g_cpu_context.reset_hook)
        cpu_exit_at_instruction();
    cpu_call_reset_hook();
    cpu_finish_exact(132);
    cpu_instruction_end();
}

// MOVE to SR from an immediate word.
inline void move_to_sr(std::uint32_t)
{
    if (!cpu_supervisor())
        return cpu_privilege_violation();
    cpu_set_sr(cpu_fetch_word());
    cpu_charge(12);
    cpu_instruction_end_sr_changed();
}

// TRAP #n: the next instruction's address is stacked.
inline void trap(std::uint32_t opcode)
{
    cpu_take_exception(32 + static_cast<int>(opcode & 15), 34);
    cpu_instruction_end();
}

// Words the routines above serve.
constexpr std::uint16_t k_nop = 0x4E71;
constexpr std::uint16_t k_filler = 0x7000; // in MOVEQ's line
constexpr std::uint16_t k_pairing = 0xC141;     // EXG D0,D1
constexpr std::uint16_t k_credit_keeper = 0xD240; // ADD.W D0,D1
constexpr std::uint16_t k_jump = 0x4EF9;        // JMP (xxx).L
constexpr std::uint16_t k_stop = 0x4E72;
constexpr std::uint16_t k_reset = 0x4E70;
constexpr std::uint16_t k_move_to_sr = 0x46FC;  // MOVE #imm,SR
constexpr std::uint16_t k_trap = 0x4E40;

// Arbitrary kit code as the routine of a word: `body` runs as one instruction.
inline std::map<std::uint16_t, std::function<void(std::uint32_t)>> g_bodies;
inline void body_routine(std::uint32_t opcode) { g_bodies.at(static_cast<std::uint16_t>(opcode))(opcode); }

} // namespace fixture

class MachineTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t code = 0x1000;
    static constexpr std::uint32_t ssp = 0x8000;
    static constexpr std::uint32_t usp = 0x6000;
    static constexpr std::uint32_t handler(int vector) { return 0x40000 + static_cast<std::uint32_t>(vector) * 16; }

    void SetUp() override
    {
        shell_free_memory(); // a test may set the machine up afresh
        ASSERT_TRUE(shell_allocate_memory());
        std::memset(g_memory_block->ram, 0, sizeof g_memory_block->ram);
        std::memset(g_memory_block->rom, 0xFF, sizeof g_memory_block->rom);
        std::memset(g_memory_block->cartridge, 0xFF, sizeof g_memory_block->cartridge);
        shell_build_memory_map();
        ASSERT_TRUE(settings_apply_ram_size(1));
        ASSERT_EQ(cpu_build_dispatch_table(), 0);
        for (std::uint32_t op = 0x1000; op < 0x4000; ++op) {
            const CpuFamily family = cpu_opcode_family(op);
            if (family == CpuFamily::op_move_b)
                g_cpu_dispatch_table[op] = &fixture::move<size_byte>;
            else if (family == CpuFamily::op_move_w)
                g_cpu_dispatch_table[op] = &fixture::move<size_word>;
            else if (family == CpuFamily::op_move_l)
                g_cpu_dispatch_table[op] = &fixture::move<size_long>;
        }
        const std::pair<std::uint16_t, CpuRoutine> routines[] = {
            {fixture::k_nop, &fixture::nop},        {fixture::k_filler, &fixture::filler},
            {fixture::k_pairing, &fixture::pairing}, {fixture::k_credit_keeper, &fixture::credit_keeper},
            {fixture::k_jump, &fixture::jump},      {fixture::k_stop, &fixture::stop},
            {fixture::k_reset, &fixture::reset},    {fixture::k_move_to_sr, &fixture::move_to_sr},
        };
        for (const auto& [op, routine] : routines)
            g_cpu_dispatch_table[op] = routine;
        for (std::uint16_t n = 0; n < 16; ++n)
            g_cpu_dispatch_table[fixture::k_trap + n] = &fixture::trap;
        fixture::g_bodies.clear();

        put_long(0, ssp);
        put_long(4, code);
        for (int vector = 2; vector < 256; ++vector) {
            put_long(static_cast<std::uint32_t>(vector) * 4, handler(vector));
            for (std::uint32_t a = handler(vector); a < handler(vector) + 16; a += 2)
                put_word(a, fixture::k_filler);
        }
        g_cpu_core = CpuCoreState{};
        for (std::uint8_t& request : g_cpu_context.irq_request)
            request = 0;
        ASSERT_EQ(cpu_reset(), 0);
        g_cpu_context.asp = usp;
    }

    void TearDown() override
    {
        fixture::g_bodies.clear();
        g_cpu_core = CpuCoreState{};
        g_cpu_context = CpuContext{};
        shell_free_memory();
        cpu_build_dispatch_table();
    }

    // Emulated memory, in the block's word order.
    static void put_word(std::uint32_t a, std::uint16_t w) { g_memory_block->ram[(a & 0x3FFFFF) >> 1] = w; }
    static void put_long(std::uint32_t a, std::uint32_t v)
    {
        put_word(a, static_cast<std::uint16_t>(v >> 16));
        put_word(a + 2, static_cast<std::uint16_t>(v));
    }
    static void put_byte(std::uint32_t a, std::uint8_t b) { g_ram_base[(a & 0x3FFFFF) ^ 1] = b; }
    static std::uint16_t word_at(std::uint32_t a) { return g_memory_block->ram[(a & 0x3FFFFF) >> 1]; }
    static std::uint32_t long_at(std::uint32_t a) { return static_cast<std::uint32_t>(word_at(a)) << 16 | word_at(a + 2); }
    static std::uint8_t byte_at(std::uint32_t a) { return g_ram_base[(a & 0x3FFFFF) ^ 1]; }

    static void load(std::uint32_t address, std::span<const std::uint16_t> words)
    {
        for (const std::uint16_t w : words) {
            put_word(address, w);
            address += 2;
        }
    }
    static void load(std::uint32_t address, std::initializer_list<std::uint16_t> words)
    {
        load(address, std::span<const std::uint16_t>(words.begin(), words.size()));
    }

    // `body` becomes the routine of `opcode` (a word of the test's choosing).
    static void define(std::uint16_t opcode, std::function<void(std::uint32_t)> body)
    {
        fixture::g_bodies[opcode] = std::move(body);
        g_cpu_dispatch_table[opcode] = &fixture::body_routine;
    }

    // Runs slices of 4 cycles, one instruction each; returns the cycles used.
    static std::int32_t step(int instructions = 1)
    {
        const std::int32_t before = g_cpu_context.odometer;
        for (int i = 0; i < instructions; ++i)
            EXPECT_EQ(cpu_execute(4), cpu_exit_budget_used);
        return g_cpu_context.odometer - before;
    }
};
