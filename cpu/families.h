// The family table: which opcode words each family of routines serves and
// which fields its routines fix. The dispatch table, its run-length
// description and the list of illegal words all come from it.
//
// A routine serves every word of its pattern with the open field varying
// (the register in bits 2-0, a short displacement, MOVEQ's data...). The
// word with the open field cleared is the routine's key; the adapter of a
// family turns a key into the template arguments of its routine:
//
//     KORVO_CPU_ADAPTER(move, &op_move<size_byte, cpu_ea_source(K),
//                                      cpu_ea_move_destination(K), cpu_register_field(K)>);
//     KORVO_CPU_FAMILY(op_move_b, move)
//
// A family's routines are numbered in the order of their keys; the dispatch
// builder numbers the table's words the same way.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "cpu/core.h"

// Every family, in the order their routines take in the routine table.
// The first is the shared illegal-instruction routine, which has no row:
// it serves every word that no row claims.
#define KORVO_CPU_FAMILIES(X)                                                                              \
    X(cpu_op_illegal)                                                                                      \
    /* line 0 */                                                                                           \
    X(op_ori_b) X(op_ori_w) X(op_ori_l) X(op_andi_b) X(op_andi_w) X(op_andi_l)                             \
    X(op_subi_b) X(op_subi_w) X(op_subi_l) X(op_addi_b) X(op_addi_w) X(op_addi_l)                          \
    X(op_eori_b) X(op_eori_w) X(op_eori_l) X(op_cmpi_b) X(op_cmpi_w) X(op_cmpi_l)                          \
    X(op_ori_ccr) X(op_andi_ccr) X(op_eori_ccr) X(op_ori_sr) X(op_andi_sr) X(op_eori_sr)                   \
    X(op_btst_dyn) X(op_bchg_dyn) X(op_bclr_dyn) X(op_bset_dyn)                                            \
    X(op_movep_w_to_reg) X(op_movep_l_to_reg) X(op_movep_w_to_mem) X(op_movep_l_to_mem)                    \
    X(op_btst_static) X(op_bchg_static) X(op_bclr_static) X(op_bset_static)                                \
    /* lines 1, 2, 3 and 7 */                                                                              \
    X(op_move_b) X(op_move_w) X(op_movea_w) X(op_move_l) X(op_movea_l) X(op_moveq)                         \
    /* line 4 */                                                                                           \
    X(op_negx_b) X(op_negx_w) X(op_negx_l) X(op_clr_b) X(op_clr_w) X(op_clr_l)                             \
    X(op_neg_b) X(op_neg_w) X(op_neg_l) X(op_not_b) X(op_not_w) X(op_not_l)                                \
    X(op_tst_b) X(op_tst_w) X(op_tst_l) X(op_nbcd) X(op_tas) X(op_swap) X(op_ext_w) X(op_ext_l)            \
    X(op_move_from_sr) X(op_chk_w) X(op_lea) X(op_move_to_ccr) X(op_move_to_sr) X(op_pea)                  \
    X(op_movem_w) X(op_movem_l)                                                                            \
    X(op_illegal_4afb) X(op_illegal) X(op_trap) X(op_link) X(op_unlk) X(op_move_to_usp)                    \
    X(op_move_from_usp) X(cpu_op_reset) X(op_nop) X(cpu_op_stop) X(cpu_op_rte) X(op_rts) X(op_trapv)       \
    X(op_rtr) X(op_jsr) X(op_jmp)                                                                          \
    /* line 5 */                                                                                           \
    X(op_addq_b) X(op_addq_w) X(op_addq_l) X(op_subq_b) X(op_subq_w) X(op_subq_l) X(op_scc) X(op_dbcc)     \
    /* line 6 */                                                                                           \
    X(cpu_branch_word_taken) X(op_bra_s) X(op_bsr_w) X(op_bsr_s) X(op_bcc_w) X(op_bcc_s)                   \
    /* lines 9, B and D */                                                                                 \
    X(op_sub) X(op_suba) X(op_subx) X(op_cmp) X(op_cmpa) X(op_cmpm) X(op_eor)                              \
    X(op_add) X(op_adda) X(op_addx)                                                                        \
    /* lines 8, C and E */                                                                                 \
    X(op_or) X(op_divu) X(op_divs) X(op_sbcd) X(op_and) X(op_mulu) X(op_muls) X(op_abcd) X(op_exg)         \
    X(op_asl) X(op_asr) X(op_lsl) X(op_lsr) X(op_roxl) X(op_roxr) X(op_rol) X(op_ror)                      \
    /* lines A and F */                                                                                    \
    X(cpu_op_line_a) X(cpu_op_line_f)

