// Single-operand operations of line 4: NEGX, CLR, NEG, NOT, TST, NBCD, TAS,
// SWAP and EXT.
#pragma once

#include "cpu/families.h"

enum class CpuSingleOp : unsigned { negx, clr, neg, op_not, nbcd, tas, tst };

// The 68000's single-operand times: on a data register, and on memory
// before the operand's effective-address time is added. CLR.L Dn takes 8
// here (the 68000 takes 6; the charge is 8 either way).
//                                               Dn    M     Dn  M
//                                               .B/.W .B/.W .L  .L
inline constexpr CpuTimingRow k_single_times[] = {{4, 8, 6, 12},   // NEGX
                                                  {4, 8, 8, 12},   // CLR
                                                  {4, 8, 6, 12},   // NEG
                                                  {4, 8, 6, 12},   // NOT
                                                  {6, 8, 0, 0},    // NBCD (a byte)
                                                  {4, 14, 0, 0},   // TAS (a byte)
                                                  {4, 4, 4, 4}};   // TST

template <CpuSingleOp Op, CpuSize S, CpuEa Dst>
inline constexpr std::int32_t k_single_cycles = cpu_timing<S, Dst>(k_single_times[static_cast<unsigned>(Op)]);

// Decimal negation, 0 - v - X, adjusted the same way for every byte,
// valid decimal digits or not.
constexpr std::uint32_t cpu_nbcd_result(std::uint32_t v, std::uint32_t x)
{
    if (v + x == 0)
        return 0;
    std::uint32_t r = 0x100 - v - x;
    if ((v & 0x0F) + x != 0)
        r -= 6; // the low digit borrows
    return (r - 0x60) & 0xFF;
}

// NEGX, CLR, NEG, NOT, NBCD and TAS, the operation a parameter (NBCD and
// TAS on bytes); the register is bits 2-0. Memory is read and then written
// as two accesses, CLR's and TAS's included (a device register sees CLR's
// read, and TAS's read and write-back are not one indivisible cycle); the
// accesses come at the instruction's start, the whole time is charged
// after them. The flags change only once the write has gone through.
template <CpuSingleOp Op, CpuSize S, CpuEa Dst>
void op_single_modify(std::uint32_t opcode)
{
    const CpuOperand<Dst, S> operand(opcode & 7);
    const std::uint32_t v = operand.read();
    const std::uint32_t x = cpu_flag_x();
    std::uint32_t r;
    if constexpr (Op == CpuSingleOp::negx)
        r = 0 - v - x;
    else if constexpr (Op == CpuSingleOp::clr)
        r = 0;
    else if constexpr (Op == CpuSingleOp::neg)
        r = 0 - v;
    else if constexpr (Op == CpuSingleOp::op_not)
        r = ~v;
    else if constexpr (Op == CpuSingleOp::nbcd)
        r = cpu_nbcd_result(v, x);
    else
        r = v | 0x80;
    operand.write(r);
    operand.step();
    if constexpr (Op == CpuSingleOp::negx) {
        cpu_flags_subx<S>(v, 0, r); // Z only ever cleared
    } else if constexpr (Op == CpuSingleOp::neg) {
        cpu_flags_sub<S>(v, 0, r);
    } else if constexpr (Op == CpuSingleOp::nbcd) {
        // N from the result and V cleared, where the 68000 leaves them
        // undefined; Z only ever cleared, as NEGX's.
        const bool borrow = v + x != 0;
        cpu_set_flags(r & 0x80, cpu_flag_z() && r == 0, false, borrow);
        cpu_set_flag_x(borrow);
    } else if constexpr (Op == CpuSingleOp::tas) {
        cpu_flags_logic<size_byte>(v); // the byte as it was read
    } else {
        cpu_flags_logic<S>(r);
    }
    cpu_finish_exact(k_single_cycles<Op, S, Dst>);
    cpu_instruction_end();
}

// Reads and writes nothing back. TST charges around its read: the
// operand's address time of a byte or word rounded up before it, so a device
// register is read 4, 8 or 12 cycles into the instruction, and the rest of
// its time (4 for .B and .W, 8 for .L) after it.
template <CpuSize S, CpuEa Dst>
void op_tst(std::uint32_t opcode)
{
    constexpr std::int32_t exact = k_single_cycles<CpuSingleOp::tst, S, Dst>;
    constexpr std::int32_t before = cpu_round_up(cpu_ea_time(size_word, Dst));
    const CpuOperand<Dst, S> operand(opcode & 7);
    const std::uint32_t v = operand.read(before); // charged with the rest below
    operand.step();
    cpu_flags_logic<S>(v);
    cpu_charge(cpu_round_up(exact));
    cpu_finish(exact);
    cpu_instruction_end();
}

void op_swap(std::uint32_t opcode);

// EXT.W (byte to word, bits 31-16 kept) and EXT.L (word to long).
template <CpuSize S>
void op_ext(std::uint32_t opcode)
{
    constexpr CpuSize half = S == size_long ? size_word : size_byte;
    const CpuOperand<CpuEa::dn, S> operand(opcode & 7);
    const std::uint32_t r = cpu_sign_extend<half>(operand.read());
    operand.write(r);
    cpu_flags_logic<S>(r);
    cpu_finish_exact(4);
    cpu_instruction_end();
}

KORVO_CPU_ADAPTER(negx, &op_single_modify<CpuSingleOp::negx, cpu_size_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(clr, &op_single_modify<CpuSingleOp::clr, cpu_size_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(neg, &op_single_modify<CpuSingleOp::neg, cpu_size_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(op_not, &op_single_modify<CpuSingleOp::op_not, cpu_size_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(tst, &op_tst<cpu_size_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(nbcd, &op_single_modify<CpuSingleOp::nbcd, size_byte, cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(tas, &op_single_modify<CpuSingleOp::tas, size_byte, cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(swap, &op_swap);
KORVO_CPU_ADAPTER(ext, &op_ext<(K & 0x40) ? size_long : size_word>);
