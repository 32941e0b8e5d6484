// The kit every opcode routine is written with: the running state, the
// instruction stream, effective addresses, condition codes, cycle charging,
// the pairing credit and the ways an instruction ends.
//
// How a routine looks. A family is one function template whose parameters are
// the fields its opcode pattern fixes; the body reads only the fields left
// open (the register in bits 2-0, a short branch's displacement...). The
// opcode word arrives in the low half of the argument (the word fetched
// with it above, as in fetched_words), the position just past it. For
// example a routine of ADDQ's shape, which makes its accesses first and
// charges its whole time at the end:
//
//     template <CpuSize S, unsigned Data, CpuEa Dst>
//     void op_example(std::uint32_t opcode)            // ADDQ.S #Data,<Dst>
//     {
//         const CpuOperand<Dst, S> destination(opcode & 7); // reads extension words
//         const std::uint32_t d = destination.read();       // bus access; may fault
//         const std::uint32_t r = d + Data;
//         destination.write(r);
//         destination.step();             // (An)+ / -(An), after the last access
//         cpu_flags_add<S>(Data, d, r);
//         cpu_finish_exact(k_example_cycles<S, Dst>); // charge, last_cycles,
//                                                     // credit rule, io_touched
//         cpu_instruction_end();
//     }
//
// The cpu/ops/control/program.h line-A and line-F routines and
// cpu_op_illegal below are complete routines written this way.
//
// Faults: a bus or address error inside a bus access enters the exception
// and unwinds straight back to the execute loop (a C++ exception), so a
// routine never tests for one and none of its later steps happens. Keep
// routines free of objects with destructors that matter.
//
// The running state (position, remaining budget, N Z V C) lives in
// g_cpu_run while cpu_execute runs; routines reach it only through the
// helpers below, so its representation can change without touching them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "cpu/bus.h"
#include "cpu/cpu.h"

// An opcode routine: entered with the opcode word in the low half of its
// argument and the word after it in the high half, the position just past
// the opcode. Routines read only fields of the low half.
using CpuRoutine = void (*)(std::uint32_t opcode);

// ---------------------------------------------------------------------------
// The running state

// N and Z are kept as the host's arithmetic leaves them: the result shifted
// up so that the operand's sign bit is bit 31 (N is that bit) and, apart,
// the same word again for Z (Z is set while it is 0). Two words, because
// MOVE to CCR can set N and Z together. V and C are 0 or 1.
//
// N's and Z's words lie apart, V and C between them: a routine that sets
// both from one result then stores the word twice, which the compiler
// would otherwise pack into a vector first.
struct CpuRunState {
    const std::uint16_t* position; // the next instruction word, in host memory
    std::uintptr_t fetch_offset;   // host address minus 68000 address (modular)
    std::int32_t remaining;        // cycles left in the slice; may go negative
    std::uint32_t n_word;          // N: bit 31
    std::uint8_t v, c;             // V and C, 0 or 1
    bool in_callback;              // a device handler is running inside an access
    bool trace_step;               // a write of SR armed the trace: one more instruction, then the checks
    std::uint32_t z_word;          // Z: the word is 0
    // The fetch window on the host side: the host address of its first PC,
    // and one more than half its span; 0 when no region holds the PC.
    std::uintptr_t window_host;
    std::uintptr_t window_limit;
};

extern CpuRunState g_cpu_run;

// The 68000 address of the next instruction word, all 32 bits.
inline std::uint32_t cpu_pc()
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(g_cpu_run.position) -
                                      g_cpu_run.fetch_offset);
}

// ---------------------------------------------------------------------------
// Operand sizes and opcode fields

enum CpuSize : int { size_byte = 1, size_word = 2, size_long = 4 };

template <CpuSize S>
inline constexpr std::uint32_t cpu_size_mask = S == size_byte ? 0xFFu : S == size_word ? 0xFFFFu : 0xFFFFFFFFu;
template <CpuSize S>
inline constexpr std::uint32_t cpu_sign_bit = S == size_byte ? 0x80u : S == size_word ? 0x8000u : 0x80000000u;

