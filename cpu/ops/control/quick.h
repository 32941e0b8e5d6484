// ADDQ, SUBQ, Scc and DBcc (line 5).
//
// The bodies are placeholders that behave as the illegal-instruction
// routine until the instructions are written; the signatures, and with them
// the routines the dispatch table holds, are final.
#pragma once

#include "cpu/families.h"

// ADDQ and SUBQ exact times, ADDQ and SUBQ alike; 0 where there is no form.
// clang-format off
//                                                      byte word long
inline constexpr std::int32_t k_addq_subq_cycles[9][3] = {{ 4,   4,   8},  // Dn
                                                          { 0,   8,   8},  // An
                                                          {12,  12,  20},  // (An)
                                                          {12,  12,  20},  // (An)+
                                                          {14,  14,  22},  // -(An)
                                                          {16,  16,  24},  // (d16,An)
                                                          {18,  18,  26},  // (d8,An,Xn)
                                                          {16,  16,  24},  // (xxx).W
                                                          {20,  20,  28}}; // (xxx).L
// clang-format on

// One routine per operation, data (1 to 8), size and destination form; the
// register is bits 2-0. On an address register the whole 32 bits take part
// whatever the size, and no flag changes; everywhere else N, Z, V, C and X
// follow ADD or SUB of the size. A memory operand is read and written at
// the instruction's start; the whole time is charged after the write.
template <bool Subtract, CpuSize S, unsigned Data, CpuEa Dst>
void op_addq_subq(std::uint32_t opcode)
{
    constexpr bool address_register = Dst == CpuEa::an;
    constexpr CpuSize operand_size = address_register ? size_long : S;
    const CpuOperand<Dst, operand_size> destination(opcode & 7);
    const std::uint32_t d = destination.read();
    const std::uint32_t r = Subtract ? d - Data : d + Data;
    destination.write(r);
    destination.step();
    if constexpr (!address_register) {
        if constexpr (Subtract)
            cpu_flags_sub<S>(Data, d, r);
        else
            cpu_flags_add<S>(Data, d, r);
    }
    constexpr unsigned size_column = S == size_byte ? 0 : S == size_word ? 1 : 2;
    cpu_finish_exact(k_addq_subq_cycles[static_cast<unsigned>(Dst)][size_column]);
    cpu_instruction_end();
}

// One routine per condition (0 to 15) and destination form.
template <unsigned Cond, CpuEa Dst>
void op_scc(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

// One routine per condition; the counter register is bits 2-0.
template <unsigned Cond>
void op_dbcc(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

KORVO_CPU_ADAPTER(addq_subq, &op_addq_subq<(K & 0x100) != 0, cpu_size_field(K), cpu_quick_data(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(scc, &op_scc<cpu_condition_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(dbcc, &op_dbcc<cpu_condition_field(K)>);
