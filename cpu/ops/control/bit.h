// Bit operations of line 0, BTST, BCHG, BCLR and BSET with the bit number
// in a data register or an immediate word, and MOVEP.
#pragma once

#include "cpu/families.h"

// The operation field, bits 7-6.
enum class CpuBitOp : unsigned { btst, bchg, bclr, bset };

// The 68000's bit-manipulation times: on a data register, and on a memory
// byte before its effective-address time is added. The 68000 takes less on
// a register for a bit number below 16 (BCLR also 2 more above it); here a
// register form always takes the one time of this table.
struct CpuBitTimes {
    std::int32_t dynamic_register, dynamic_memory, static_register, static_memory;
};
//                                           Dn,Dm Dn,M #,Dm #,M
inline constexpr CpuBitTimes k_bit_times[] = {{6, 4, 10, 8},    // BTST
                                              {8, 8, 12, 12},   // BCHG
                                              {8, 8, 12, 12},   // BCLR
                                              {8, 8, 12, 12}};  // BSET

template <CpuBitOp Op, bool Static, CpuEa Dst>
inline constexpr std::int32_t k_bit_cycles = [] {
    const CpuBitTimes& t = k_bit_times[static_cast<unsigned>(Op)];
    if (Dst == CpuEa::dn)
        return Static ? t.static_register : t.dynamic_register;
    return (Static ? t.static_memory : t.dynamic_memory) + cpu_ea_time(size_byte, Dst);
}();

// The body both bit-number sources share. On a data register the bit
// number counts modulo 32, on a memory byte (or BTST's immediate byte)
// modulo 8. Z is the tested bit inverted, set before the byte is written
// back; N, V, C and X stay.
template <CpuBitOp Op, bool Static, CpuEa Dst>
void cpu_bit_operation(std::uint32_t reg, std::uint32_t number)
{
    const auto change = [](std::uint32_t value, std::uint32_t bit) {
        if constexpr (Op == CpuBitOp::bchg)
            return value ^ bit;
        else if constexpr (Op == CpuBitOp::bclr)
            return value & ~bit;
        else
            return value | bit;
    };
    if constexpr (Dst == CpuEa::dn) {
        std::uint32_t& d = g_cpu_context.d[reg];
        const std::uint32_t bit = 1u << (number & 31);
        cpu_set_flag_z(!(d & bit));
        if constexpr (Op != CpuBitOp::btst)
            d = change(d, bit);
    } else {
        const CpuOperand<Dst, size_byte> destination(reg);
        const std::uint32_t value = destination.read();
        const std::uint32_t bit = 1u << (number & 7);
        cpu_set_flag_z(!(value & bit));
        if constexpr (Op != CpuBitOp::btst)
            destination.write(change(value, bit));
        destination.step();
    }
    cpu_finish_exact(k_bit_cycles<Op, Static, Dst>);
    cpu_instruction_end();
}

// One routine per operation, bit-number register (bits 11-9) and destination
// form; only the low byte of the register counts.
template <CpuBitOp Op, unsigned NumberReg, CpuEa Dst>
void op_bit_dynamic(std::uint32_t opcode)
{
    cpu_bit_operation<Op, false, Dst>(opcode & 7, g_cpu_context.d[NumberReg] & 0xFF);
}

// The bit number is the low byte of the first extension word, which comes
// before the destination's. BTST #n,#imm ($083C) is one of these routines,
// executed although the 68000 does not define it: three words, 12 cycles.
template <CpuBitOp Op, CpuEa Dst>
void op_bit_static(std::uint32_t opcode)
{
    const std::uint32_t number = cpu_fetch_word() & 0xFF;
    cpu_bit_operation<Op, true, Dst>(opcode & 7, number);
}

// MOVEP: 16 cycles for a word, 24 for a long, either way.
template <CpuSize S>
inline constexpr std::int32_t k_movep_cycles = S == size_long ? 24 : 16;

// One routine per size, direction and data register; Ay is bits 2-0.
// The bytes go to or come from every second address from (d16,Ay) on, most
// significant first, through byte accesses (so an odd address is fine). No
// flag changes. A fault keeps the bytes already written, and a read that
// faults leaves Dx as it was.
template <CpuSize S, bool ToMemory, unsigned DataReg>
void op_movep(std::uint32_t opcode)
{
    const std::uint32_t address = g_cpu_context.a[opcode & 7] + cpu_sign_extend<size_word>(cpu_fetch_word());
    std::uint32_t& d = g_cpu_context.d[DataReg];
    constexpr int bytes = S;
    if constexpr (ToMemory) {
        for (int i = 0; i < bytes; ++i)
            bus_write_byte(address + 2u * i, (d >> (8 * (bytes - 1 - i))) & 0xFF);
    } else {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | bus_read_byte(address + 2u * i);
        cpu_write_low<S>(d, value);
    }
    cpu_finish_exact(k_movep_cycles<S>);
    cpu_instruction_end();
}

KORVO_CPU_ADAPTER(bit_dynamic, &op_bit_dynamic<CpuBitOp((K >> 6) & 3), cpu_register_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(bit_static, &op_bit_static<CpuBitOp((K >> 6) & 3), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(movep, &op_movep<(K & 0x40) ? size_long : size_word, (K & 0x80) != 0, cpu_register_field(K)>);