template <CpuSize S>
constexpr std::uint32_t cpu_sign_extend(std::uint32_t value)
{
    if constexpr (S == size_byte)
        return static_cast<std::uint32_t>(static_cast<std::int8_t>(value));
    else if constexpr (S == size_word)
        return static_cast<std::uint32_t>(static_cast<std::int16_t>(value));
    else
        return value;
}

// The twelve addressing forms; mode 7's sub-modes are forms of their own.
enum class CpuEa : std::uint8_t {
    dn,       // Dn
    an,       // An
    ind,      // (An)
    postinc,  // (An)+
    predec,   // -(An)
    disp,     // (d16,An)
    index,    // (d8,An,Xn)
    abs_w,    // (xxx).W
    abs_l,    // (xxx).L
    pc_disp,  // (d16,PC)
    pc_index, // (d8,PC,Xn)
    imm,      // #imm
    none,     // mode 7 with register 5, 6 or 7: no addressing form
};

constexpr CpuEa cpu_ea(unsigned mode, unsigned reg)
{
    if (mode < 7)
        return static_cast<CpuEa>(mode);
    return reg < 5 ? static_cast<CpuEa>(7 + reg) : CpuEa::none;
}

// Fields of an opcode word, for the adapters that turn a routine's pattern
// into template arguments.
constexpr CpuEa cpu_ea_source(unsigned opcode) { return cpu_ea((opcode >> 3) & 7, opcode & 7); }
constexpr CpuEa cpu_ea_move_destination(unsigned opcode) { return cpu_ea((opcode >> 6) & 7, (opcode >> 9) & 7); }
constexpr unsigned cpu_register_field(unsigned opcode) { return (opcode >> 9) & 7; }
constexpr unsigned cpu_condition_field(unsigned opcode) { return (opcode >> 8) & 15; }
// ADDQ, SUBQ and the shifts: 1 to 7 as they stand, 0 means 8.
constexpr unsigned cpu_quick_data(unsigned opcode) { return (((opcode >> 9) - 1) & 7) + 1; }
// Bits 7-6: 0 byte, 1 word, 2 long.
constexpr CpuSize cpu_size_field(unsigned opcode)
{
    const unsigned field = (opcode >> 6) & 3;
    return field == 0 ? size_byte : field == 1 ? size_word : size_long;
}

// A byte or word written into the low part of a register, the rest of it
// kept: on a little-endian host one narrow store into the register's first
// bytes rather than a read, a merge and a write of all 32 bits.
template <CpuSize S>
[[gnu::always_inline]] inline void cpu_write_low(std::uint32_t& reg, std::uint32_t value)
{
    if constexpr (S == size_long) {
        reg = value;
    } else if constexpr (std::endian::native == std::endian::little) {
        using Part = std::conditional_t<S == size_byte, std::uint8_t, std::uint16_t>;
        const auto part = static_cast<Part>(value);
        std::memcpy(&reg, &part, sizeof part);
    } else {
        reg = (reg & ~cpu_size_mask<S>) | (value & cpu_size_mask<S>);
    }
}

// ---------------------------------------------------------------------------
// The instruction stream: extension words come straight from the fetch
// region at the position, which steps past each. They never fault.

inline std::uint32_t cpu_fetch_word() { return *g_cpu_run.position++; }

inline std::uint32_t cpu_fetch_long()
{
    const std::uint32_t high = cpu_fetch_word();
    return high << 16 | cpu_fetch_word();
}

// Back to the opcode word: the PC that the illegal-instruction and
// privilege-violation frames stack is the instruction's own address.
inline void cpu_step_back_over_opcode() { --g_cpu_run.position; }

