// Logic, multiply, divide, BCD and shifts (lines 8, C and E): OR, DIVU,
// DIVS, SBCD, AND, MULU, MULS, ABCD, EXG and the shifts and rotates.
//
// Every routine fixes the register of bits 11-9 and the form; the register
// of bits 2-0 is read.
#pragma once

#include <bit>
#include <type_traits>

#include "cpu/families.h"
#include "cpu/ops/alu.h"

// ---------------------------------------------------------------------------
// Cycle tables. DIVU, DIVS, MULU, MULS and the memory shifts work on words,
// so each adds its source's effective-address time of a word operand.

// The 68000's DIVU.W and DIVS.W take a time that depends on the operands
// (up to 140 and 158 before the source's time, and less when the quotient
// overflows); this core charges one time whatever the operands and the
// result: 133 for DIVU, 150 for DIVS. A zero divisor traps after 38.
inline constexpr int k_divu_cycles = 133;
inline constexpr int k_divs_cycles = 150;
inline constexpr int k_divide_by_zero_cycles = 38;

// MULU.W and MULS.W: 38 + 2n + the source's time, n counted from the
// source's bits.
inline constexpr int k_multiply_cycles = 38;

// ABCD and SBCD.
inline constexpr int k_bcd_register_cycles = 6; // Dy,Dx
inline constexpr int k_bcd_memory_cycles = 18;  // -(Ay),-(Ax)

// EXG: 6, which pairs with the instruction after it.
inline constexpr int k_exg_cycles = 6;

// Shifts and rotates: a register takes base + 2 per step; a memory word
// (one step) 8 + the word time of its form.
template <CpuSize S>
inline constexpr int k_shift_register_base = S == size_long ? 8 : 6;
inline constexpr int k_shift_memory_base = 8;

// ---------------------------------------------------------------------------
// AND and OR <ea>,Dn (ToMemory false) and Dn,<ea> (true): ADD's split
// charge, its accesses and its cycle table, with N and Z from the result and
// V and C cleared.
template <bool And, CpuSize S, bool ToMemory, unsigned Reg, CpuEa Ea>
void op_and_or(std::uint32_t opcode)
{
    using Op = std::conditional_t<And, CpuAluLogic<std::bit_and<>>, CpuAluLogic<std::bit_or<>>>;
    op_alu_split<Op, S, ToMemory, Reg, Ea>(opcode);
}

// ---------------------------------------------------------------------------
// DIVU and DIVS.

namespace logic_detail {

// The quotient in the low word and the remainder in the high word, or false
// when the quotient does not fit 16 bits (Dx then stays as it was).
inline bool divide_unsigned(std::uint32_t dividend, std::uint32_t divisor, std::uint32_t& result)
{
    const std::uint32_t quotient = dividend / divisor;
    if (quotient > 0xFFFF)
        return false;
    result = (dividend % divisor) << 16 | quotient;
    return true;
}

// Truncated toward zero, the remainder with the dividend's sign. $80000000
// by -1 is refused before dividing: its quotient 2^31 fits no host int32
// and the host division would trap.
inline bool divide_signed(std::uint32_t dividend, std::uint32_t divisor, std::uint32_t& result)
{
    const auto n = static_cast<std::int32_t>(dividend);
    const auto d = static_cast<std::int32_t>(cpu_sign_extend<size_word>(divisor));
    if (d == -1 && n == INT32_MIN)
        return false;
    const std::int32_t quotient = n / d;
    if (quotient < -32768 || quotient > 32767)
        return false;
    result = static_cast<std::uint32_t>(n % d) << 16 | (static_cast<std::uint32_t>(quotient) & 0xFFFF);
    return true;
}

} // namespace logic_detail

