// Add, subtract and compare (lines 9, B and D): SUB, SUBA, SUBX, CMP, CMPA,
// CMPM, EOR, ADD, ADDA, ADDX. Every routine fixes the register of bits 11-9
// and the form; the register of bits 2-0 is read.
//
// ADD, SUB, CMP and EOR take the split charge of cpu/ops/alu.h (part of the
// time before the first access, the rest after the last). ADDA, SUBA, CMPA,
// ADDX, SUBX and CMPM make every access at the instruction's start and then
// charge their exact time, rounding the budget.
#pragma once

#include "cpu/families.h"
#include "cpu/ops/alu.h"

// ---------------------------------------------------------------------------
// The operations of the split charge

template <bool Subtract>
struct ArithAddSub : CpuAluOperation {
    template <CpuSize S>
    static std::uint32_t apply(std::uint32_t source, std::uint32_t destination)
    {
        return Subtract ? destination - source : destination + source;
    }
    template <CpuSize S>
    static void flags(std::uint32_t source, std::uint32_t destination, std::uint32_t result)
    {
        if constexpr (Subtract)
            cpu_flags_sub<S>(source, destination, result);
        else
            cpu_flags_add<S>(source, destination, result);
    }
};

// CMP subtracts only for the flags (X untouched); a compare whose time is 2
// more than a multiple of 4 leaves the 4 cycles as credit for the next
// instruction.
struct ArithCompare {
    static constexpr bool writes_result = false;
    static constexpr bool pairs = true;
    template <CpuSize S>
    static std::uint32_t apply(std::uint32_t source, std::uint32_t destination)
    {
        return destination - source;
    }
    template <CpuSize S>
    static void flags(std::uint32_t source, std::uint32_t destination, std::uint32_t result)
    {
        cpu_flags_compare<S>(source, destination, result);
    }
};

// ADD and SUB <ea>,Dn (ToMemory false) and Dn,<ea> (true).
template <bool Subtract, CpuSize S, bool ToMemory, unsigned Reg, CpuEa Ea>
void op_add_sub(std::uint32_t opcode)
{
    op_alu_split<ArithAddSub<Subtract>, S, ToMemory, Reg, Ea>(opcode);
}

// CMP's times are those of SUB <ea>,Dn, except that .L with a register or
// an immediate source takes 2 less (6 and 14, charged 8 and 16 all the
// same). There is no memory destination.
constexpr CpuAluSplitCycles arith_cmp_cycles()
{
    CpuAluSplitCycles cycles = k_cpu_alu_split_cycles;
    for (const CpuEa ea : {CpuEa::dn, CpuEa::an, CpuEa::imm})
        cycles.to_register[static_cast<unsigned>(ea)].l.exact -= 2;
    for (CpuSplitRow& row : cycles.to_memory)
        row = {};
    return cycles;
}
inline constexpr CpuAluSplitCycles k_cmp_cycles = arith_cmp_cycles();

template <CpuSize S, unsigned Reg, CpuEa Src>
void op_cmp(std::uint32_t opcode)
{
    op_alu_split<ArithCompare, S, false, Reg, Src, k_cmp_cycles>(opcode);
}

// EOR Dn,<ea>; the destination may be a data register.
template <CpuSize S, unsigned Reg, CpuEa Dst>
void op_eor(std::uint32_t opcode)
{
    op_alu_split<CpuAluLogic<std::bit_xor<>>, S, true, Reg, Dst>(opcode);
}

// ---------------------------------------------------------------------------
// The exact charge

// Exact 68000 times by source form (rows indexed by CpuEa), .W then .L.
struct ArithExactRow {
    std::int8_t w, l;
};

// ADDA and SUBA. The 68000 takes 20 for the .L (d8,An,Xn) source; here its
// indexed address costs 2 more, as its other .L memory sources do.
inline constexpr ArithExactRow k_adda_suba_cycles[12] = {
    {8, 8},   // Dn
    {8, 8},   // An
    {12, 14}, // (An)
    {12, 14}, // (An)+
    {14, 16}, // -(An)
    {16, 18}, // (d16,An)
    {18, 22}, // (d8,An,Xn)
    {16, 18}, // (xxx).W
    {20, 22}, // (xxx).L
    {16, 18}, // (d16,PC)
    {18, 20}, // (d8,PC,Xn)
    {12, 16}, // #imm
};

inline constexpr ArithExactRow k_cmpa_cycles[12] = {
    {6, 6},   // Dn
    {6, 6},   // An
    {10, 14}, // (An)
    {10, 14}, // (An)+
    {12, 16}, // -(An)
    {14, 18}, // (d16,An)
    {16, 20}, // (d8,An,Xn)
    {14, 18}, // (xxx).W
    {18, 22}, // (xxx).L
    {14, 18}, // (d16,PC)
    {16, 20}, // (d8,PC,Xn)
    {10, 14}, // #imm
};