// Decodes the brief extension word at the position and steps past it:
// bits 15-12 the index register (D0-D7, A0-A7), bit 11 clear: its low word
// sign-extended, set: all 32 bits; bits 10-8 ignored; bits 7-0 the signed
// displacement. The caller adds the base (An, or the extension word's address).
inline std::uint32_t cpu_index_displacement()
{
    // D0-D7 and A0-A7 are one row of sixteen in the context, numbered as
    // bits 15-12 number them.
    static_assert(offsetof(CpuContext, a) == offsetof(CpuContext, d) + sizeof g_cpu_context.d);
    const std::uint32_t brief = cpu_fetch_word();
    std::uint32_t index;
    std::memcpy(&index, reinterpret_cast<const unsigned char*>(&g_cpu_context) + offsetof(CpuContext, d) + 4 * (brief >> 12),
                sizeof index);
    if (!(brief & 0x0800))
        index = cpu_sign_extend<size_word>(index);
    return index + cpu_sign_extend<size_byte>(brief);
}

// ---------------------------------------------------------------------------
// Data accesses by size, through the bus routines of the current map.
//
// `pending`: cycles the routine charges before this access but takes from
// the budget later, together with the rest of its time (BusPending): a
// routine that charges between its accesses makes one charge at its end,
// and a device still sees each access at its own cycle.

template <CpuSize S>
[[gnu::always_inline]] inline std::uint32_t cpu_read(std::uint32_t address, BusPending pending = 0)
{
    return bus_detail::read<S>(address, pending);
}

template <CpuSize S>
[[gnu::always_inline]] inline void cpu_write(std::uint32_t address, std::uint32_t value, BusPending pending = 0)
{
    bus_detail::write<S>(address, value, pending);
}

// ---------------------------------------------------------------------------
// Effective addresses: one table of rules, templated on form and size.
//
// Constructing the operand computes its address, reading the form's
// extension words in stream order (construct the source before the
// destination). read() and write() make the access; step() applies the
// (An)+ or -(An) register update and belongs after the last access made
// through this address. A byte through A7 steps by 2.
//
// Register forms: read() gives the low byte, word or long (An too, so that
// MOVE.B An works; a family that works on the whole of An, as ADDQ.W and
// ADDA do, uses size_long); write() on Dn replaces only the operand's part,
// write() on An replaces all 32 bits (the caller sign-extends a word first).
// #imm: read() gives the immediate (a byte is the low byte of its word).

template <CpuEa M, CpuSize S>
class CpuOperand {
public:
    explicit CpuOperand(std::uint32_t reg) : reg_(reg)
    {
        std::uint32_t* const a = g_cpu_context.a;
        if constexpr (M == CpuEa::ind || M == CpuEa::postinc) {
            ea_ = a[reg];
        } else if constexpr (M == CpuEa::predec) {
            ea_ = a[reg] - step_size();
        } else if constexpr (M == CpuEa::disp) {
            ea_ = a[reg] + cpu_sign_extend<size_word>(cpu_fetch_word());
        } else if constexpr (M == CpuEa::index) {
            ea_ = a[reg] + cpu_index_displacement();
        } else if constexpr (M == CpuEa::abs_w) {
            ea_ = cpu_sign_extend<size_word>(cpu_fetch_word());
        } else if constexpr (M == CpuEa::abs_l) {
            ea_ = cpu_fetch_long();
        } else if constexpr (M == CpuEa::pc_disp) {
            const std::uint32_t base = cpu_pc(); // the extension word's own address
            ea_ = base + cpu_sign_extend<size_word>(cpu_fetch_word());
        } else if constexpr (M == CpuEa::pc_index) {
            const std::uint32_t base = cpu_pc();
            ea_ = base + cpu_index_displacement();
        } else if constexpr (M == CpuEa::imm) {
            if constexpr (S == size_long)
                ea_ = cpu_fetch_long();
            else
                ea_ = cpu_fetch_word() & cpu_size_mask<S>;
        } else {
            static_assert(M == CpuEa::dn || M == CpuEa::an, "no such addressing form");
        }
    }