enum class CpuFamily : std::uint8_t {
#define KORVO_CPU_FAMILY_ENUM(family) family,
    KORVO_CPU_FAMILIES(KORVO_CPU_FAMILY_ENUM)
#undef KORVO_CPU_FAMILY_ENUM
};

#define KORVO_CPU_FAMILY_COUNT(family) +1
inline constexpr std::size_t cpu_family_count = 0 KORVO_CPU_FAMILIES(KORVO_CPU_FAMILY_COUNT);
#undef KORVO_CPU_FAMILY_COUNT

// The routines of one family, in the order of their keys.
using CpuRoutineSpan = std::span<const CpuRoutine>;

// Each family's routines come from the folder of its instruction group.
#define KORVO_CPU_FAMILY_DECLARE(family) CpuRoutineSpan cpu_routines_##family();
KORVO_CPU_FAMILIES(KORVO_CPU_FAMILY_DECLARE)
#undef KORVO_CPU_FAMILY_DECLARE

// ---------------------------------------------------------------------------
// Rows

// The field a routine reads from the opcode when it runs.
enum class CpuOpen : std::uint8_t {
    none,          // the routine serves one word
    reg,           // bits 2-0 where bits 5-3 are not mode 7 (each mode-7 form has routines of its own)
    reg_always,    // bits 2-0
    vector,        // bits 3-0: TRAP's vector
    data8,         // bits 7-0: MOVEQ's data
    displacement8, // bits 7-0, not 0: a short branch (0 selects the word form)
    line,          // bits 11-0: line A, line F
};

constexpr std::uint16_t cpu_ea_bit(CpuEa ea) { return static_cast<std::uint16_t>(1u << static_cast<unsigned>(ea)); }

// Classes of addressing forms, as sets of CpuEa bits.
inline constexpr std::uint16_t cpu_ea_all = 0x0FFF;
inline constexpr std::uint16_t cpu_ea_data = cpu_ea_all & ~cpu_ea_bit(CpuEa::an);
inline constexpr std::uint16_t cpu_ea_alterable = 0x01FF; // Dn to (xxx).L
inline constexpr std::uint16_t cpu_ea_data_alterable = cpu_ea_alterable & ~cpu_ea_bit(CpuEa::an);
inline constexpr std::uint16_t cpu_ea_memory_alterable = cpu_ea_data_alterable & ~cpu_ea_bit(CpuEa::dn);
inline constexpr std::uint16_t cpu_ea_control =
    cpu_ea_bit(CpuEa::ind) | cpu_ea_bit(CpuEa::disp) | cpu_ea_bit(CpuEa::index) | cpu_ea_bit(CpuEa::abs_w) |
    cpu_ea_bit(CpuEa::abs_l) | cpu_ea_bit(CpuEa::pc_disp) | cpu_ea_bit(CpuEa::pc_index);
inline constexpr std::uint16_t cpu_ea_movem_to_memory =
    (cpu_ea_control & cpu_ea_alterable) | cpu_ea_bit(CpuEa::predec);
inline constexpr std::uint16_t cpu_ea_movem_to_registers = cpu_ea_control | cpu_ea_bit(CpuEa::postinc);

// One row: the words w with (w & mask) == match whose addressing fields lie
// in the row's classes. Rows never overlap, so no row takes precedence.
struct CpuFamilyRow {
    std::uint16_t match;
    std::uint16_t mask;
    CpuFamily family;
    CpuOpen open;
    std::uint16_t ea = 0;      // forms allowed for the field in bits 5-0; 0: no such field
    std::uint16_t move_ea = 0; // forms allowed for MOVE's destination in bits 11-6; 0: none
};

