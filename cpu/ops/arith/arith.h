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

// CMP <ea>,Dn: 4 + ea (.B, .W) and 6 + ea (.L), without the 2 that SUB.L
// adds from a register or an immediate; there is no memory destination.
// The rows this gives, exact (charged), .B/.W then .L:
//   Dn 4 (4), 6 (8)             An 4 (4), 6 (8)           #imm 8 (8), 14 (16)
//   (An), (An)+ 8 (8), 14 (16)  -(An) 10 (12), 16 (20)    (d16,An) 12 (12), 18 (20)
//   (d8,An,Xn) 14 (16), 20 (24) (xxx).W 12 (12), 18 (20)  (xxx).L 16 (16), 22 (24)
//   (d16,PC) 12 (12), 18 (20)   (d8,PC,Xn) 14 (16), 20 (24)
inline constexpr CpuAluSplitCycles k_cmp_cycles = cpu_alu_detail::split_cycles({4, 6, 0, false});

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

// ADDA and SUBA: 8 + ea (.W) and 6 + ea (.L; 8 from Dn, An and #imm). The
// 68000 takes 20 for .L with a (d8,An,Xn) source (6 + 14); this core takes
// 22 there, charged as 24, which also leaves the credit where 20 would
// clear it.
template <CpuSize S, CpuEa Src>
inline constexpr std::int32_t k_adda_suba_cycles = S == size_word                     ? 8 + cpu_ea_time(S, Src)
                                                   : !cpu_alu_detail::has_access(Src) ? 8 + cpu_ea_time(S, Src)
                                                   : Src == CpuEa::index              ? 22
                                                                                      : 6 + cpu_ea_time(S, Src);

// CMPA: 6 + ea at both sizes.
template <CpuSize S, CpuEa Src>
inline constexpr std::int32_t k_cmpa_cycles = 6 + cpu_ea_time(S, Src);

// ADDX and SUBX: Dy,Dx 4 (.B, .W) and 8 (.L); -(Ay),-(Ax) 18 and 30. CMPM:
// 12 and 20.
template <CpuSize S, bool Memory>
inline constexpr std::int32_t k_addx_subx_cycles = Memory ? (S == size_long ? 30 : 18) : (S == size_long ? 8 : 4);
template <CpuSize S>
inline constexpr std::int32_t k_cmpm_cycles = S == size_long ? 20 : 12;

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
    cpu_finish_exact(k_adda_suba_cycles<S, Src>);
    cpu_instruction_end();
}

// CMPA: An minus the source over 32 bits, for N, Z, V and C. It sets the
// credit when its time is 2 more than a multiple of 4 and clears it
// otherwise.
template <CpuSize S, unsigned AddrReg, CpuEa Src>
void op_cmpa(std::uint32_t opcode)
{
    const std::uint32_t s = arith_address_source<S, Src>(opcode);
    const std::uint32_t an = g_cpu_context.a[AddrReg];
    cpu_flags_compare<size_long>(s, an, an - s);
    cpu_finish_exact<CpuCredit::pairs>(k_cmpa_cycles<S, Src>);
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
    cpu_finish_exact(k_addx_subx_cycles<S, Memory>);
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
    cpu_finish_exact(k_cmpm_cycles<S>);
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
