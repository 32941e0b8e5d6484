// LEA, PEA, CHK and the status-register moves (line 4), and MOVEM.
//
// Every routine here makes its accesses first, at the cycle time at which
// the instruction began, and charges its time after the last one; MOVEM
// alone charges as it goes, one register at a time.
#pragma once

#include <array>

#include "cpu/families.h"

// CHK and the status-register moves take a time of their own on a data
// register and in memory, plus the operand's address time in memory, as
// the 68000's timing tables give them (word operands only).
//                                                 Dn  memory  (no long forms)
inline constexpr CpuTimingRow k_chk_timing          {10, 10, 0, 0};
inline constexpr CpuTimingRow k_chk_trap_timing     {40, 40, 0, 0}; // the whole exception included
inline constexpr CpuTimingRow k_move_from_sr_timing { 6,  8, 0, 0};
inline constexpr CpuTimingRow k_move_to_sr_timing   {12, 12, 0, 0}; // MOVE to CCR alike

// LEA, PEA and MOVEM have a time per addressing form: one entry per CpuEa,
// in the order of the columns below; 0 where the family has no such form.
struct CpuFormCycles {
    std::array<std::int32_t, 12> by_form;
    constexpr std::int32_t operator[](CpuEa form) const { return by_form[static_cast<unsigned>(form)]; }
};

//                                                       Dn An (An) (An)+ -(An) (d16,An) (d8,An,Xn) (xxx).W (xxx).L (d16,PC) (d8,PC,Xn) #imm
inline constexpr CpuFormCycles k_lea_cycles                {{0, 0,  4,    0,    0,       8,        16,       8,     12,       8,        12,   0}};
inline constexpr CpuFormCycles k_pea_cycles                {{0, 0, 12,    0,    0,      16,        20,      16,     20,      16,        20,   0}};
// MOVEM's base counts; each register adds 4 (.W) or 8 (.L).
inline constexpr CpuFormCycles k_movem_to_memory_cycles    {{0, 0,  8,    0,    8,      12,        14,      12,     16,       0,         0,   0}};
inline constexpr CpuFormCycles k_movem_to_registers_cycles {{0, 0, 12,   12,    0,      16,        18,      16,     20,      16,        18,   0}};

// LEA <ea>,An: the whole 32-bit address, nothing read, no flag changed.
// (d8,An,Xn) takes 16 here, (d8,PC,Xn) the 68000's 12.
template <unsigned AddrReg, CpuEa Src>
void op_lea(std::uint32_t opcode)
{
    g_cpu_context.a[AddrReg] = cpu_ea_address<Src>(opcode & 7);
    cpu_finish_exact(k_lea_cycles[Src]);
    cpu_instruction_end();
}

// PEA <ea>: the address is formed before A7 moves, so PEA (A7) pushes the
// value A7 had before the instruction; A7 drops only once the push is made.
template <CpuEa Src>
void op_pea(std::uint32_t opcode)
{
    const std::uint32_t address = cpu_ea_address<Src>(opcode & 7);
    const std::uint32_t sp = g_cpu_context.a[7] - 4;
    cpu_write<size_long>(sp, address);
    g_cpu_context.a[7] = sp;
    cpu_finish_exact(k_pea_cycles[Src]);
    cpu_instruction_end();
}

// CHK.W <ea>,Dn: traps through vector 6 when Dn.W is negative (N set) or
// above the bound (N clear), with the next instruction's address stacked.
// Z, V and C end up clear on every path (the 68000 leaves them undefined);
// X is never touched. Each path clears or leaves the credit by its own time.
template <unsigned DataReg, CpuEa Src>
void op_chk_w(std::uint32_t opcode)
{
    const CpuOperand<Src, size_word> source(opcode & 7);
    const auto bound = static_cast<std::int16_t>(source.read());
    source.step();
    const auto value = static_cast<std::int16_t>(g_cpu_context.d[DataReg]);
    cpu_set_flags(value < 0, false, false, false);
    if (value < 0 || value > bound) {
        cpu_exception(6);
        cpu_finish_exact(cpu_timing<size_word, Src>(k_chk_trap_timing));
    } else {
        cpu_finish_exact(cpu_timing<size_word, Src>(k_chk_timing));
    }
    cpu_instruction_end();
}