    // The effective address of a memory form.
    std::uint32_t address() const { return ea_; }

    [[gnu::always_inline]] std::uint32_t read(BusPending pending = 0) const
    {
        if constexpr (M == CpuEa::dn)
            return g_cpu_context.d[reg_] & cpu_size_mask<S>;
        else if constexpr (M == CpuEa::an)
            return g_cpu_context.a[reg_] & cpu_size_mask<S>;
        else if constexpr (M == CpuEa::imm)
            return ea_;
        else
            return cpu_read<S>(ea_, pending);
    }

    [[gnu::always_inline]] void write(std::uint32_t value, BusPending pending = 0) const
    {
        static_assert(M != CpuEa::imm && M != CpuEa::pc_disp && M != CpuEa::pc_index,
                      "this addressing form cannot be written");
        if constexpr (M == CpuEa::dn) {
            cpu_write_low<S>(g_cpu_context.d[reg_], value);
        } else if constexpr (M == CpuEa::an) {
            g_cpu_context.a[reg_] = value;
        } else {
            cpu_write<S>(ea_, value, pending);
        }
    }

    void step() const
    {
        if constexpr (M == CpuEa::postinc)
            g_cpu_context.a[reg_] = ea_ + step_size();
        else if constexpr (M == CpuEa::predec)
            g_cpu_context.a[reg_] = ea_;
    }

private:
    std::uint32_t step_size() const { return S == size_byte && reg_ == 7 ? 2u : static_cast<std::uint32_t>(S); }

    std::uint32_t reg_;
    std::uint32_t ea_ = 0;
};

// The address of a control form (LEA, PEA, JMP, JSR, MOVEM).
template <CpuEa M>
inline std::uint32_t cpu_ea_address(std::uint32_t reg)
{
    return CpuOperand<M, size_long>(reg).address();
}

// The operand pair of ADDX, SUBX, ABCD and SBCD: Dy,Dx, or -(Ay),-(Ax)
// when Memory. The source is read and Ay written back before the
// destination's address is formed from Ax as it then is, so -(An),-(An)
// works on two adjacent operands. `operation(source, destination)` sets
// the flags and gives the result, which is written to the destination.
template <CpuSize S, bool Memory, class Operation>
inline void cpu_operand_pair(std::uint32_t ry, std::uint32_t rx, Operation operation)
{
    constexpr CpuEa form = Memory ? CpuEa::predec : CpuEa::dn;
    const CpuOperand<form, S> source(ry);
    const std::uint32_t s = source.read();
    source.step();
    const CpuOperand<form, S> destination(rx);
    const std::uint32_t d = destination.read();
    destination.write(operation(s, d));
    destination.step();
}

// ---------------------------------------------------------------------------
// Condition codes. N, Z, V and C are kept apart from SR while the core runs;
// X lives in g_cpu_core.x_flag. One helper per flag rule.

inline bool cpu_flag_n() { return g_cpu_run.n_word >> 31; }
inline bool cpu_flag_z() { return g_cpu_run.z_word == 0; }
inline bool cpu_flag_v() { return g_cpu_run.v; }
inline bool cpu_flag_c() { return g_cpu_run.c; }
inline bool cpu_flag_x() { return g_cpu_core.x_flag; }
inline void cpu_set_flag_n(bool n) { g_cpu_run.n_word = static_cast<std::uint32_t>(n) << 31; }
inline void cpu_set_flag_z(bool z) { g_cpu_run.z_word = !z; }
inline void cpu_set_flag_x(bool x) { g_cpu_core.x_flag = x; }

inline void cpu_set_flags(bool n, bool z, bool v, bool c)
{
    cpu_set_flag_n(n);
    cpu_set_flag_z(z);
    g_cpu_run.v = v;
    g_cpu_run.c = c;
}

