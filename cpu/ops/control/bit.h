// Bit operations of line 0, BTST, BCHG, BCLR and BSET with the bit number
// in a data register or an immediate word, and MOVEP.
//
// The bodies are placeholders that behave as the illegal-instruction
// routine until the instructions are written; the signatures, and with them
// the routines the dispatch table holds, are final.
#pragma once

#include "cpu/families.h"

// The operation field, bits 7-6.
enum class CpuBitOp : unsigned { btst, bchg, bclr, bset };

// One routine per operation, bit-number register (bits 11-9) and destination form.
template <CpuBitOp Op, unsigned NumberReg, CpuEa Dst>
void op_bit_dynamic(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

// BTST #n,#imm ($083C) is one of these routines, executed although the
// 68000 does not define it.
template <CpuBitOp Op, CpuEa Dst>
void op_bit_static(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

// One routine per size, direction and data register; Ay is bits 2-0.
template <CpuSize S, bool ToMemory, unsigned DataReg>
void op_movep(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

KORVO_CPU_ADAPTER(bit_dynamic, &op_bit_dynamic<CpuBitOp((K >> 6) & 3), cpu_register_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(bit_static, &op_bit_static<CpuBitOp((K >> 6) & 3), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(movep, &op_movep<(K & 0x40) ? size_long : size_word, (K & 0x80) != 0, cpu_register_field(K)>);
