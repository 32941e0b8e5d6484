// ADDQ and SUBQ (line 5): the quick add and subtract of 1 to 8.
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

KORVO_CPU_ADAPTER(addq_subq, &op_addq_subq<(K & 0x100) != 0, cpu_size_field(K), cpu_quick_data(K), cpu_ea_source(K)>);