namespace cpu_detail {
// The operand's bits moved to the top of a word: its sign bit becomes bit
// 31, the bits above the operand fall away.
template <CpuSize S>
inline std::uint32_t flag_word(std::uint32_t result)
{
    return result << (32 - 8 * S);
}

// N and Z from a result.
template <CpuSize S>
inline void set_nz(std::uint32_t result)
{
    const std::uint32_t word = flag_word<S>(result);
    g_cpu_run.n_word = word;
    g_cpu_run.z_word = word;
}

// The operand types of a size, for the host's own carry and overflow tests.
template <CpuSize S>
using Unsigned = std::conditional_t<S == size_byte, std::uint8_t,
                                    std::conditional_t<S == size_word, std::uint16_t, std::uint32_t>>;
template <CpuSize S>
using Signed = std::make_signed_t<Unsigned<S>>;
} // namespace cpu_detail

// MOVE, AND, OR, EOR, NOT, TST...: N and Z from the result, V and C cleared.
template <CpuSize S>
inline void cpu_flags_logic(std::uint32_t result)
{
    cpu_detail::set_nz<S>(result);
    g_cpu_run.v = 0;
    g_cpu_run.c = 0;
}

namespace cpu_detail {
template <CpuSize S>
inline bool add_carry(std::uint32_t s, std::uint32_t d, std::uint32_t r)
{
    return ((s & d) | (~r & (s | d))) & cpu_sign_bit<S>;
}
template <CpuSize S>
inline bool add_overflow(std::uint32_t s, std::uint32_t d, std::uint32_t r)
{
    return ((s ^ r) & (d ^ r)) & cpu_sign_bit<S>;
}
template <CpuSize S>
inline bool sub_borrow(std::uint32_t s, std::uint32_t d, std::uint32_t r)
{
    return ((s & ~d) | (r & ~d) | (s & r)) & cpu_sign_bit<S>;
}
template <CpuSize S>
inline bool sub_overflow(std::uint32_t s, std::uint32_t d, std::uint32_t r)
{
    return ((s ^ d) & (r ^ d)) & cpu_sign_bit<S>;
}

// ADD, SUB and CMP: the result is destination plus or minus source, so the
// host's own add or subtract of the two operands at their size gives the
// carry and the overflow.
template <CpuSize S, bool Subtract>
inline void set_vc(std::uint32_t s, std::uint32_t d)
{
    Unsigned<S> unsigned_result;
    Signed<S> signed_result;
    const auto us = static_cast<Unsigned<S>>(s), ud = static_cast<Unsigned<S>>(d);
    const auto ss = static_cast<Signed<S>>(us), sd = static_cast<Signed<S>>(ud);
    if constexpr (Subtract) {
        g_cpu_run.c = __builtin_sub_overflow(ud, us, &unsigned_result);
        g_cpu_run.v = __builtin_sub_overflow(sd, ss, &signed_result);
    } else {
        g_cpu_run.c = __builtin_add_overflow(ud, us, &unsigned_result);
        g_cpu_run.v = __builtin_add_overflow(sd, ss, &signed_result);
    }
}

// ADD and SUB: N Z V C from the operation, X := C. Extended (ADDX, SUBX,
// NEGX): Z is only cleared, never set, so that a chain of them tests the
// whole multi-word result.
template <CpuSize S, bool Subtract, bool Extended>
inline void arithmetic_flags(std::uint32_t s, std::uint32_t d, std::uint32_t r)
{
    if constexpr (Extended) {
        const std::uint32_t word = flag_word<S>(r);
        g_cpu_run.n_word = word;
        g_cpu_run.z_word |= word;
        g_cpu_run.c = Subtract ? sub_borrow<S>(s, d, r) : add_carry<S>(s, d, r);
        g_cpu_run.v = Subtract ? sub_overflow<S>(s, d, r) : add_overflow<S>(s, d, r);
    } else {
        set_nz<S>(r);
        set_vc<S, Subtract>(s, d);
    }
    cpu_set_flag_x(g_cpu_run.c);
}
} // namespace cpu_detail

