// The opcode dispatch table and the run-length description it is expanded
// from, both built from the family table at start-up.
#pragma once

#include <cstdint>
#include <vector>

#include "cpu/families.h"

// The routine of every opcode word.
extern CpuRoutine g_cpu_dispatch_table[0x10000];

// Every distinct routine; a routine is known by its index here. Index 0 is
// the shared illegal-instruction routine.
extern std::vector<CpuRoutine> g_cpu_routines;

// Runs of consecutive opcode words served by one routine, in ascending
// order: the routine index in bits 23-0, the run length minus one in bits
// 31-24 (a run covers 1 to 256 words).
extern std::vector<std::uint32_t> g_cpu_dispatch_runs;

// The family whose row holds the word; cpu_op_illegal when no row does.
CpuFamily cpu_opcode_family(std::uint32_t opcode);

// The word is no instruction of this 68000: it goes to cpu_op_illegal.
// ($4AFB and ILLEGAL have routines of their own and are not among them.)
inline bool cpu_opcode_illegal(std::uint32_t opcode)
{
    return cpu_opcode_family(opcode) == CpuFamily::cpu_op_illegal;
}
