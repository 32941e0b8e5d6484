// Data movement: MOVE, MOVEA and MOVEQ (opcode lines 1, 2, 3 and 7).
//
// One template serves MOVE.B, MOVE.W, MOVE.L and both MOVEAs; its routines
// fix the size, the source form, the destination form and the destination
// register, and read only the source register from bits 2-0.
#pragma once

#include "cpu/families.h"

// ---------------------------------------------------------------------------
// Where MOVE spends its time.
//
// Each source form and each destination form has a part of the instruction's
// time: the cycles charged before its bus access, the cycles charged right
// after it, and its exact time. MOVE charges the source's "before", reads,
// charges the source's "after" and the destination's "before", writes,
// charges the destination's "after" and finally its own 4. A device handler
// therefore sees the read and the write at the cycle the 68000 makes them.
//
// Every part is charged as the multiple of 4 its exact time rounds up to,
// and the two parts round on their own: where both are 2 more than a
// multiple of 4 (a source of -(An), (d8,An,Xn) or (d8,PC,Xn) into
// (d8,An,Xn)) the instruction pays 4 more than its exact time rounded up.
// A long access is two bus cycles: the read falls where a word's would and
// the second word's 4 cycles follow it; the write comes 4 cycles before the
// end of the destination part.
struct MovePart {
    std::int8_t before; // charged before the access
    std::int8_t after;  // charged after it
    std::int8_t exact;  // the form's exact share of the instruction's time
};

// A form's part is its effective-address time: before the access that time
// of a byte or word operand rounded up, after it 4 more for a long's second
// word. The destination -(An) takes the time of (An): its decrement costs
// nothing more.
constexpr MovePart move_part(CpuSize size, CpuEa form)
{
    const bool access = form != CpuEa::dn && form != CpuEa::an;
    return {static_cast<std::int8_t>(cpu_round_up(cpu_ea_time(size_word, form))),
            static_cast<std::int8_t>(access && size == size_long ? 4 : 0),
            static_cast<std::int8_t>(cpu_ea_time(size, form))};
}
constexpr MovePart move_destination_part(CpuSize size, CpuEa form)
{
    return move_part(size, form == CpuEa::predec ? CpuEa::ind : form);
}

// MOVE's own cycles, charged after the write.
inline constexpr int k_move_last = 4;

// The three source forms that give back a pending pairing credit (MOVE) or
// pass it on untouched (MOVEA).
constexpr bool move_pairs(CpuEa source)
{
    return source == CpuEa::predec || source == CpuEa::index || source == CpuEa::pc_index;
}

// The charges of one routine, in the order they are made.
struct MoveCharges {
    int before_read;
    int before_write; // the rest of the source part and the destination's "before"
    int after_write;  // the rest of the destination part and MOVE's own 4
    int exact;        // last_cycles: the published MC68000 time
};

template <CpuSize S, CpuEa Src, CpuEa Dst>
constexpr MoveCharges move_charges()
{
    const MovePart source = move_part(S, Src);
    const MovePart destination = move_destination_part(S, Dst);
    const int exact = k_move_last + source.exact + destination.exact;
    if (Dst == CpuEa::an) // MOVEA reads first and charges its whole time at the end
        return {0, 0, exact, exact};
    return {source.before, source.after + destination.before, destination.after + k_move_last, exact};
}

// ---------------------------------------------------------------------------
// MOVE.B, MOVE.W, MOVE.L and, with an An destination, MOVEA.W and MOVEA.L.
//
// MOVE takes back a pending credit after -(An), (d8,An,Xn) and (d8,PC,Xn)
// sources and discards it after any other; it sets N and Z from the data
// once the write is done, so a faulting write leaves the flags alone. The
// destination's address is formed after the source register has stepped:
// MOVE.B (A0)+,(0,A1,A0.W) indexes with the new A0.
//
// MOVEA makes its read before it charges anything, sign-extends a word to
// all 32 bits of An, touches no flag and leaves the credit by the general
// rule: its exact times of 2 more than a multiple of 4 (the same three
// sources) pass a credit on to the next instruction. The load comes after
// the source's step, so MOVEA.W (A0)+,A0 keeps the loaded value.
//
// MOVE.B An,<ea>, which the 68000 does not define, moves An's low byte with
// the timing of a Dn source.
template <CpuSize S, CpuEa Src, CpuEa Dst, unsigned DstReg>
void op_move(std::uint32_t opcode)
{
    constexpr bool movea = Dst == CpuEa::an;
    constexpr MoveCharges charges = move_charges<S, Src, Dst>();

    // A credit given back comes off the charges. Those before the read and
    // before the write are handed to the accesses as pending and taken with
    // the rest at the end.
    std::int32_t credit = 0;
    if constexpr (!movea) {
        if constexpr (move_pairs(Src))
            credit = static_cast<std::int32_t>(g_cpu_core.pair_credit);
        cpu_credit_clear();
    }
    const CpuOperand<Src, S> source(opcode & 7);
    const std::uint32_t value = source.read(charges.before_read - credit);
    source.step();
    const CpuOperand<Dst, S> destination(DstReg);
    destination.write(movea ? cpu_sign_extend<S>(value) : value, charges.before_read + charges.before_write - credit);
    destination.step();
    if constexpr (movea) {
        cpu_finish_exact(charges.exact);
    } else {
        cpu_flags_logic<S>(value);
        cpu_charge(charges.before_read + charges.before_write + charges.after_write - credit);
        cpu_finish<CpuCredit::leave>(charges.exact); // taken back or discarded at the start
    }
    cpu_instruction_end();
}

// ---------------------------------------------------------------------------
// MOVEQ: one routine per data register; the data is bits 7-0, sign-extended
// to all 32 bits. 4 cycles; a pending credit is discarded.
inline constexpr int k_moveq_cycles = 4;

template <unsigned DataReg>
void op_moveq(std::uint32_t opcode)
{
    const std::uint32_t value = cpu_sign_extend<size_byte>(opcode & 0xFF);
    g_cpu_context.d[DataReg] = value;
    cpu_flags_logic<size_long>(value);
    cpu_finish_exact(k_moveq_cycles);
    cpu_instruction_end();
}

// Line 1 is MOVE.B, line 3 MOVE.W, line 2 MOVE.L.
constexpr CpuSize op_move_size(unsigned opcode)
{
    const unsigned line = opcode >> 12;
    return line == 1 ? size_byte : line == 3 ? size_word : size_long;
}

// The routines the dispatch table holds, from each routine's key; a MOVEA
// key's destination form is An.
KORVO_CPU_ADAPTER(move, &op_move<op_move_size(K), cpu_ea_source(K), cpu_ea_move_destination(K), cpu_register_field(K)>);
KORVO_CPU_ADAPTER(moveq, &op_moveq<cpu_register_field(K)>);