// MOVE from SR: not privileged on the 68000. The destination is written
// without being read first; a data register keeps its upper word.
template <CpuEa Dst>
void op_move_from_sr(std::uint32_t opcode)
{
    const CpuOperand<Dst, size_word> destination(opcode & 7);
    destination.write(cpu_get_sr());
    destination.step();
    cpu_finish_exact(cpu_timing<size_word, Dst>(k_move_from_sr_timing));
    cpu_instruction_end();
}

// MOVE <ea>,CCR: the low byte of the word; the system byte stays.
template <CpuEa Src>
void op_move_to_ccr(std::uint32_t opcode)
{
    const CpuOperand<Src, size_word> source(opcode & 7);
    const std::uint32_t value = source.read();
    source.step();
    cpu_set_ccr(value);
    cpu_finish_exact(cpu_timing<size_word, Src>(k_move_to_sr_timing));
    cpu_instruction_end();
}

// MOVE <ea>,SR: privileged, tested before any extension word is taken. The
// source's register is stepped before the new SR can switch stacks, so
// MOVE (A7)+,SR steps the supervisor stack pointer. The credit is never
// changed. The new mask and T bit take effect before the next instruction.
template <CpuEa Src>
void op_move_to_sr(std::uint32_t opcode)
{
    if (!cpu_supervisor())
        return cpu_privilege_violation();
    const CpuOperand<Src, size_word> source(opcode & 7);
    const std::uint32_t value = source.read();
    source.step();
    cpu_set_sr(value);
    cpu_finish_exact<CpuCredit::leave>(cpu_timing<size_word, Src>(k_move_to_sr_timing));
    cpu_instruction_end_sr_changed();
}

// The registers named by each half of a MOVEM list (a byte of it): how
// many, and their numbers within the half in ascending order.
struct CpuMovemHalf {
    std::uint8_t count;
    std::uint8_t registers[8];
};

inline constexpr auto k_movem_halves = [] {
    std::array<CpuMovemHalf, 256> halves{};
    for (unsigned bits = 0; bits < 256; ++bits)
        for (std::uint8_t r = 0; r < 8; ++r)
            if (bits & (1u << r))
                halves[bits].registers[halves[bits].count++] = r;
    return halves;
}();

// The registers a MOVEM list names, in the order of its transfers, each
// handed to `transfer`: D0-D7 then A0-A7 (bits 0-15), or for -(An), whose
// list runs the other way, A7 down to A0 then D7 down to D0.
template <bool Reversed, class Transfer>
[[gnu::always_inline]] inline void cpu_movem_each(std::uint32_t list, Transfer transfer)
{
    const auto half = [&](const CpuMovemHalf& named, std::uint32_t* bank) {
        for (unsigned k = 0; k < named.count; ++k)
            transfer(bank[Reversed ? 7 - named.registers[k] : named.registers[k]]);
    };
    half(k_movem_halves[list & 0xFF], Reversed ? g_cpu_context.a : g_cpu_context.d);
    half(k_movem_halves[list >> 8], Reversed ? g_cpu_context.d : g_cpu_context.a);
}

// MOVEM: one routine per size, direction and addressing form.
//
// The address is held apart from the registers, so a list that loads the
// base register does not move the later transfers. Each register's 4 (.W)
// or 8 (.L) cycles are charged right after its transfer, in the -(An) form
// right before its write, so a device sees each transfer at its own time;
// the base count comes last. (An)+ and -(An) write the register back only
// once every transfer is made: a fault leaves it as it was, and (An)+ wins
// over a value the list loaded into An. -(An) stores An as it was at the
// start, and memory holds D0 lowest as in the other forms.
//
// Where the whole run of transfers lies in plain memory that no device
// sees and no transfer can fault (bus_detail::plain_run), the registers
// move straight to or from host memory and their cycles are charged in
// one; elsewhere the routine hands the transfers to cpu_movem_one_by_one.