// result = destination + source.
template <CpuSize S>
inline void cpu_flags_add(std::uint32_t source, std::uint32_t destination, std::uint32_t result)
{
    cpu_detail::arithmetic_flags<S, false, false>(source, destination, result);
}

// ADDX: result = destination + source + X.
template <CpuSize S>
inline void cpu_flags_addx(std::uint32_t source, std::uint32_t destination, std::uint32_t result)
{
    cpu_detail::arithmetic_flags<S, false, true>(source, destination, result);
}

// result = destination - source; C and X are the borrow.
template <CpuSize S>
inline void cpu_flags_sub(std::uint32_t source, std::uint32_t destination, std::uint32_t result)
{
    cpu_detail::arithmetic_flags<S, true, false>(source, destination, result);
}

// SUBX and NEGX: result = destination - source - X.
template <CpuSize S>
inline void cpu_flags_subx(std::uint32_t source, std::uint32_t destination, std::uint32_t result)
{
    cpu_detail::arithmetic_flags<S, true, true>(source, destination, result);
}

// CMP, CMPA, CMPM, CMPI: as SUB, X untouched.
template <CpuSize S>
inline void cpu_flags_compare(std::uint32_t source, std::uint32_t destination, std::uint32_t result)
{
    cpu_detail::set_nz<S>(result);
    cpu_detail::set_vc<S, true>(source, destination);
}

// ---------------------------------------------------------------------------
// SR. While a slice runs only the system byte of g_cpu_context.sr is
// current; the condition-code byte is assembled when SR is read whole.

inline std::uint32_t cpu_get_ccr()
{
    return static_cast<std::uint32_t>(g_cpu_core.x_flag) << 4 | static_cast<std::uint32_t>(cpu_flag_n()) << 3 |
           static_cast<std::uint32_t>(cpu_flag_z()) << 2 | static_cast<std::uint32_t>(g_cpu_run.v) << 1 |
           g_cpu_run.c;
}

inline std::uint32_t cpu_get_sr() { return (g_cpu_context.sr & 0xFF00u) | cpu_get_ccr(); }

// A new CCR value: bit 4 to X, bits 3-0 to N Z V C; bits 7-5 read as 0.
inline void cpu_set_ccr(std::uint32_t ccr)
{
    g_cpu_core.x_flag = (ccr >> 4) & 1;
    cpu_set_flags(ccr & 8, ccr & 4, ccr & 2, ccr & 1);
}

inline bool cpu_supervisor() { return g_cpu_context.sr & 0x2000; }

// The change between supervisor and user mode: A7 and the other stack
// pointer change places, the five lists of the new mode's map become the
// current map, and S takes its new value.
void cpu_switch_mode(bool supervisor);

// SR written whole (MOVE to SR, ANDI/ORI/EORI to SR, RTE, STOP): switches
// mode when S changes and keeps T, S and the mask of the system byte
// (bits 14, 12 and 11 always read 0); the CCR byte is split out.
void cpu_set_sr(std::uint32_t sr);

// ---------------------------------------------------------------------------
// Cycle charging. The budget stays a multiple of 4: cpu_execute is handed
// one, every wait a device charges is one, and every charge here is one.
// An exact time that is not is charged rounded up (an exact 6 costs 8),
// which from a multiple of 4 is the exact time charged and the budget then
// rounded down towards minus infinity.

inline void cpu_charge(std::int32_t cycles) { g_cpu_run.remaining -= cycles; }

// What an exact time costs from a budget that is a multiple of 4.
constexpr std::int32_t cpu_round_up(std::int32_t exact) { return (exact + 3) & ~3; }

inline void cpu_charge_exact(std::int32_t exact) { cpu_charge(cpu_round_up(exact)); }

