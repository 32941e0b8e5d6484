// The split charge of the two-operand ALU instructions: ADD, SUB, CMP and
// EOR (lines 9, B and D) and AND, OR (lines C and 8) share one routine
// template, `op_alu_split`, with the operation as a parameter.
//
// How these instructions are timed. The charge is a multiple of 4 taken in
// two pieces: the first before the first bus access (the effective-address
// time rounded up to a multiple of 4, plus 4 for a read-modify-write
// destination), the rest (4 for .B and .W, 8 for .L) after the last access.
// A device reached by the access therefore sees the cycle time after the
// first piece, and the read and the write of a Dn,<ea> form see the same
// time. The budget is never rounded, so the .L forms with a -(An),
// (d8,An,Xn) or (d8,PC,Xn) source cost 4 more than their exact time rounded
// up. The <ea>,Dn forms store their exact 68000 time in last_cycles; the
// Dn,<ea> forms store nothing. The pairing credit is left as it was, except
// that CMP sets it when its exact time is 2 more than a multiple of 4.
//
// Using it. An operation is a struct with
//
//     static constexpr bool writes_result; // false: CMP, which only sets flags
//     static constexpr bool pairs;         // true: the credit rule of CMP
//     template <CpuSize S> static std::uint32_t apply(std::uint32_t source, std::uint32_t destination);
//     template <CpuSize S> static void flags(std::uint32_t source, std::uint32_t destination,
//                                            std::uint32_t result);
//
// (derive from CpuAluOperation for writes_result = true, pairs = false).
// apply() may leave bits above the operand size; they are dropped. The
// logic operations come ready-made as CpuAluLogic<combine>: OR is
// CpuAluLogic<std::bit_or<>>, AND CpuAluLogic<std::bit_and<>>. A family
// routine then is
//
//     template <bool And, CpuSize S, bool ToMemory, unsigned Reg, CpuEa Ea>
//     void op_and_or(std::uint32_t opcode)
//     {
//         using Op = std::conditional_t<And, CpuAluLogic<std::bit_and<>>, CpuAluLogic<std::bit_or<>>>;
//         op_alu_split<Op, S, ToMemory, Reg, Ea>(opcode);
//     }
//
// Reg is the data register of bits 11-9; Ea is the form of bits 5-0 (the
// source when ToMemory is false, the destination when it is true). The
// cycle tables default to k_cpu_alu_split_cycles, which every one of these
// families shares; a family with other times passes its own, made by
// cpu_alu_detail::split_cycles from its published times (CMP's
// k_cmp_cycles), as the last template argument.
#pragma once

#include <cstdint>
#include <functional>

#include "cpu/core.h"

// One cell of a split-charge table: one addressing form at one size.
struct CpuSplitCharge {
    std::int8_t exact;   // stored in last_cycles by the <ea>,Dn forms (0 in the Dn,<ea> table: nothing stored)
    std::int8_t charged; // the whole charge
    std::int8_t before;  // charged before the first access (0 without an access: all of it comes at the end)
};

// One row per addressing form: the .B and .W column, then the .L column.
struct CpuSplitRow {
    CpuSplitCharge bw, l;
};

// Rows indexed by CpuEa: Dn, An, (An), (An)+, -(An), (d16,An), (d8,An,Xn),
// (xxx).W, (xxx).L, (d16,PC), (d8,PC,Xn), #imm.
struct CpuAluSplitCycles {
    CpuSplitRow to_register[12]; // <ea>,Dn
    CpuSplitRow to_memory[12];   // Dn,<ea>; the Dn row is EOR's Dn,Dn; no row: all zero
};

