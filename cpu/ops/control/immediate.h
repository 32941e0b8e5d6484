// Immediate operations of line 0: ORI, ANDI, SUBI, ADDI, EORI, CMPI on
// data-alterable destinations, and ORI, ANDI, EORI to CCR and to SR.
#pragma once

#include "cpu/families.h"

// The operation field, bits 11-9.
enum class CpuImmediateOp : unsigned { ori = 0, andi = 1, subi = 2, addi = 3, eori = 5, cmpi = 6 };

// The 68000's immediate-instruction times: to a data register, and to
// memory before the destination's effective-address time is added.
//                                                  #,Dn  #,M   #,Dn  #,M
//                                                  .B/.W .B/.W .L    .L
inline constexpr CpuTimingRow k_immediate_times[] = {{8, 12, 16, 20},  // ORI
                                                     {8, 12, 14, 20},  // ANDI
                                                     {8, 12, 16, 20},  // SUBI
                                                     {8, 12, 16, 20},  // ADDI
                                                     {},               // (bit operations)
                                                     {8, 12, 16, 20},  // EORI
                                                     {8, 8, 14, 12}};  // CMPI

template <CpuImmediateOp Op, CpuSize S, CpuEa Dst>
inline constexpr std::int32_t k_immediate_cycles = cpu_timing<S, Dst>(k_immediate_times[static_cast<unsigned>(Op)]);

// OR, AND and XOR, shared by the sized forms and the CCR and SR forms.
template <CpuImmediateOp Op>
constexpr std::uint32_t cpu_immediate_logic(std::uint32_t value, std::uint32_t immediate)
{
    if constexpr (Op == CpuImmediateOp::ori)
        return value | immediate;
    else if constexpr (Op == CpuImmediateOp::andi)
        return value & immediate;
    else
        return value ^ immediate;
}

// One routine per operation, size and destination form; the register is
// bits 2-0. The immediate comes first in the stream, then the destination's
// extension words. The flags are set before the write, so a write that
// faults leaves them changed; (An)+ and -(An) move after the last access.
template <CpuImmediateOp Op, CpuSize S, CpuEa Dst>
void op_immediate(std::uint32_t opcode)
{
    const std::uint32_t s = CpuOperand<CpuEa::imm, S>(0).read();
    const CpuOperand<Dst, S> destination(opcode & 7);
    const std::uint32_t d = destination.read();
    if constexpr (Op == CpuImmediateOp::cmpi) {
        cpu_flags_compare<S>(s, d, d - s);
    } else {
        std::uint32_t r;
        if constexpr (Op == CpuImmediateOp::subi) {
            r = d - s;
            cpu_flags_sub<S>(s, d, r);
        } else if constexpr (Op == CpuImmediateOp::addi) {
            r = d + s;
            cpu_flags_add<S>(s, d, r);
        } else {
            r = cpu_immediate_logic<Op>(d, s);
            cpu_flags_logic<S>(r);
        }
        destination.write(r);
    }
    destination.step();
    cpu_finish_exact(k_immediate_cycles<Op, S, Dst>);
    cpu_instruction_end();
}

// The low byte of the word meets X N Z V C; bits 7-5 of the result drop out.
template <CpuImmediateOp Op>
void op_immediate_ccr(std::uint32_t)
{
    cpu_set_ccr(cpu_immediate_logic<Op>(cpu_get_ccr(), cpu_fetch_word() & 0xFF));
    cpu_finish_exact(20);
    cpu_instruction_end();
}

// Privileged: in user mode the privilege violation comes before the word is
// read. A change of S switches the mode at once; a new mask or T takes
// effect before the next instruction. The pairing credit is left although
// the time is a multiple of 4.
template <CpuImmediateOp Op>
void op_immediate_sr(std::uint32_t)
{
    if (!cpu_supervisor())
        return cpu_privilege_violation();
    cpu_set_sr(cpu_immediate_logic<Op>(cpu_get_sr(), cpu_fetch_word()));
    cpu_finish_exact<CpuCredit::leave>(20);
    cpu_instruction_end_sr_changed();
}

KORVO_CPU_ADAPTER(immediate,
                  &op_immediate<CpuImmediateOp(cpu_register_field(K)), cpu_size_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(immediate_ccr, &op_immediate_ccr<CpuImmediateOp(cpu_register_field(K))>);
KORVO_CPU_ADAPTER(immediate_sr, &op_immediate_sr<CpuImmediateOp(cpu_register_field(K))>);
