// DBcc's decrement path, and the routine lists of Scc and DBcc.
#include "cpu/ops/control/condition.h"

#include "cpu/ops/control/branch.h"

void cpu_dbcc_decrement(std::uint32_t opcode)
{
    std::uint32_t& counter = g_cpu_context.d[opcode & 7];
    const std::uint32_t low = (counter - 1) & 0xFFFF; // 0 becomes $FFFF
    cpu_write_low<size_word>(counter, low);
    if (low != 0xFFFF)
        return cpu_branch_word_taken(opcode);
    cpu_fetch_word(); // run out: on past the displacement
    cpu_finish_exact(k_dbcc_expired);
    cpu_instruction_end();
}

KORVO_CPU_FAMILY(op_scc, scc)
KORVO_CPU_FAMILY(op_dbcc, dbcc)