namespace cpu_rows {
using F = CpuFamily;
using O = CpuOpen;
inline constexpr std::uint16_t all = cpu_ea_all, data = cpu_ea_data, alt = cpu_ea_alterable,
                               dalt = cpu_ea_data_alterable, malt = cpu_ea_memory_alterable,
                               control = cpu_ea_control, movem_mem = cpu_ea_movem_to_memory,
                               movem_reg = cpu_ea_movem_to_registers;

inline constexpr CpuFamilyRow table[] = {
    // Line 0: the immediate operations on data-alterable destinations ...
    {0x0000, 0xFFC0, F::op_ori_b, O::reg, dalt},   {0x0040, 0xFFC0, F::op_ori_w, O::reg, dalt},
    {0x0080, 0xFFC0, F::op_ori_l, O::reg, dalt},   {0x0200, 0xFFC0, F::op_andi_b, O::reg, dalt},
    {0x0240, 0xFFC0, F::op_andi_w, O::reg, dalt},  {0x0280, 0xFFC0, F::op_andi_l, O::reg, dalt},
    {0x0400, 0xFFC0, F::op_subi_b, O::reg, dalt},  {0x0440, 0xFFC0, F::op_subi_w, O::reg, dalt},
    {0x0480, 0xFFC0, F::op_subi_l, O::reg, dalt},  {0x0600, 0xFFC0, F::op_addi_b, O::reg, dalt},
    {0x0640, 0xFFC0, F::op_addi_w, O::reg, dalt},  {0x0680, 0xFFC0, F::op_addi_l, O::reg, dalt},
    {0x0A00, 0xFFC0, F::op_eori_b, O::reg, dalt},  {0x0A40, 0xFFC0, F::op_eori_w, O::reg, dalt},
    {0x0A80, 0xFFC0, F::op_eori_l, O::reg, dalt},  {0x0C00, 0xFFC0, F::op_cmpi_b, O::reg, dalt},
    {0x0C40, 0xFFC0, F::op_cmpi_w, O::reg, dalt},  {0x0C80, 0xFFC0, F::op_cmpi_l, O::reg, dalt},
    // ... and on CCR and SR, where the immediate sub-mode would be
    {0x003C, 0xFFFF, F::op_ori_ccr, O::none},      {0x023C, 0xFFFF, F::op_andi_ccr, O::none},
    {0x0A3C, 0xFFFF, F::op_eori_ccr, O::none},     {0x007C, 0xFFFF, F::op_ori_sr, O::none},
    {0x027C, 0xFFFF, F::op_andi_sr, O::none},      {0x0A7C, 0xFFFF, F::op_eori_sr, O::none},
    // the bit operations, bit number in a data register (bits 11-9, fixed) or immediate
    {0x0100, 0xF1C0, F::op_btst_dyn, O::reg, data}, {0x0140, 0xF1C0, F::op_bchg_dyn, O::reg, dalt},
    {0x0180, 0xF1C0, F::op_bclr_dyn, O::reg, dalt}, {0x01C0, 0xF1C0, F::op_bset_dyn, O::reg, dalt},
    {0x0108, 0xF1F8, F::op_movep_w_to_reg, O::reg_always}, {0x0148, 0xF1F8, F::op_movep_l_to_reg, O::reg_always},
    {0x0188, 0xF1F8, F::op_movep_w_to_mem, O::reg_always}, {0x01C8, 0xF1F8, F::op_movep_l_to_mem, O::reg_always},
    // BTST #n,#imm ($083C) is executed although the 68000 does not define it
    {0x0800, 0xFFC0, F::op_btst_static, O::reg, data}, {0x0840, 0xFFC0, F::op_bchg_static, O::reg, dalt},
    {0x0880, 0xFFC0, F::op_bclr_static, O::reg, dalt}, {0x08C0, 0xFFC0, F::op_bset_static, O::reg, dalt},

    // Lines 1, 3, 2: MOVE fixes source form, destination form and register.
    // MOVE.B An,<ea> is executed although the 68000 does not define it.
    {0x1000, 0xF000, F::op_move_b, O::reg, all, dalt},
    {0x3000, 0xF000, F::op_move_w, O::reg, all, dalt},
    {0x3040, 0xF1C0, F::op_movea_w, O::reg, all},
    {0x2000, 0xF000, F::op_move_l, O::reg, all, dalt},
    {0x2040, 0xF1C0, F::op_movea_l, O::reg, all},
    // Line 7
    {0x7000, 0xF100, F::op_moveq, O::data8},

    // Line 4: single-operand operations
    {0x4000, 0xFFC0, F::op_negx_b, O::reg, dalt}, {0x4040, 0xFFC0, F::op_negx_w, O::reg, dalt},
    {0x4080, 0xFFC0, F::op_negx_l, O::reg, dalt}, {0x4200, 0xFFC0, F::op_clr_b, O::reg, dalt},
    {0x4240, 0xFFC0, F::op_clr_w, O::reg, dalt},  {0x4280, 0xFFC0, F::op_clr_l, O::reg, dalt},
    {0x4400, 0xFFC0, F::op_neg_b, O::reg, dalt},  {0x4440, 0xFFC0, F::op_neg_w, O::reg, dalt},
    {0x4480, 0xFFC0, F::op_neg_l, O::reg, dalt},  {0x4600, 0xFFC0, F::op_not_b, O::reg, dalt},
    {0x4640, 0xFFC0, F::op_not_w, O::reg, dalt},  {0x4680, 0xFFC0, F::op_not_l, O::reg, dalt},
    {0x4A00, 0xFFC0, F::op_tst_b, O::reg, dalt},  {0x4A40, 0xFFC0, F::op_tst_w, O::reg, dalt},
    {0x4A80, 0xFFC0, F::op_tst_l, O::reg, dalt},  {0x4800, 0xFFC0, F::op_nbcd, O::reg, dalt},
    {0x4AC0, 0xFFC0, F::op_tas, O::reg, dalt},
    {0x4840, 0xFFF8, F::op_swap, O::reg_always},  {0x4880, 0xFFF8, F::op_ext_w, O::reg_always},
    {0x48C0, 0xFFF8, F::op_ext_l, O::reg_always},
    // LEA, PEA, CHK and the status-register moves
    {0x40C0, 0xFFC0, F::op_move_from_sr, O::reg, dalt}, {0x4180, 0xF1C0, F::op_chk_w, O::reg, data},
    {0x41C0, 0xF1C0, F::op_lea, O::reg, control},       {0x44C0, 0xFFC0, F::op_move_to_ccr, O::reg, data},
    {0x46C0, 0xFFC0, F::op_move_to_sr, O::reg, data},   {0x4840, 0xFFC0, F::op_pea, O::reg, control},
    // MOVEM, both directions
    {0x4880, 0xFFC0, F::op_movem_w, O::reg, movem_mem}, {0x48C0, 0xFFC0, F::op_movem_l, O::reg, movem_mem},
    {0x4C80, 0xFFC0, F::op_movem_w, O::reg, movem_reg}, {0x4CC0, 0xFFC0, F::op_movem_l, O::reg, movem_reg},
    // program control; $4AFB (TAS (d8,PC,Xn)) and ILLEGAL have routines of their own
    {0x4AFB, 0xFFFF, F::op_illegal_4afb, O::none}, {0x4AFC, 0xFFFF, F::op_illegal, O::none},
    {0x4E40, 0xFFF0, F::op_trap, O::vector},
    {0x4E50, 0xFFF8, F::op_link, O::reg_always},   {0x4E58, 0xFFF8, F::op_unlk, O::reg_always},
    {0x4E60, 0xFFF8, F::op_move_to_usp, O::reg_always}, {0x4E68, 0xFFF8, F::op_move_from_usp, O::reg_always},
    {0x4E70, 0xFFFF, F::cpu_op_reset, O::none},    {0x4E71, 0xFFFF, F::op_nop, O::none},
    {0x4E72, 0xFFFF, F::cpu_op_stop, O::none},     {0x4E73, 0xFFFF, F::cpu_op_rte, O::none},
    {0x4E75, 0xFFFF, F::op_rts, O::none},          {0x4E76, 0xFFFF, F::op_trapv, O::none},
    {0x4E77, 0xFFFF, F::op_rtr, O::none},
    {0x4E80, 0xFFC0, F::op_jsr, O::reg, control},  {0x4EC0, 0xFFC0, F::op_jmp, O::reg, control},

    // Line 5: ADDQ and SUBQ fix their data; Scc and DBcc their condition
    {0x5000, 0xF1C0, F::op_addq_b, O::reg, dalt}, {0x5040, 0xF1C0, F::op_addq_w, O::reg, alt},
    {0x5080, 0xF1C0, F::op_addq_l, O::reg, alt},  {0x5100, 0xF1C0, F::op_subq_b, O::reg, dalt},
    {0x5140, 0xF1C0, F::op_subq_w, O::reg, alt},  {0x5180, 0xF1C0, F::op_subq_l, O::reg, alt},
    {0x50C0, 0xF0C0, F::op_scc, O::reg, dalt},    {0x50C8, 0xF0F8, F::op_dbcc, O::reg_always},

    // Line 6: a low byte of 0 selects the word form; conditions 2-15 in three rows each
    {0x6000, 0xFFFF, F::cpu_branch_word_taken, O::none}, {0x6100, 0xFFFF, F::op_bsr_w, O::none},
    {0x6000, 0xFF00, F::op_bra_s, O::displacement8},     {0x6100, 0xFF00, F::op_bsr_s, O::displacement8},
    {0x6200, 0xFEFF, F::op_bcc_w, O::none}, {0x6400, 0xFCFF, F::op_bcc_w, O::none},
    {0x6800, 0xF8FF, F::op_bcc_w, O::none}, {0x6200, 0xFE00, F::op_bcc_s, O::displacement8},
    {0x6400, 0xFC00, F::op_bcc_s, O::displacement8}, {0x6800, 0xF800, F::op_bcc_s, O::displacement8},

    // Line 8: OR both ways, DIVU, DIVS, SBCD
    {0x8000, 0xF1C0, F::op_or, O::reg, data}, {0x8040, 0xF1C0, F::op_or, O::reg, data},
    {0x8080, 0xF1C0, F::op_or, O::reg, data}, {0x8100, 0xF1C0, F::op_or, O::reg, malt},
    {0x8140, 0xF1C0, F::op_or, O::reg, malt}, {0x8180, 0xF1C0, F::op_or, O::reg, malt},
    {0x80C0, 0xF1C0, F::op_divu, O::reg, data}, {0x81C0, 0xF1C0, F::op_divs, O::reg, data},
    {0x8100, 0xF1F8, F::op_sbcd, O::reg_always}, {0x8108, 0xF1F8, F::op_sbcd, O::reg_always},
    // Line 9: SUB both ways, SUBA, SUBX
    {0x9000, 0xF1C0, F::op_sub, O::reg, data}, {0x9040, 0xF1C0, F::op_sub, O::reg, all},
    {0x9080, 0xF1C0, F::op_sub, O::reg, all},  {0x9100, 0xF1C0, F::op_sub, O::reg, malt},
    {0x9140, 0xF1C0, F::op_sub, O::reg, malt}, {0x9180, 0xF1C0, F::op_sub, O::reg, malt},
    {0x90C0, 0xF1C0, F::op_suba, O::reg, all}, {0x91C0, 0xF1C0, F::op_suba, O::reg, all},
    {0x9100, 0xF1F8, F::op_subx, O::reg_always}, {0x9108, 0xF1F8, F::op_subx, O::reg_always},
    {0x9140, 0xF1F8, F::op_subx, O::reg_always}, {0x9148, 0xF1F8, F::op_subx, O::reg_always},
    {0x9180, 0xF1F8, F::op_subx, O::reg_always}, {0x9188, 0xF1F8, F::op_subx, O::reg_always},
    // Line B: CMP, CMPA, EOR, CMPM
    {0xB000, 0xF1C0, F::op_cmp, O::reg, data}, {0xB040, 0xF1C0, F::op_cmp, O::reg, all},
    {0xB080, 0xF1C0, F::op_cmp, O::reg, all},  {0xB0C0, 0xF1C0, F::op_cmpa, O::reg, all},
    {0xB1C0, 0xF1C0, F::op_cmpa, O::reg, all},
    {0xB100, 0xF1C0, F::op_eor, O::reg, dalt}, {0xB140, 0xF1C0, F::op_eor, O::reg, dalt},
    {0xB180, 0xF1C0, F::op_eor, O::reg, dalt},
    {0xB108, 0xF1F8, F::op_cmpm, O::reg_always}, {0xB148, 0xF1F8, F::op_cmpm, O::reg_always},
    {0xB188, 0xF1F8, F::op_cmpm, O::reg_always},
    // Line C: AND both ways, MULU, MULS, ABCD, EXG
    {0xC000, 0xF1C0, F::op_and, O::reg, data}, {0xC040, 0xF1C0, F::op_and, O::reg, data},
    {0xC080, 0xF1C0, F::op_and, O::reg, data}, {0xC100, 0xF1C0, F::op_and, O::reg, malt},
    {0xC140, 0xF1C0, F::op_and, O::reg, malt}, {0xC180, 0xF1C0, F::op_and, O::reg, malt},
    {0xC0C0, 0xF1C0, F::op_mulu, O::reg, data}, {0xC1C0, 0xF1C0, F::op_muls, O::reg, data},
    {0xC100, 0xF1F8, F::op_abcd, O::reg_always}, {0xC108, 0xF1F8, F::op_abcd, O::reg_always},
    {0xC140, 0xF1F8, F::op_exg, O::reg_always},  {0xC148, 0xF1F8, F::op_exg, O::reg_always},
    {0xC188, 0xF1F8, F::op_exg, O::reg_always},
    // Line D: ADD both ways, ADDA, ADDX
    {0xD000, 0xF1C0, F::op_add, O::reg, data}, {0xD040, 0xF1C0, F::op_add, O::reg, all},
    {0xD080, 0xF1C0, F::op_add, O::reg, all},  {0xD100, 0xF1C0, F::op_add, O::reg, malt},
    {0xD140, 0xF1C0, F::op_add, O::reg, malt}, {0xD180, 0xF1C0, F::op_add, O::reg, malt},
    {0xD0C0, 0xF1C0, F::op_adda, O::reg, all}, {0xD1C0, 0xF1C0, F::op_adda, O::reg, all},
    {0xD100, 0xF1F8, F::op_addx, O::reg_always}, {0xD108, 0xF1F8, F::op_addx, O::reg_always},
    {0xD140, 0xF1F8, F::op_addx, O::reg_always}, {0xD148, 0xF1F8, F::op_addx, O::reg_always},
    {0xD180, 0xF1F8, F::op_addx, O::reg_always}, {0xD188, 0xF1F8, F::op_addx, O::reg_always},
    // Line E: register forms fix the count (or its register) and size; memory forms shift a word by one.
    // Type in bits 4-3 (register) or 10-9 (memory): AS, LS, ROX, RO; bit 8 set: left.
    {0xE000, 0xF1D8, F::op_asr, O::reg_always}, {0xE040, 0xF1D8, F::op_asr, O::reg_always},
    {0xE080, 0xF1D8, F::op_asr, O::reg_always}, {0xE0C0, 0xFFC0, F::op_asr, O::reg, malt},
    {0xE100, 0xF1D8, F::op_asl, O::reg_always}, {0xE140, 0xF1D8, F::op_asl, O::reg_always},
    {0xE180, 0xF1D8, F::op_asl, O::reg_always}, {0xE1C0, 0xFFC0, F::op_asl, O::reg, malt},
    {0xE008, 0xF1D8, F::op_lsr, O::reg_always}, {0xE048, 0xF1D8, F::op_lsr, O::reg_always},
    {0xE088, 0xF1D8, F::op_lsr, O::reg_always}, {0xE2C0, 0xFFC0, F::op_lsr, O::reg, malt},
    {0xE108, 0xF1D8, F::op_lsl, O::reg_always}, {0xE148, 0xF1D8, F::op_lsl, O::reg_always},
    {0xE188, 0xF1D8, F::op_lsl, O::reg_always}, {0xE3C0, 0xFFC0, F::op_lsl, O::reg, malt},
    {0xE010, 0xF1D8, F::op_roxr, O::reg_always}, {0xE050, 0xF1D8, F::op_roxr, O::reg_always},
    {0xE090, 0xF1D8, F::op_roxr, O::reg_always}, {0xE4C0, 0xFFC0, F::op_roxr, O::reg, malt},
    {0xE110, 0xF1D8, F::op_roxl, O::reg_always}, {0xE150, 0xF1D8, F::op_roxl, O::reg_always},
    {0xE190, 0xF1D8, F::op_roxl, O::reg_always}, {0xE5C0, 0xFFC0, F::op_roxl, O::reg, malt},
    {0xE018, 0xF1D8, F::op_ror, O::reg_always}, {0xE058, 0xF1D8, F::op_ror, O::reg_always},
    {0xE098, 0xF1D8, F::op_ror, O::reg_always}, {0xE6C0, 0xFFC0, F::op_ror, O::reg, malt},
    {0xE118, 0xF1D8, F::op_rol, O::reg_always}, {0xE158, 0xF1D8, F::op_rol, O::reg_always},
    {0xE198, 0xF1D8, F::op_rol, O::reg_always}, {0xE7C0, 0xFFC0, F::op_rol, O::reg, malt},

    // Lines A and F: one routine each for all 4,096 words
    {0xA000, 0xF000, F::cpu_op_line_a, O::line}, {0xF000, 0xF000, F::cpu_op_line_f, O::line},
};
} // namespace cpu_rows

