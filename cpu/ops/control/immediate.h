// Immediate operations of line 0: ORI, ANDI, SUBI, ADDI, EORI, CMPI on
// data-alterable destinations, and ORI, ANDI, EORI to CCR and to SR.
//
// The bodies are placeholders that behave as the illegal-instruction
// routine until the instructions are written; the signatures, and with them
// the routines the dispatch table holds, are final.
#pragma once

#include "cpu/families.h"

// The operation field, bits 11-9.
enum class CpuImmediateOp : unsigned { ori = 0, andi = 1, subi = 2, addi = 3, eori = 5, cmpi = 6 };

// One routine per operation, size and destination form; the register is bits 2-0.
template <CpuImmediateOp Op, CpuSize S, CpuEa Dst>
void op_immediate(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

template <CpuImmediateOp Op>
void op_immediate_ccr(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

// Privileged.
template <CpuImmediateOp Op>
void op_immediate_sr(std::uint32_t opcode)
{
    cpu_op_illegal(opcode);
}

KORVO_CPU_ADAPTER(immediate,
                  &op_immediate<CpuImmediateOp(cpu_register_field(K)), cpu_size_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(immediate_ccr, &op_immediate_ccr<CpuImmediateOp(cpu_register_field(K))>);
KORVO_CPU_ADAPTER(immediate_sr, &op_immediate_sr<CpuImmediateOp(cpu_register_field(K))>);