namespace cpu_alu_detail {
constexpr bool has_access(CpuEa ea) { return ea != CpuEa::dn && ea != CpuEa::an && ea != CpuEa::imm; }

// The times of one family as the 68000's timing tables give them, each
// plus the operand's effective-address time.
struct Times {
    std::int8_t to_register_bw, to_register_l; // <ea>,Dn
    std::int8_t long_register_extra;           // added to .L <ea>,Dn from Dn, An and #imm
    bool to_memory;                            // Dn,<ea> exists: 8 + ea (.B, .W), 12 + ea (.L),
                                               // which the split below charges as it stands
};

// The cells of one form at one size. A form with an access charges its
// address time rounded up before it (plus 4 for a read-modify-write
// destination) and 4 (.B, .W) or 8 (.L) after it; one without an access
// charges its exact time rounded up, all at the end.
constexpr CpuSplitCharge to_register(const Times& t, CpuSize size, CpuEa ea)
{
    const std::int32_t ea_time = cpu_ea_time(size, ea);
    std::int32_t exact = (size == size_long ? t.to_register_l : t.to_register_bw) + ea_time;
    if (size == size_long && !has_access(ea))
        exact += t.long_register_extra;
    if (!has_access(ea))
        return {static_cast<std::int8_t>(exact), static_cast<std::int8_t>(cpu_round_up(exact)), 0};
    const std::int32_t before = cpu_round_up(ea_time);
    return {static_cast<std::int8_t>(exact), static_cast<std::int8_t>(before + (size == size_long ? 8 : 4)),
            static_cast<std::int8_t>(before)};
}

constexpr CpuSplitCharge to_memory(CpuSize size, CpuEa ea)
{
    const std::int32_t rest = size == size_long ? 8 : 4;
    if (ea == CpuEa::dn)
        return {0, static_cast<std::int8_t>(rest), 0};
    const std::int32_t before = cpu_round_up(cpu_ea_time(size, ea)) + 4;
    return {0, static_cast<std::int8_t>(before + rest), static_cast<std::int8_t>(before)};
}

constexpr CpuAluSplitCycles split_cycles(const Times& t)
{
    CpuAluSplitCycles cycles{};
    for (unsigned form = 0; form < 12; ++form) {
        const auto ea = static_cast<CpuEa>(form);
        cycles.to_register[form] = {to_register(t, size_word, ea), to_register(t, size_long, ea)};
        if (t.to_memory && ea != CpuEa::an && form <= static_cast<unsigned>(CpuEa::abs_l))
            cycles.to_memory[form] = {to_memory(size_word, ea), to_memory(size_long, ea)};
    }
    return cycles;
}
} // namespace cpu_alu_detail

// ADD, SUB, AND and OR, the 68000's published times: <ea>,Dn 4 + ea (.B,
// .W) and 6 + ea (.L; 8 from Dn, An and #imm); Dn,<ea> 8 + ea and 12 + ea.
inline constexpr CpuAluSplitCycles k_cpu_alu_split_cycles = cpu_alu_detail::split_cycles({4, 6, 2, true});

// An operation that writes its result and leaves the credit.
struct CpuAluOperation {
    static constexpr bool writes_result = true;
    static constexpr bool pairs = false;
};

// AND, OR, EOR: N and Z from the result, V and C cleared, X untouched.
template <class Combine>
struct CpuAluLogic : CpuAluOperation {
    template <CpuSize S>
    static std::uint32_t apply(std::uint32_t source, std::uint32_t destination)
    {
        return Combine{}(destination, source);
    }
    template <CpuSize S>
    static void flags(std::uint32_t, std::uint32_t, std::uint32_t result)
    {
        cpu_flags_logic<S>(result);
    }
};

// The routine of one form. <ea>,Dn: Dn := Dn op source. Dn,<ea>: the
// destination is read, combined with Dn, the flags set, and the result
// written back to the same address; a fault on that write leaves the flags
// set and the (An)+ or -(An) register unstepped.
template <class Op, CpuSize S, bool ToMemory, unsigned Reg, CpuEa Ea,
          const CpuAluSplitCycles& Cycles = k_cpu_alu_split_cycles>
void op_alu_split(std::uint32_t opcode)
{
    constexpr const CpuSplitRow& row = (ToMemory ? Cycles.to_memory : Cycles.to_register)[static_cast<unsigned>(Ea)];
    constexpr CpuSplitCharge charge = S == size_long ? row.l : row.bw;
    static_assert(charge.charged != 0, "no such form in the table");
    constexpr std::uint32_t mask = cpu_size_mask<S>;
    std::uint32_t& dn = g_cpu_context.d[Reg];

    // The first piece is handed to the accesses as pending and charged with
    // the second at the end.
    if constexpr (!ToMemory) {
        const CpuOperand<Ea, S> source(opcode & 7);
        const std::uint32_t s = source.read(charge.before);
        source.step();
        const std::uint32_t d = dn & mask;
        const std::uint32_t r = Op::template apply<S>(s, d) & mask;
        if constexpr (Op::writes_result)
            cpu_write_low<S>(dn, r);
        Op::template flags<S>(s, d, r);
        cpu_charge(charge.charged);
        constexpr CpuCredit credit = Op::pairs && charge.exact % 4 == 2 ? CpuCredit::set : CpuCredit::leave;
        cpu_finish<credit>(charge.exact);
    } else {
        const CpuOperand<Ea, S> destination(opcode & 7);
        const std::uint32_t s = dn & mask;
        const std::uint32_t d = destination.read(charge.before);
        const std::uint32_t r = Op::template apply<S>(s, d) & mask;
        Op::template flags<S>(s, d, r);
        destination.write(r, charge.before);
        destination.step();
        cpu_charge(charge.charged);
        // No time of its own is stored: last_cycles keeps the previous
        // instruction's.
        cpu_finish<CpuCredit::leave>(g_cpu_core.last_cycles);
    }
    cpu_instruction_end();
}