// The last part of MOVEM's routine: the base count, last_cycles and the
// credit. last_cycles holds the base count alone; (d8,An,Xn) and (d8,PC,Xn)
// (14 and 18) leave the credit, the others clear it.
template <bool ToRegisters, CpuEa Ea>
inline void cpu_movem_end(unsigned reg, std::uint32_t address)
{
    if constexpr (Ea == CpuEa::postinc || Ea == CpuEa::predec)
        g_cpu_context.a[reg] = address;
    cpu_finish_exact(ToRegisters ? k_movem_to_registers_cycles[Ea] : k_movem_to_memory_cycles[Ea]);
    cpu_instruction_end();
}

// The transfers one by one through the bus routines, then the end; out of
// line, so that a routine moving plain memory has no call to make room for.
template <CpuSize S, bool ToRegisters, CpuEa Ea>
[[gnu::noinline]] void cpu_movem_one_by_one(std::uint32_t list, unsigned reg, std::uint32_t address)
{
    constexpr std::int32_t per_register = S == size_word ? 4 : 8;
    if constexpr (Ea == CpuEa::predec) {
        cpu_movem_each<true>(list, [&](std::uint32_t& r) {
            cpu_charge(per_register);
            address -= S;
            cpu_write<S>(address, r);
        });
    } else {
        cpu_movem_each<false>(list, [&](std::uint32_t& r) {
            if constexpr (ToRegisters)
                r = cpu_sign_extend<S>(cpu_read<S>(address));
            else
                cpu_write<S>(address, r);
            address += S;
            cpu_charge(per_register);
        });
    }
    cpu_movem_end<ToRegisters, Ea>(reg, address);
}

template <CpuSize S, bool ToRegisters, CpuEa Ea>
void op_movem(std::uint32_t opcode)
{
    static_assert(S != size_byte);
    constexpr bool predec = Ea == CpuEa::predec;
    constexpr std::int32_t per_register = S == size_word ? 4 : 8;
    const std::uint32_t list = cpu_fetch_word();
    const unsigned reg = opcode & 7;
    std::uint32_t address;
    if constexpr (Ea == CpuEa::postinc || predec)
        address = g_cpu_context.a[reg];
    else
        address = cpu_ea_address<Ea>(reg);

    const unsigned count = k_movem_halves[list & 0xFF].count + k_movem_halves[list >> 8].count;
    const std::uint32_t bytes = count * S;
    const std::uint32_t lowest = predec ? address - bytes : address;
    std::uint8_t* run = count ? bus_detail::plain_run<!ToRegisters, S>(lowest, bytes) : nullptr;
    if (!run)
        return cpu_movem_one_by_one<S, ToRegisters, Ea>(list, reg, address);
    if constexpr (predec) {
        run += bytes;
        cpu_movem_each<true>(list, [&](std::uint32_t& r) { bus_detail::store<S>(run -= S, r); });
    } else {
        cpu_movem_each<false>(list, [&](std::uint32_t& r) {
            if constexpr (ToRegisters)
                r = cpu_sign_extend<S>(bus_detail::load<S>(run));
            else
                bus_detail::store<S>(run, r);
            run += S;
        });
    }
    g_cpu_core.access_address = predec ? lowest : address + bytes - S; // the last transfer's
    cpu_charge(per_register * static_cast<std::int32_t>(count));
    cpu_movem_end<ToRegisters, Ea>(reg, predec ? lowest : address + bytes);
}

KORVO_CPU_ADAPTER(move_from_sr, &op_move_from_sr<cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(chk_w, &op_chk_w<cpu_register_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(lea, &op_lea<cpu_register_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(move_to_ccr, &op_move_to_ccr<cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(move_to_sr, &op_move_to_sr<cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(pea, &op_pea<cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(movem, &op_movem<(K & 0x40) ? size_long : size_word, (K & 0x400) != 0, cpu_ea_source(K)>);