// The effective-address calculation times of the 68000's timing tables,
// which an instruction adds to its own time for a memory operand: one row
// for byte and word operands, one for long, a column per form. Every
// family's time for a memory operand is taken from here.
//                                              Dn An (An) (An)+ -(An) d16 d8 .W  .L d16PC d8PC #imm
inline constexpr std::int32_t k_cpu_ea_cycles[2][12] = {{0, 0, 4, 4, 6, 8, 10, 8, 12, 8, 10, 4},
                                                        {0, 0, 8, 8, 10, 12, 14, 12, 16, 12, 14, 8}};

constexpr std::int32_t cpu_ea_time(CpuSize size, CpuEa form)
{
    return k_cpu_ea_cycles[size == size_long][static_cast<unsigned>(form)];
}

// A row of the 68000's timing tables for an instruction of one operand:
// its time on a data register and on memory (to which the operand's
// effective-address time is added), for byte and word and for long.
struct CpuTimingRow {
    std::int32_t register_bw, memory_bw, register_l, memory_l;
};

template <CpuSize S, CpuEa M>
constexpr std::int32_t cpu_timing(const CpuTimingRow& row)
{
    if (M == CpuEa::dn)
        return S == size_long ? row.register_l : row.register_bw;
    return (S == size_long ? row.memory_l : row.memory_bw) + cpu_ea_time(S, M);
}

// The pairing credit. Taking it back comes first: before charging its own
// time the routine gets the credit back.
inline void cpu_credit_take_back()
{
    g_cpu_run.remaining += static_cast<std::int32_t>(g_cpu_core.pair_credit);
    g_cpu_core.pair_credit = 0;
}
inline void cpu_credit_clear() { g_cpu_core.pair_credit = 0; }

// What an instruction does with the credit at its end.
enum class CpuCredit : std::uint8_t {
    by_time, // the general rule: cleared when the stored time is a multiple of 4, left
             // when it is not (the next instruction may pair with it)
    pairs,   // set when the stored time is 2 more than a multiple of 4, cleared when not
    set,
    clear,
    leave,
};

// How every instruction ends once its time is charged: `stored` goes to
// last_cycles (a taken short branch after it reads it), the credit follows
// its rule, io_touched is cleared.
template <CpuCredit Credit = CpuCredit::by_time>
inline void cpu_finish(std::int32_t stored)
{
    CpuCoreState& core = g_cpu_core;
    core.last_cycles = stored;
    core.io_touched = 0; // beside last_cycles: the two go in one store
    if constexpr (Credit == CpuCredit::by_time) {
        if (stored % 4 == 0)
            core.pair_credit = 0;
    } else if constexpr (Credit == CpuCredit::pairs) {
        core.pair_credit = stored % 4 == 2 ? 4 : 0;
    } else if constexpr (Credit == CpuCredit::set) {
        core.pair_credit = 4;
    } else if constexpr (Credit == CpuCredit::clear) {
        core.pair_credit = 0;
    }
}

// The usual end of a routine that made all its accesses first: the exact
// time charged (rounded up), stored, and the credit's rule.
template <CpuCredit Credit = CpuCredit::by_time>
inline void cpu_finish_exact(std::int32_t exact)
{
    cpu_charge_exact(exact);
    cpu_finish<Credit>(exact);
}

// ---------------------------------------------------------------------------
// Changes of the PC and exceptions

// Finds the fetch region of pc in the current map and makes it the fetch
// window. No region: the rest of the slice is dropped (the slice ends after
// the running instruction and the next cpu_execute reports
// cpu_exit_no_fetch_region). Returns whether a region was found.
bool cpu_rebase_pc(std::uint32_t pc);

// The odd-PC address error: nothing at an odd address is ever fetched.
[[noreturn, gnu::cold]] void cpu_raise_odd_pc(std::uint32_t pc);

// A new PC that is odd or outside the fetch window: the address error, or
// the re-base.
void cpu_set_pc_outside(std::uint32_t pc);

namespace cpu_detail {
// Whether the host address of a new PC lies in the fetch window at an even
// distance from its start: rotated by one bit, an odd distance lands above
// every limit, so one test covers both.
inline bool in_window(std::uintptr_t host)
{
    return std::rotr(host - g_cpu_run.window_host, 1) < g_cpu_run.window_limit;
}
} // namespace cpu_detail