inline constexpr std::span<const CpuFamilyRow> k_cpu_family_rows{cpu_rows::table};

constexpr bool cpu_row_holds(const CpuFamilyRow& row, std::uint32_t opcode)
{
    if ((opcode & row.mask) != row.match)
        return false;
    if (row.ea && !(row.ea & cpu_ea_bit(cpu_ea_source(opcode))))
        return false;
    if (row.move_ea && !(row.move_ea & cpu_ea_bit(cpu_ea_move_destination(opcode))))
        return false;
    return row.open != CpuOpen::displacement8 || (opcode & 0xFF) != 0;
}

// The routine's key: the word with its open field cleared.
constexpr std::uint16_t cpu_row_key(const CpuFamilyRow& row, std::uint32_t opcode)
{
    std::uint32_t open = 0;
    switch (row.open) {
    case CpuOpen::none: break;
    case CpuOpen::reg: open = ((opcode >> 3) & 7) == 7 ? 0 : 7; break;
    case CpuOpen::reg_always: open = 7; break;
    case CpuOpen::vector: open = 0xF; break;
    case CpuOpen::data8:
    case CpuOpen::displacement8: open = 0xFF; break;
    case CpuOpen::line: open = 0xFFF; break;
    }
    return static_cast<std::uint16_t>(opcode & ~open);
}

