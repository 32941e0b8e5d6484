// The sixteen condition tests of the 68000, and Scc and DBcc (line 5), the
// two instructions that use all sixteen. The branches of line 6 use the
// same tests.
#pragma once

#include "cpu/families.h"

// Condition codes 0 to 15 (bits 11-8 of the opcode): T, F, HI, LS, CC, CS,
// NE, EQ, VC, VS, PL, MI, GE, LT, GT, LE. A test reads only the kept N, Z, V
// and C; X plays no part, and no SR is assembled for it. Every routine is
// built for one code, so the test folds into a few inline flag reads.
template <unsigned Cond>
inline bool cpu_condition()
{
    static_assert(Cond < 16, "no such condition");
    const bool n = cpu_flag_n(), z = cpu_flag_z(), v = cpu_flag_v(), c = cpu_flag_c();
    switch (Cond) {
    case 0: return true;            // T
    case 1: return false;           // F
    case 2: return !c && !z;        // HI
    case 3: return c || z;          // LS
    case 4: return !c;              // CC
    case 5: return c;               // CS
    case 6: return !z;              // NE
    case 7: return z;               // EQ
    case 8: return !v;              // VC
    case 9: return v;               // VS
    case 10: return !n;             // PL
    case 11: return n;              // MI
    case 12: return n == v;         // GE
    case 13: return n != v;         // LT
    case 14: return !z && n == v;   // GT
    default: return z || n != v;    // LE
    }
}

// Exact times of Scc. On a data register the 68000 takes 6 cycles when it
// sets the byte and 4 when it clears it; in memory 8 plus the byte
// effective-address time, whatever the result.
inline constexpr std::int32_t k_scc_register_true = 6;
inline constexpr std::int32_t k_scc_register_false = 4;
template <CpuEa Dst>
inline constexpr std::int32_t k_scc_memory_cycles = 8 + cpu_ea_time(size_byte, Dst);

// Exact times of DBcc: condition true; counter expired; branch taken (the
// taken branch is BRA.W's routine, which charges its own 10).
inline constexpr std::int32_t k_dbcc_condition_true = 12;
inline constexpr std::int32_t k_dbcc_expired = 14;

// Scc: one routine per condition and destination form; the register is
// bits 2-0. The byte is all ones when the condition holds, else zero; no
// condition code changes.
template <unsigned Cond, CpuEa Dst>
void op_scc(std::uint32_t opcode)
{
    const bool holds = cpu_condition<Cond>();
    const CpuOperand<Dst, size_byte> destination(opcode & 7);
    if constexpr (Dst == CpuEa::dn) {
        destination.write(holds ? 0xFF : 0x00);
        // ST and SF store their own times. The conditional forms store 4
        // even when they set the byte (and pay 6, charged as 8), so a taken
        // short branch after them gets no refund, and they clear the credit.
        const std::int32_t exact = holds ? k_scc_register_true : k_scc_register_false;
        cpu_charge_exact(exact);
        cpu_finish(Cond <= 1 ? exact : k_scc_register_false);
    } else {
        // The 68000 reads the byte before it writes it: an I/O register sees
        // both accesses, and the read's wait states are charged.
        destination.read();
        destination.write(holds ? 0xFF : 0x00);
        destination.step();
        cpu_finish_exact(k_scc_memory_cycles<Dst>);
    }
    cpu_instruction_end();
}

// DBcc's decrement-and-loop path: the whole routine of DBF, and where every
// other DBcc goes when its condition is false. The counter is the low word
// of the register in bits 2-0; while it has not run out the branch is BRA.W's
// own routine, with the displacement as it was fetched with the opcode.
void cpu_dbcc_decrement(std::uint32_t opcode);

// DBcc: one routine per condition.
template <unsigned Cond>
void op_dbcc(std::uint32_t opcode)
{
    if (!cpu_condition<Cond>())
        return cpu_dbcc_decrement(opcode);
    cpu_fetch_word(); // the displacement, stepped over
    cpu_finish_exact(k_dbcc_condition_true);
    cpu_instruction_end();
}

KORVO_CPU_ADAPTER(scc, &op_scc<cpu_condition_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(dbcc, cpu_condition_field(K) == 1 ? &cpu_dbcc_decrement : &op_dbcc<cpu_condition_field(K)>);