template <bool Signed, unsigned Reg, CpuEa Src>
void op_divide(std::uint32_t opcode)
{
    constexpr int ea = cpu_ea_time(size_word, Src);
    const CpuOperand<Src, size_word> source(opcode & 7);
    const std::uint32_t divisor = source.read();
    source.step();
    if (divisor == 0) {
        // The stacked PC is the next instruction's; flags and Dx stay.
        cpu_exception(5);
        cpu_finish_exact(k_divide_by_zero_cycles + ea);
        return cpu_instruction_end();
    }
    std::uint32_t& dx = g_cpu_context.d[Reg];
    std::uint32_t result = 0;
    const bool fits = Signed ? logic_detail::divide_signed(dx, divisor, result)
                             : logic_detail::divide_unsigned(dx, divisor, result);
    if (fits) {
        dx = result;
        cpu_flags_logic<size_word>(result);
    } else {
        cpu_set_flags(false, false, true, false);
    }
    cpu_finish_exact((Signed ? k_divs_cycles : k_divu_cycles) + ea);
    cpu_instruction_end();
}

// ---------------------------------------------------------------------------
// MULU and MULS.

namespace logic_detail {

// The steps the multiplier takes: MULU one per one bit of the source,
// MULS one per change between neighbouring bits of the source with a 0
// appended below bit 0.
// The ones of a word, counted a byte at a time from a table: neither host
// has a counting instruction it may assume, and std::popcount becomes a
// library call on both.
inline constexpr auto k_byte_ones = [] {
    std::array<std::uint8_t, 256> ones{};
    for (unsigned v = 1; v < 256; ++v)
        ones[v] = static_cast<std::uint8_t>(ones[v >> 1] + (v & 1));
    return ones;
}();

constexpr int ones(std::uint32_t v) { return k_byte_ones[v & 0xFF] + k_byte_ones[(v >> 8) & 0xFF]; }

template <bool Signed>
constexpr int multiply_steps(std::uint32_t source)
{
    return ones(Signed ? (source ^ source << 1) & 0xFFFF : source);
}

} // namespace logic_detail

template <bool Signed, unsigned Reg, CpuEa Src>
void op_multiply(std::uint32_t opcode)
{
    const CpuOperand<Src, size_word> source(opcode & 7);
    const std::uint32_t s = source.read();
    source.step();
    std::uint32_t& dx = g_cpu_context.d[Reg];
    const std::uint32_t product =
        Signed ? static_cast<std::uint32_t>(static_cast<std::int32_t>(cpu_sign_extend<size_word>(s)) *
                                            static_cast<std::int32_t>(cpu_sign_extend<size_word>(dx)))
               : s * (dx & 0xFFFF);
    dx = product;
    cpu_flags_logic<size_long>(product);
    cpu_charge_exact(k_multiply_cycles + 2 * logic_detail::multiply_steps<Signed>(s) + cpu_ea_time(size_word, Src));
    cpu_finish<CpuCredit::clear>(0); // the time kept is 0, whatever was charged
    cpu_instruction_end();
}

// ---------------------------------------------------------------------------
// ABCD and SBCD.

namespace logic_detail {

struct BcdResult {
    std::uint32_t value;
    bool carry; // the decimal carry or borrow, for C and X
};

// d + s + x, decimal.
constexpr BcdResult bcd_add(std::uint32_t d, std::uint32_t s, std::uint32_t x)
{
    const std::uint32_t sum = d + s + x;
    const std::uint32_t t = sum & 0xFF;
    const bool half = (d & 0x0F) + (s & 0x0F) + x > 0x0F;
    std::uint32_t r = t;
    if ((t & 0x0F) > 9 || half)
        r = (r + 0x06) & 0xFF;
    const bool carry = t > 0x99 || sum > 0xFF;
    if (carry)
        r = (r + 0x60) & 0xFF;
    return {r, carry};
}

// d - s - x, decimal.
constexpr BcdResult bcd_subtract(std::uint32_t d, std::uint32_t s, std::uint32_t x)
{
    const std::uint32_t t = (d - s - x) & 0xFF;
    const bool borrow = d < s + x;
    const bool half = (d & 0x0F) < (s & 0x0F) + x;
    std::uint32_t r = t;
    bool carry = false;
    if ((t & 0x0F) > 9 || half) {
        carry = borrow || t < 6;
        r = (r - 0x06) & 0xFF;
    }
    if (t > 0x99 || borrow) {
        r = (r - 0x60) & 0xFF;
        carry = true;
    }
    return {r, carry};
}

} // namespace logic_detail