// Calls f(opcode, key) for every word of the row, in ascending order.
template <class F>
constexpr void cpu_row_for_each(const CpuFamilyRow& row, F f)
{
    const std::uint32_t free = ~static_cast<std::uint32_t>(row.mask) & 0xFFFF;
    std::uint32_t bits = 0;
    do {
        const std::uint32_t opcode = row.match | bits;
        if (cpu_row_holds(row, opcode))
            f(opcode, cpu_row_key(row, opcode));
        bits = (bits - free) & free; // the next subset of the free bits
    } while (bits != 0);
}

// ---------------------------------------------------------------------------
// A family's routines, produced at compile time from its rows.

template <CpuFamily Family>
constexpr std::size_t cpu_family_size()
{
    std::size_t count = 0;
    for (const CpuFamilyRow& row : cpu_rows::table) {
        if (row.family != Family)
            continue;
        int last = -1; // keys grow with the words within a row
        cpu_row_for_each(row, [&](std::uint32_t, std::uint16_t key) {
            if (key != last)
                ++count;
            last = key;
        });
    }
    return count;
}

template <CpuFamily Family>
inline constexpr auto k_cpu_family_keys = [] {
    std::array<std::uint16_t, cpu_family_size<Family>()> keys{};
    std::size_t count = 0;
    for (const CpuFamilyRow& row : cpu_rows::table) {
        if (row.family != Family)
            continue;
        int last = -1;
        cpu_row_for_each(row, [&](std::uint32_t, std::uint16_t key) {
            if (key != last)
                keys[count++] = key;
            last = key;
        });
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}();

template <CpuFamily Family, class Adapter, std::size_t... I>
constexpr std::array<CpuRoutine, sizeof...(I)> cpu_family_table(std::index_sequence<I...>)
{
    return {Adapter::template routine<k_cpu_family_keys<Family>[I]>...};
}

template <CpuFamily Family, class Adapter>
constexpr auto cpu_family_table()
{
    return cpu_family_table<Family, Adapter>(std::make_index_sequence<k_cpu_family_keys<Family>.size()>{});
}

// KORVO_CPU_ADAPTER(name, expression): the routine of key K, as a CpuRoutine
// expression in K (usually &template<arguments computed from K>).
#define KORVO_CPU_ADAPTER(name, ...)                                                                      \
    struct name##_adapter {                                                                               \
        template <std::uint16_t K>                                                                        \
        static constexpr CpuRoutine routine = __VA_ARGS__;                                                \
    }

// KORVO_CPU_FAMILY(family, adapter name): defines the family's routine list.
#define KORVO_CPU_FAMILY(family, adapter)                                                                 \
    CpuRoutineSpan cpu_routines_##family()                                                                \
    {                                                                                                     \
        static constexpr auto routines = cpu_family_table<CpuFamily::family, adapter##_adapter>();        \
        return routines;                                                                                  \
    }