// Every new PC other than stepping over the instruction's own words (jumps,
// branches, returns, exception vectors) goes through here: an odd PC raises
// the address error, a PC outside the fetch window re-bases.
inline void cpu_set_pc(std::uint32_t pc)
{
    const std::uintptr_t host = pc + g_cpu_run.fetch_offset;
    if (cpu_detail::in_window(host)) [[likely]]
        g_cpu_run.position = reinterpret_cast<const std::uint16_t*>(host);
    else
        cpu_set_pc_outside(pc);
}

namespace cpu_detail {
template <class End>
[[gnu::noinline]] void branch_outside(std::uint32_t pc, End end)
{
    cpu_set_pc_outside(pc);
    end();
}
} // namespace cpu_detail

// A branch by a displacement from the position, cpu_set_pc(cpu_pc() +
// displacement) taken on the host side, and then `end`, the rest of the
// routine (its charge and its end), which a fault of the jump skips. A jump
// out of the window goes on out of line, so that the routine has no call to
// make room for.
template <class End>
[[gnu::always_inline]] inline void cpu_branch(std::uint32_t displacement, End end)
{
    const std::uintptr_t host =
        reinterpret_cast<std::uintptr_t>(g_cpu_run.position) + static_cast<std::intptr_t>(static_cast<std::int32_t>(displacement));
    if (cpu_detail::in_window(host)) [[likely]] {
        g_cpu_run.position = reinterpret_cast<const std::uint16_t*>(host);
        end();
    } else {
        cpu_detail::branch_outside(cpu_pc() + displacement, end);
    }
}

// Group 1 and 2 exception entry. The position must hold the PC the frame
// stacks; the CPU goes to supervisor mode, pushes PC and SR and continues
// at the vector's address (already through cpu_set_pc). Charges nothing.
void cpu_exception(int vector);

// cpu_exception, then cpu_finish_exact with the exception's exact time;
// the credit is left.
void cpu_take_exception(int vector, std::int32_t exact);

// A bus error that a device handler flagged (cpu_signal_bus_error) is raised
// now. The bus routines call it after every handler; RESET after its hook.
void cpu_check_bus_error();

// RESET's call of CpuContext.reset_hook, made the way the bus routines call
// a device handler (the budget parked in callback_remaining), then
// cpu_check_bus_error.
void cpu_call_reset_hook();

// ---------------------------------------------------------------------------
// The ends. A routine finishes with one of these and returns.

// The normal end, once the routine has charged its time and run cpu_finish:
// the loop fetches the next instruction while budget is left.
inline void cpu_instruction_end() {}

// After writing SR whole: a newly unmasked interrupt and the T bit take
// effect before the next instruction.
void cpu_instruction_end_sr_changed();

// RTE: gives up the rest of its slice; the end-of-slice checks follow.
void cpu_end_of_slice();

// RESET with no reset hook: the PC goes back to the RESET and cpu_execute
// returns its address.
[[noreturn]] void cpu_exit_at_instruction();

// A privileged instruction in user mode, entered before it reads any
// extension word: vector 8 with the instruction's own address stacked,
// 34 cycles charged as 36, the credit left.
void cpu_privilege_violation();

// The illegal-instruction, line-A and line-F routines: the 68000 stacks the
// address of the offending word itself, so that a handler can read it back
// (line-A and line-F emulators do). 34 cycles charged as 36, credit left.
template <int Vector>
void cpu_op_trap_at_instruction(std::uint32_t)
{
    cpu_step_back_over_opcode();
    cpu_take_exception(Vector, 34);
    cpu_instruction_end();
}

// The shared routine of every word that is no 68000 instruction (vector 4).
inline void cpu_op_illegal(std::uint32_t opcode) { cpu_op_trap_at_instruction<4>(opcode); }