// Dy,Dx (Memory false) and -(Ay),-(Ax) (true); Rx is bits 11-9. The memory
// form takes two successive bytes for -(An),-(An).
template <bool Add, bool Memory, unsigned Rx>
void op_abcd_sbcd(std::uint32_t opcode)
{
    cpu_operand_pair<size_byte, Memory>(opcode & 7, Rx, [](std::uint32_t s, std::uint32_t d) {
        const std::uint32_t x = cpu_flag_x();
        const logic_detail::BcdResult r = Add ? logic_detail::bcd_add(d, s, x) : logic_detail::bcd_subtract(d, s, x);
        // Z is only ever cleared, so that a chain over a multi-byte number tests all of it.
        cpu_set_flags(r.value & 0x80, cpu_flag_z() && r.value == 0, false, r.carry);
        cpu_set_flag_x(r.carry);
        return r.value;
    });
    cpu_finish_exact(Memory ? k_bcd_memory_cycles : k_bcd_register_cycles);
    cpu_instruction_end();
}

// ---------------------------------------------------------------------------
// EXG; Mode is bits 7-3: $08 Dx,Dy, $09 Ax,Ay, $11 Dx,Ay.
template <unsigned Mode, unsigned Rx>
void op_exg(std::uint32_t opcode)
{
    std::uint32_t& x = Mode == 0x09 ? g_cpu_context.a[Rx] : g_cpu_context.d[Rx];
    std::uint32_t& y = Mode == 0x08 ? g_cpu_context.d[opcode & 7] : g_cpu_context.a[opcode & 7];
    const std::uint32_t t = x;
    x = y;
    y = t;
    cpu_finish_exact<CpuCredit::set>(k_exg_cycles);
    cpu_instruction_end();
}

// ---------------------------------------------------------------------------
// Shifts and rotates

// The shift and rotate type (bits 4-3 of the register forms, 10-9 of the memory forms).
enum class CpuShift : unsigned { as, ls, rox, ro };

namespace logic_detail {

// Host shifts of a 32-bit value by 0 to 63: 32 or more gives 0.
constexpr std::uint32_t shift_up(std::uint32_t v, unsigned n) { return n < 32 ? v << n : 0; }
constexpr std::uint32_t shift_down(std::uint32_t v, unsigned n) { return n < 32 ? v >> n : 0; }
// Arithmetic: the sign fills every bit from 31 steps on.
constexpr std::int32_t shift_down_signed(std::int32_t v, unsigned n) { return v >> (n < 31 ? n : 31); }

// The operand shifted or rotated by n steps (0 to 63) in one operation,
// with the flags that n single steps would leave: C the last bit out, V
// for ASL a change of the top bit at any step, X as C except for ROL and
// ROR. A count of 0 sets N and Z only (C from X for ROXL and ROXR).
template <CpuShift Type, bool Left, CpuSize S>
std::uint32_t shift(std::uint32_t v, unsigned n)
{
    constexpr unsigned b = S * 8;
    constexpr std::uint32_t mask = cpu_size_mask<S>;
    const auto sv = static_cast<std::int32_t>(cpu_sign_extend<S>(v));
    const std::uint32_t x = cpu_flag_x();
    std::uint32_t r = v;
    bool c = false, overflow = false;
    if (n == 0) {
        c = Type == CpuShift::rox && x;
    } else if constexpr (Type == CpuShift::as || Type == CpuShift::ls) {
        if constexpr (Left) {
            r = shift_up(v, n) & mask;
            c = n <= b && (shift_down(v, b - n) & 1);
            if constexpr (Type == CpuShift::as) {
                // The top bit stays put only while bits b-1 down to b-1-n of v agree.
                const std::int32_t passed = n < b ? shift_down_signed(sv, b - 1 - n) : 1;
                overflow = n < b ? passed != 0 && passed != -1 : v != 0;
            }
        } else if constexpr (Type == CpuShift::as) {
            r = static_cast<std::uint32_t>(shift_down_signed(sv, n)) & mask;
            c = shift_down_signed(sv, n - 1) & 1;
        } else {
            r = shift_down(v, n);
            c = n <= b && (shift_down(v, n - 1) & 1);
        }
    } else if constexpr (Type == CpuShift::ro) {
        const unsigned k = n & (b - 1);
        if constexpr (Left) {
            r = (shift_up(v, k) | shift_down(v, b - k)) & mask;
            c = r & 1;
        } else {
            r = (shift_down(v, k) | shift_up(v, b - k)) & mask;
            c = r >> (b - 1);
        }
    } else {
        // X and the operand rotate together as one value of b + 1 bits.
        const unsigned k = n % (b + 1);
        c = x;
        if (k != 0) {
            if constexpr (Left) {
                r = (shift_up(v, k) | x << (k - 1) | shift_down(v, b + 1 - k)) & mask;
                c = shift_down(v, b - k) & 1;
            } else {
                r = (shift_down(v, k) | shift_up(x, b - k) | shift_up(v, b + 1 - k)) & mask;
                c = shift_down(v, k - 1) & 1;
            }
        }
    }
    cpu_set_flags(r & cpu_sign_bit<S>, r == 0, overflow, c);
    if (Type != CpuShift::ro && n != 0)
        cpu_set_flag_x(c);
    return r;
}

} // namespace logic_detail