// ADDX and SUBX by form, .B/.W then .L; CMPM.
inline constexpr ArithExactRow k_addx_subx_cycles[2] = {
    {4, 8},   // Dy,Dx
    {18, 30}, // -(Ay),-(Ax)
};
inline constexpr ArithExactRow k_cmpm_cycles = {12, 20};

template <CpuSize S>
constexpr std::int32_t arith_exact(ArithExactRow row)
{
    return S == size_long ? row.l : row.w;
}

// The source of ADDA, SUBA and CMPA: a word (An's low word too) is
// sign-extended to 32 bits; (An)+ and -(An) are stepped after the read.
template <CpuSize S, CpuEa Src>
std::uint32_t arith_address_source(std::uint32_t opcode)
{
    const CpuOperand<Src, S> source(opcode & 7);
    const std::uint32_t value = cpu_sign_extend<S>(source.read());
    source.step();
    return value;
}

// ADDA and SUBA: all 32 bits of An, no flag changed.
template <bool Subtract, CpuSize S, unsigned AddrReg, CpuEa Src>
void op_adda_suba(std::uint32_t opcode)
{
    const std::uint32_t s = arith_address_source<S, Src>(opcode);
    std::uint32_t& an = g_cpu_context.a[AddrReg];
    an = Subtract ? an - s : an + s;
    cpu_finish_exact(arith_exact<S>(k_adda_suba_cycles[static_cast<unsigned>(Src)]));
    cpu_instruction_end();
}

// CMPA: An minus the source over 32 bits, for N, Z, V and C. It sets the
// credit when its time is 2 more than a multiple of 4 and clears it
// otherwise.
template <CpuSize S, unsigned AddrReg, CpuEa Src>
void op_cmpa(std::uint32_t opcode)
{
    constexpr std::int32_t exact = arith_exact<S>(k_cmpa_cycles[static_cast<unsigned>(Src)]);
    const std::uint32_t s = arith_address_source<S, Src>(opcode);
    const std::uint32_t an = g_cpu_context.a[AddrReg];
    cpu_flags_compare<size_long>(s, an, an - s);
    cpu_charge_exact(exact);
    cpu_set_last_cycles(exact);
    if constexpr (exact % 4 == 2)
        cpu_credit_set();
    else
        cpu_credit_clear();
    cpu_clear_io_touched();
    cpu_instruction_end();
}

// ADDX and SUBX Dy,Dx (Memory false) and -(Ay),-(Ax) (true); Rx is bits 11-9.
// X comes in as carry or borrow; Z is only ever cleared, so that a chain
// over a multi-word number tests the whole of it.
template <bool Subtract, CpuSize S, bool Memory, unsigned Rx>
void op_addx_subx(std::uint32_t opcode)
{
    cpu_operand_pair<S, Memory>(opcode & 7, Rx, [](std::uint32_t s, std::uint32_t d) {
        const std::uint32_t x = cpu_flag_x();
        const std::uint32_t r = (Subtract ? d - s - x : d + s + x) & cpu_size_mask<S>;
        if constexpr (Subtract)
            cpu_flags_subx<S>(s, d, r);
        else
            cpu_flags_addx<S>(s, d, r);
        return r;
    });
    cpu_finish_exact(arith_exact<S>(k_addx_subx_cycles[Memory]));
    cpu_instruction_end();
}

// CMPM (Ay)+,(Ax)+; Ax is bits 11-9. Ay is stepped before Ax is read, so
// (A0)+,(A0)+ compares two adjacent operands.
template <CpuSize S, unsigned Ax>
void op_cmpm(std::uint32_t opcode)
{
    const CpuOperand<CpuEa::postinc, S> source(opcode & 7);
    const std::uint32_t s = source.read();
    source.step();
    const CpuOperand<CpuEa::postinc, S> destination(Ax);
    const std::uint32_t d = destination.read();
    destination.step();
    cpu_flags_compare<S>(s, d, d - s);
    cpu_finish_exact(arith_exact<S>(k_cmpm_cycles));
    cpu_instruction_end();
}

// ADDA, SUBA, CMPA: bit 8 selects the long size.
constexpr CpuSize op_address_size(unsigned opcode) { return (opcode & 0x100) ? size_long : size_word; }

KORVO_CPU_ADAPTER(add_sub, &op_add_sub<(K >> 12) == 9, cpu_size_field(K), (K & 0x100) != 0, cpu_register_field(K),
                                       cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(adda_suba, &op_adda_suba<(K >> 12) == 9, op_address_size(K), cpu_register_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(addx_subx, &op_addx_subx<(K >> 12) == 9, cpu_size_field(K), (K & 8) != 0, cpu_register_field(K)>);
KORVO_CPU_ADAPTER(cmp, &op_cmp<cpu_size_field(K), cpu_register_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(cmpa, &op_cmpa<op_address_size(K), cpu_register_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(cmpm, &op_cmpm<cpu_size_field(K), cpu_register_field(K)>);
KORVO_CPU_ADAPTER(eor, &op_eor<cpu_size_field(K), cpu_register_field(K), cpu_ea_source(K)>);
