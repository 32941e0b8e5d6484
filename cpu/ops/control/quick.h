// ADDQ, SUBQ, Scc and DBcc (line 5).
//
// The bodies are placeholders that behave as the illegal-instruction
// routine until the instructions are written; the signatures, and with them
// the routines the dispatch table holds, are final.
#pragma once

#include "cpu/families.h"

// ADDQ and SUBQ, as the 68000's timing table gives them: 4 on a data
// register (8 for a long), 8 plus the address time in memory (12 for a
// long); 8 on an address register whatever the size.
inline constexpr CpuTimingRow k_addq_subq_timing{4, 8, 8, 12};
inline constexpr std::int32_t k_addq_subq_address_register_cycles = 8;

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
    constexpr std::int32_t exact =
        address_register ? k_addq_subq_address_register_cycles : cpu_timing<S, Dst>(k_addq_subq_timing);
    cpu_finish_exact(exact);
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