// Register forms: the count field (bits 11-9) is the count (0 means 8) or
// the register holding it (taken mod 64, read before the operand so that it
// may be the shifted register itself); the shifted register is bits 2-0.
template <CpuShift Type, bool Left, CpuSize S, bool CountInRegister, unsigned CountField>
void op_shift(std::uint32_t opcode)
{
    constexpr int base = k_shift_register_base<S>;
    const unsigned n = CountInRegister ? g_cpu_context.d[CountField] & 63 : CountField == 0 ? 8 : CountField;
    const CpuOperand<CpuEa::dn, S> operand(opcode & 7);
    operand.write(logic_detail::shift<Type, Left, S>(operand.read(), n));
    const int cycles = base + 2 * static_cast<int>(n);
    if constexpr (!CountInRegister) {
        cpu_finish_exact<CpuCredit::pairs>(cycles);
    } else {
        // The time kept is the base alone, without the steps; .B and .W
        // pair with the next instruction unless the count is 0.
        cpu_charge_exact(cycles);
        if constexpr (S == size_long)
            cpu_finish<CpuCredit::clear>(base);
        else if (n != 0)
            cpu_finish<CpuCredit::set>(base);
        else
            cpu_finish<CpuCredit::leave>(base);
    }
    cpu_instruction_end();
}

// Memory forms: a word shifted by one, read and written back at the
// instruction's start.
template <CpuShift Type, bool Left, CpuEa Dst>
void op_shift_memory(std::uint32_t opcode)
{
    const CpuOperand<Dst, size_word> operand(opcode & 7);
    operand.write(logic_detail::shift<Type, Left, size_word>(operand.read(), 1));
    operand.step();
    cpu_finish_exact(k_shift_memory_base + cpu_ea_time(size_word, Dst));
    cpu_instruction_end();
}

template <std::uint16_t K>
constexpr CpuRoutine op_shift_routine()
{
    constexpr bool left = (K & 0x100) != 0;
    if constexpr (((K >> 6) & 3) == 3)
        return &op_shift_memory<CpuShift((K >> 9) & 3), left, cpu_ea_source(K)>;
    else
        return &op_shift<CpuShift((K >> 3) & 3), left, cpu_size_field(K), (K & 0x20) != 0, cpu_register_field(K)>;
}

KORVO_CPU_ADAPTER(and_or, &op_and_or<(K >> 12) == 0xC, cpu_size_field(K), (K & 0x100) != 0, cpu_register_field(K),
                                     cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(divide, &op_divide<(K & 0x100) != 0, cpu_register_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(multiply, &op_multiply<(K & 0x100) != 0, cpu_register_field(K), cpu_ea_source(K)>);
KORVO_CPU_ADAPTER(abcd_sbcd, &op_abcd_sbcd<(K >> 12) == 0xC, (K & 8) != 0, cpu_register_field(K)>);
KORVO_CPU_ADAPTER(exg, &op_exg<(K >> 3) & 0x1F, cpu_register_field(K)>);
KORVO_CPU_ADAPTER(shift, op_shift_routine<K>());
