// The two tables of the harness: where the emulated 68000 differs from the
// real one on purpose, and which forms it charges otherwise than the real
// time rounded up to a multiple of 4. Each row says the rule in the
// machine's terms and names the family it belongs to.
#include "conformance.h"

namespace {

// ---------------------------------------------------------------------------
// Opcode fields and the 68000's effective-address times.

enum class Ea { dn, an, ind, post, pre, disp, index, abs_w, abs_l, pc_disp, pc_index, imm, none };

// Modes 0 to 6 name the form by themselves; mode 7 has no register and uses that field to choose,
// so mode 7 with register 4 is an immediate. Registers 5 to 7 there give `none`, which counts as
// no time and no extension words.
Ea ea_of(unsigned mode, unsigned reg)
{
    static const Ea modes[7] = {Ea::dn, Ea::an, Ea::ind, Ea::post, Ea::pre, Ea::disp, Ea::index};
    static const Ea mode7[8] = {Ea::abs_w, Ea::abs_l, Ea::pc_disp, Ea::pc_index,
                                Ea::imm,   Ea::none,  Ea::none,    Ea::none};
    return mode < 7 ? modes[mode] : mode7[reg & 7];
}

Ea source_ea(std::uint16_t op) { return ea_of((op >> 3) & 7, op & 7); }
// MOVE holds its destination with the register field above the mode field, the reverse of the
// source. $2F00 has 7 in bits 11-9 and 4 in bits 8-6, which is -(A7).
Ea move_destination_ea(std::uint16_t op) { return ea_of((op >> 6) & 7, (op >> 9) & 7); }
bool indexed_or_predecrement(Ea ea) { return ea == Ea::pre || ea == Ea::index || ea == Ea::pc_index; }

// The published effective-address times, byte and word operands, then long.
std::int32_t ea_time(Ea ea, bool is_long)
{
    // Register operands fall to the default, since they need no memory access for their address or
    // data.
    switch (ea) {
    case Ea::ind: case Ea::post: case Ea::imm: return is_long ? 8 : 4;
    case Ea::pre: return is_long ? 10 : 6;
    case Ea::disp: case Ea::abs_w: case Ea::pc_disp: return is_long ? 12 : 8;
    case Ea::index: case Ea::pc_index: return is_long ? 14 : 10;
    case Ea::abs_l: return is_long ? 16 : 12;
    default: return 0;
    }
}

// The extension words of a source operand, in bytes.
std::uint32_t extension_bytes(Ea ea, bool is_long)
{
    switch (ea) {
    case Ea::disp: case Ea::index: case Ea::abs_w: case Ea::pc_disp: case Ea::pc_index: return 2;
    case Ea::abs_l: return 4;
    // A byte immediate still occupies a whole extension word, hence 2 and not 1.
    case Ea::imm: return is_long ? 4 : 2;
    default: return 0;
    }
}

// Adding 3 and clearing the two low bits rounds up: 14 becomes 16, and 12 stays 12.
std::int32_t round4(std::int32_t cycles) { return (cycles + 3) & ~3; }

// Size field of the ALU lines (bits 7-6): long when 2.
bool alu_long(std::uint16_t op) { return ((op >> 6) & 3) == 2; }

// MOVE charges its source part before the read and its destination part
// before the write, each a multiple of 4.
std::int32_t move_source_part(Ea ea, bool is_long)
{
    if (is_long)
        return round4(ea_time(ea, true));
    // The same as rounding the word time up: -(An) goes from 6 to 8 and the indexed forms from 10
    // to 12, while the other times are multiples of 4 already.
    return ea == Ea::pre ? 8 : ea == Ea::index || ea == Ea::pc_index ? 12 : ea_time(ea, false);
}

std::int32_t move_destination_part(Ea ea, bool is_long)
{
    // A -(An) destination is charged like (An), 8 for a long and 4 for a word, without the 2 extra
    // cycles it costs as a source. Rounding its source time would give 12 and 8 instead.
    if (is_long)
        return ea == Ea::dn ? 0 : ea == Ea::pre ? 8 : round4(ea_time(ea, true));
    return ea == Ea::pre ? 4 : ea == Ea::index ? 12 : ea_time(ea, false);
}

// A7 is not stored among the address registers: bit 13 of SR (S) decides whether it is the
// supervisor or the user stack pointer.
std::uint32_t address_register(const SuiteState& s, unsigned n)
{
    if (n < 7)
        return s.a[n];
    return (s.sr & 0x2000) ? s.ssp : s.usp;
}

// A register shift or rotate (line E, size field not 3): its operand size
// in bits, its count (an immediate 1-8, or the count register mod 64) and
// its operand.
unsigned register_shift_bits(const TestView& v) { return 8u << ((v.opcode >> 6) & 3); }
// Size field 3 is the memory form, which shifts by one. Bit 5 set takes the count from a data
// register, where 65 gives 1 and 0 stays 0; with bit 5 clear the field is the count itself and 0
// stands for 8.
unsigned register_shift_count(const TestView& v)
{
    const unsigned field = (v.opcode >> 9) & 7;
    if (((v.opcode >> 6) & 3) == 3)
        return 1;
    if (v.opcode & 0x20)
        return v.test->initial.d[field] & 63;
    return field == 0 ? 8 : field;
}
std::uint32_t register_shift_operand(const TestView& v) { return v.test->initial.d[v.opcode & 7]; }

bool vector_taken(const TestView& v, unsigned vector)
{
    // vectors_taken has one bit per vector number. The tables ask for 5 (division by zero) and 6
    // (CHK).
    return (v.test->vectors_taken >> vector) & 1;
}

// ---------------------------------------------------------------------------
// The cycle table.

// What the routine had charged when the access that faulted was made.
std::int32_t charged_before_fault(const TestView& v)
{
    const std::uint16_t op = v.opcode;
    // The row of the opcode's family says how its routine spreads its charge, so v.row must not be
    // null here. expectation_build makes sure of that by returning before it tries the rules.
    switch (v.row->charge) {
    case ChargeBeforeAccess::none:
        return 0;
    case ChargeBeforeAccess::move_word: {
        const std::int32_t source = move_source_part(source_ea(op), false);
        return v.fault_on_write ? source + move_destination_part(move_destination_ea(op), false)
                                : source;
    }
    // Both cases leave out the last 4 cycles of the part in progress. MOVE.L (A0),(A1) has parts
    // of 8 and 8, so a faulting read had been charged 4 and a faulting write 12.
    case ChargeBeforeAccess::move_long: {
        const std::int32_t source = move_source_part(source_ea(op), true);
        return v.fault_on_write
                   ? source + move_destination_part(move_destination_ea(op), true) - 4
                   : source - 4;
    }
    case ChargeBeforeAccess::split:
        // Bit 8 marks the forms that write to memory, which had been charged 4 more. ADD.L
        // -(A0),D1 gives 10 rounded up to 12, and ADD.L D1,-(A0) gives 16.
        return round4(ea_time(source_ea(op), alu_long(op))) + ((op & 0x0100) ? 4 : 0);
    case ChargeBeforeAccess::tst:
        return round4(ea_time(source_ea(op), false));
    case ChargeBeforeAccess::movem:
        // Bit 10 clear means registers to memory. Bit 6 is the size, so the register's part is 8
        // for a long and 4 for a word.
        if ((op & 0x0400) == 0 && source_ea(op) == Ea::pre)
            return (op & 0x0040) ? 8 : 4;
        return 0;
    }
    return 0;
}

// A row replaces the expected cycles of the tests it applies to. The members are plain function
// pointers, so the lambdas in the table cannot capture anything.
struct CycleRule {
    const char* family;
    const char* rule;
    bool (*applies)(const TestView&);
    std::int32_t (*cycles)(const TestView&);
};

// expectation_build takes the first row that applies, so the order matters: the row for address
// and bus errors must stay on top, or a faulting MOVE or DIVU would be given the time of a
// completed one.
const CycleRule k_cycle_rules[] = {
    {"every family",
     "an instruction that ends in an address or bus error is charged 56 cycles for the "
     "exception plus what its routine had charged before the faulting access (the source and "
     "destination parts of MOVE, the first part of the split charge of ADD, SUB, AND, OR, CMP "
     "and EOR, the first part of TST, the register's part before a MOVEM -(An) write); the "
     "68000 spends its own, shorter time",
     [](const TestView& v) { return v.group0; },
     [](const TestView& v) { return 56 + charged_before_fault(v); }},
    {"MOVE.B, MOVE.W, MOVE.L",
     "with the source -(An), (d8,An,Xn) or (d8,PC,Xn) and the destination (d8,An,Xn), the "
     "source part and the destination part are each rounded up to a multiple of 4, which "
     "charges 4 more than the exact time rounded up",
     [](const TestView& v) {
         // For MOVE.W -(A0),(d8,A1,Xn) the parts are 8 and 12, plus 4 for the instruction itself:
         // 24. The exact time is 6 + 10 + 4 = 20.
         return v.family_in({"MOVE.B", "MOVE.W", "MOVE.L"}) &&
                indexed_or_predecrement(source_ea(v.opcode)) &&
                move_destination_ea(v.opcode) == Ea::index;
     },
     [](const TestView& v) {
         const bool is_long = v.family_is("MOVE.L");
         return move_source_part(source_ea(v.opcode), is_long) +
                move_destination_part(Ea::index, is_long) + 4;
     }},
    {"ADD, SUB, AND, OR, CMP",
     ".L <ea>,Dn with the source -(An), (d8,An,Xn) or (d8,PC,Xn): the split charge (the "
     "address time rounded up, then 8) gives 20, 24 and 24, 4 more than the exact time "
     "rounded up",
     [](const TestView& v) {
         // Bit 8 clear selects the form with a data register as destination. For -(An) the address
         // time of 10 is rounded to 12 before the 8 is added, so 20 is expected.
         return v.family_in({"ADD", "SUB", "AND", "OR", "CMP"}) &&
                (v.opcode & 0x0100) == 0 && alu_long(v.opcode) &&
                indexed_or_predecrement(source_ea(v.opcode));
     },
     [](const TestView& v) { return round4(ea_time(source_ea(v.opcode), true)) + 8; }},
    {"ADDA, SUBA",
     ".L with the source (d8,An,Xn) takes 22 cycles, charged 24 (the 68000 takes 20)",
     [](const TestView& v) {
         // In these two families bit 8 separates long from word. The (d8,PC,Xn) source is not
         // matched and keeps the rounded time of the record.
         return v.family_in({"ADDA", "SUBA"}) && (v.opcode & 0x0100) &&
                source_ea(v.opcode) == Ea::index;
     },
     [](const TestView&) { return 24; }},
    {"LEA", "LEA (d8,An,Xn) takes 16 cycles (the 68000 takes 12)",
     [](const TestView& v) { return v.family_is("LEA") && source_ea(v.opcode) == Ea::index; },
     [](const TestView&) { return 16; }},
    {"TRAPV", "TRAPV with V set takes 38 cycles, charged 40 (the 68000 takes 34)",
     [](const TestView& v) { return v.family_is("TRAPV") && (v.test->initial.sr & 0x02); },
     [](const TestView&) { return 40; }},
    {"CLR", "CLR.L Dn takes 8 cycles (the 68000 takes 6; the charge is 8 either way)",
     [](const TestView& v) {
         return v.family_is("CLR") && alu_long(v.opcode) && source_ea(v.opcode) == Ea::dn;
     },
     [](const TestView&) { return 8; }},
    {"BCHG, BCLR, BSET",
     "on a data register the time does not depend on the bit number: 8 with the bit number "
     "in a register, 12 with an immediate one (BCLR: the 68000 takes 10 and 14 for bits 16 "
     "to 31)",
     [](const TestView& v) {
         // Only the data register forms are matched; on memory operands the recorded time stands.
         // Bit 8, tested below, is set when the bit number comes from a register.
         return v.family_in({"BCHG", "BCLR", "BSET"}) &&
                source_ea(v.opcode) == Ea::dn;
     },
     [](const TestView& v) { return (v.opcode & 0x0100) ? 8 : 12; }},
    {"BTST",
     "BTST Dn,#imm takes the bit-test time plus the immediate's address time, 8 (the 68000 "
     "takes 10)",
     [](const TestView& v) {
         return v.family_is("BTST") && (v.opcode & 0x0100) && source_ea(v.opcode) == Ea::imm;
     },
     [](const TestView&) { return 8; }},
    {"TAS", "TAS to memory takes 14 plus the address time (the 68000 takes 10 plus it)",
     [](const TestView& v) { return v.family_is("TAS") && source_ea(v.opcode) != Ea::dn; },
     [](const TestView& v) { return round4(14 + ea_time(source_ea(v.opcode), false)); }},
    {"CHK",
     "a CHK that traps takes 40 plus the address time, whichever bound it broke (the 68000 "
     "takes 38 plus it when the register is above the bound)",
     [](const TestView& v) { return v.family_is("CHK") && vector_taken(v, 6); },
     [](const TestView& v) { return round4(40 + ea_time(source_ea(v.opcode), false)); }},
    {"DIVU, DIVS",
     "a division that does not divide by zero takes 133 (DIVU) or 150 (DIVS) plus the "
     "address time, whatever the operands, overflow included (the 68000's time depends on "
     "them)",
     [](const TestView& v) { return v.family_in({"DIVU", "DIVS"}) && !vector_taken(v, 5); },
     [](const TestView& v) {
         // The sum is rounded, not its parts: DIVU D0,D1 gives 133, charged 136, and DIVS (A0),D1
         // gives 150 + 4 = 154, charged 156.
         return round4((v.family_is("DIVU") ? 133 : 150) + ea_time(source_ea(v.opcode), false));
     }},
};

// ---------------------------------------------------------------------------
// The mask table.

void ignore_ram(Expectation& e, std::uint32_t address, std::uint8_t bits)
{
    // Addresses are cut to the 24 bits of the 68000's bus, as step_judge looks for an exact match
    // with the addresses the test lists. Naming an address twice is harmless, as the bits are
    // combined there.
    e.ram_ignored.push_back({address & 0xFFFFFFu, bits});
}

void set_expected_byte(Expectation& e, std::uint32_t address, std::uint8_t value)
{
    address &= 0xFFFFFFu;
    // Only bytes the test already lists are changed. An address it does not list is passed over,
    // so no new comparison is added.
    for (auto& entry : e.state.ram)
        if (entry.first == address)
            entry.second = value;
}

// The address register of an (An)+ or -(An) operand whose own access
// faulted: the 68000 has stepped it by then (a long -(An) by 2, its low word
// first), the emulated routine steps it only after the access. The 68000
// steps neither a MOVE destination (An)+ nor the register of MOVEM -(An)
// before their writes, so those agree and stay compared.
std::uint8_t stepped_registers_at_fault(const TestView& v)
{
    std::uint8_t registers = 0;
    auto consider = [&](unsigned mode, unsigned n) {
        // A7 has no bit in a_ignored and no entry among the initial address registers, so it stays
        // compared through USP and SSP.
        if (n == 7)
            return;
        const std::uint32_t an = v.test->initial.a[n];
        // The faulting operand is recognised by its address. (An)+ accesses An itself; -(An)
        // accesses An - 2 for a word or the low word of a long, and An - 4 for a long taken at its
        // start. With A0 = $1001, a fault at $FFF fits a word -(A0).
        const bool faulted = mode == 3   ? v.fault_address == an
                             : mode == 4 ? v.fault_address == an - 2 || v.fault_address == an - 4
                                         : false;
        if (faulted)
            registers |= 1u << n;
    };
    const std::uint16_t op = v.opcode;
    switch (v.row->operands) {
    case OperandFields::none:
        break;
    case OperandFields::ea_low:
        if (!(v.family_is("MOVEM") && ((op >> 3) & 7) == 4))
            consider((op >> 3) & 7, op & 7);
        break;
    case OperandFields::move:
        // A fault on the write means the source was read without trouble, so only the destination
        // is looked at then, and only when it is -(An).
        if (!v.fault_on_write)
            consider((op >> 3) & 7, op & 7);
        else if (((op >> 6) & 7) == 4)
            consider(4, (op >> 9) & 7);
        break;
    case OperandFields::register_pair:
        // Bit 3 selects the memory form. Both registers are tried and the fault address decides
        // between them; if both hold the same address, both are ignored.
        if (op & 0x0008) {
            const unsigned mode = (op & 0xF000) == 0xB000 ? 3 : 4; // CMPM steps up, the others down
            consider(mode, op & 7);
            consider(mode, (op >> 9) & 7);
        }
        break;
    }
    return registers;
}

// The long -(An) accesses that the 68000 makes low word first.
bool long_predecrement_low_word_first(const TestView& v)
{
    const std::uint16_t op = v.opcode;
    // MOVE.L counts only when its write faults, as a -(An) source is no part of this rule.
    if (v.family_is("MOVE.L"))
        return v.fault_on_write && move_destination_ea(op) == Ea::pre;
    if (v.family_in({"ADDX", "SUBX"}))
        return (op & 0x0008) && alu_long(op);
    if (v.family_is("MOVEM"))
        return (op & 0xFFF8) == 0x48E0;
    return false;
}

// Both digits must be below 10: $99 passes, $9A and $A0 do not.
bool packed_decimal(std::uint8_t b) { return (b & 0x0F) < 10 && (b >> 4) < 10; }

struct SbcdOperands {
    std::uint8_t source;
    std::uint8_t destination;
    std::uint32_t destination_address; // memory form only
};

SbcdOperands sbcd_operands(const TestView& v)
{
    const SuiteState& s = v.test->initial;
    const unsigned y = v.opcode & 7;
    const unsigned x = (v.opcode >> 9) & 7;
    // In the register form only the low bytes take part. The address is then 0 and must not be
    // used; the SBCD rule tests the same bit 3 before it reads it.
    if (!(v.opcode & 0x0008))
        return {static_cast<std::uint8_t>(s.d[y]), static_cast<std::uint8_t>(s.d[x]), 0};
    // The 68000 moves A7 by 2 even for a byte, to keep the stack pointer even.
    auto step = [](unsigned n) { return n == 7 ? 2u : 1u; };
    const std::uint32_t source = address_register(s, y) - step(y);
    // With the same register twice, the second decrement starts from the first one's result: for
    // -(A0),-(A0) and A0 = $1002 the source is at $1001 and the destination at $1000.
    const std::uint32_t destination = (x == y ? source : address_register(s, x)) - step(x);
    return {v.initial_byte(source), v.initial_byte(destination), destination};
}

// A row either widens the ignored bits or rewrites the expected state; the test itself stays
// untouched.
struct MaskRule {
    const char* family;
    const char* rule;
    bool (*applies)(const TestView&);
    void (*apply)(const TestView&, Expectation&);
};

// Unlike the cycle table, every row that applies takes effect, so one faulting MOVE.L can collect
// several of them.
const MaskRule k_mask_rules[] = {
    {"every family",
     "the address and bus error frame holds 0 as its status word and instruction register "
     "and, as its PC, the next instruction word not yet read (the odd address itself after a "
     "jump there); the 68000 fills these from its microcode state",
     [](const TestView& v) { return v.group0; },
     [](const TestView& v, Expectation& e) {
         // The frame is 14 bytes: status word at 0, fault address at 2, instruction register at 6,
         // SR at 8, PC at 10. Leaving these offsets out keeps the fault address and the stacked SR
         // compared.
         for (std::uint32_t offset : {0u, 1u, 6u, 7u, 10u, 11u, 12u, 13u})
             ignore_ram(e, v.frame + offset, 0xFF);
     }},
    {"every family with (An)+ or -(An) operands",
     "an address error ends the instruction at the access, before the address register of "
     "that operand is stepped; the 68000 has already stepped it",
     [](const TestView& v) { return v.group0 && stepped_registers_at_fault(v) != 0; },
     [](const TestView& v, Expectation& e) { e.a_ignored |= stepped_registers_at_fault(v); }},
    {"MOVE.L to -(An), ADDX.L and SUBX.L -(Ay),-(Ax), MOVEM.L to -(An)",
     "a long access is one access at the long's address, which the frame reports as the fault "
     "address; the 68000 makes the low word's access first and reports its address, 2 above",
     [](const TestView& v) { return v.group0 && long_predecrement_low_word_first(v); },
     [](const TestView& v, Expectation& e) {
         // The record holds the address of the low word; the emulated CPU reports the start of the
         // long. A recorded $1003 becomes an expected $1001.
         const std::uint32_t expected = v.fault_address - 2;
         // The 68000 stores longs with the high byte first, so the shifts run 24, 16, 8, 0 over
         // frame offsets 2 to 5.
         for (unsigned i = 0; i < 4; ++i)
             set_expected_byte(e, v.frame + 2 + i,
                               static_cast<std::uint8_t>(expected >> (24 - 8 * i)));
     }},
    {"MOVE.W, MOVE.L",
     "MOVE sets N, Z, V and C after its write, so a write that faults leaves them as they "
     "were, in SR and in the frame; the 68000 has set them",
     [](const TestView& v) {
         return v.group0 && v.fault_on_write && v.family_in({"MOVE.W", "MOVE.L"});
     },
     [](const TestView& v, Expectation& e) {
         // X, bit 4, is outside the mask and stays compared, since MOVE does not change it. Offset
         // 9 is the low byte of the SR in the long frame.
         e.sr_ignored |= 0x000F;
         ignore_ram(e, v.frame + 9, 0x0F);
     }},
    {"ABCD, SBCD, NBCD", "V is cleared (the 68000 leaves it undefined)",
     [](const TestView& v) {
         return !v.group0 && v.family_in({"ABCD", "SBCD", "NBCD"});
     },
     [](const TestView&, Expectation& e) { e.sr_ignored |= 0x0002; }},
    {"SBCD",
     "with a byte that is not packed decimal (a digit above 9), the decimal adjustment "
     "subtracts $60 whenever the raw difference is above $99 and 6 whenever its low digit is "
     "above 9, where the 68000 subtracts them only on a borrow out of the byte and out of its "
     "low digit: the result byte and X, N, Z and C",
     [](const TestView& v) {
         if (v.group0 || !v.family_is("SBCD"))
             return false;
         // The operands are taken from the initial state, as the result has replaced the
         // destination in the final one.
         const SbcdOperands o = sbcd_operands(v);
         return !packed_decimal(o.source) || !packed_decimal(o.destination);
     },
     [](const TestView& v, Expectation& e) {
         // These bits are X, N, Z and C; V is already ignored by the row before, which also
         // applies to SBCD.
         e.sr_ignored |= 0x001D;
         if (v.opcode & 0x0008)
             ignore_ram(e, sbcd_operands(v).destination_address, 0xFF);
         else
             e.d_ignored[(v.opcode >> 9) & 7] |= 0xFF;
     }},
    {"CHK", "a CHK that does not trap clears N (the 68000 leaves it undefined)",
     [](const TestView& v) { return !v.group0 && v.family_is("CHK") && !vector_taken(v, 6); },
     [](const TestView&, Expectation& e) { e.sr_ignored |= 0x0008; }},
    {"DIVU, DIVS",
     "a division that overflows clears N and Z (the 68000 leaves them undefined)",
     [](const TestView& v) {
         // The overflow is read from V in the recorded final SR, so the division need not be
         // repeated here.
         return !v.group0 && v.family_in({"DIVU", "DIVS"}) &&
                !vector_taken(v, 5) && (v.test->final_state.sr & 0x0002);
     },
     [](const TestView&, Expectation& e) { e.sr_ignored |= 0x000C; }},
    {"DIVU, DIVS",
     "a division by zero leaves N, Z, V and C as they were, in SR and in the frame (the "
     "68000 clears C and leaves the others undefined)",
     [](const TestView& v) {
         return !v.group0 && v.family_in({"DIVU", "DIVS"}) && vector_taken(v, 5);
     },
     [](const TestView& v, Expectation& e) {
         e.sr_ignored |= 0x000F;
         // This exception stacks the short frame, SR at 0 and PC at 2, so the flags are at offset
         // 1 and not at 9 as after an address error.
         ignore_ram(e, v.frame + 1, 0x0F);
     }},
    {"DIVU, DIVS",
     "a division by zero stacks the address of the next instruction, past the source's "
     "extension words, in its frame (the suite's one such record holds the division's own "
     "address)",
     [](const TestView& v) {
         return !v.group0 && v.family_in({"DIVU", "DIVS"}) && vector_taken(v, 5);
     },
     [](const TestView& v, Expectation& e) {
         // A division with a (d16,An) source at $1000 has one extension word, so $1004 is
         // expected; with a data register source it is $1002.
         const std::uint32_t next = v.test->initial.pc + 2 + extension_bytes(source_ea(v.opcode), false);
         for (unsigned i = 0; i < 4; ++i)
             set_expected_byte(e, v.frame + 2 + i, static_cast<std::uint8_t>(next >> (24 - 8 * i)));
     }},
    {"ASR",
     "a register shift by more steps than the operand has bits leaves a negative operand's "
     "sign in C and X as in every bit, as each step shifts the sign out (the 68000 clears C "
     "and X then)",
     [](const TestView& v) {
         // An immediate count is at most 8 and so never exceeds the size; only counts from a
         // register get here. The order of the tests matters: a memory shift has size field 3,
         // which gives 64 bits, and the first comparison then stops a shift by 63 of a 32-bit
         // value. ASR.B by 12 on $80 matches, and C and X are expected set.
         return !v.group0 && v.family_is("ASR") && register_shift_count(v) > register_shift_bits(v) &&
                (register_shift_operand(v) >> (register_shift_bits(v) - 1) & 1);
     },
     [](const TestView&, Expectation& e) { e.state.sr |= 0x0011; }},
    {"ASL",
     "the record \"e502 [ASL.b Q, D2] 1761\" lists a final D2 whose upper 24 bits differ "
     "from the initial ones, which no byte shift changes: a fault of the record, whose D2 is "
     "not compared",
     [](const TestView& v) { return v.test->name == "e502 [ASL.b Q, D2] 1761"; },
     [](const TestView&, Expectation& e) { e.d_ignored[2] = 0xFFFFFFFF; }},
    {"LINK",
     "LINK A7 pushes the value A7 had before the push; the 68000 pushes the decremented one",
     [](const TestView& v) { return !v.group0 && v.family_is("LINK") && (v.opcode & 7) == 7; },
     [](const TestView& v, Expectation& e) {
         // The stack pointer is the one before the push, so the long lies in the four bytes just
         // below it.
         const std::uint32_t sp = address_register(v.test->initial, 7);
         for (std::uint32_t i = 1; i <= 4; ++i)
             ignore_ram(e, sp - i, 0xFF);
     }},
};

} // namespace

std::uint8_t TestView::initial_byte(std::uint32_t address) const
{
    return suite_byte(test->initial, address);
}

std::uint8_t TestView::final_byte(std::uint32_t address) const
{
    return suite_byte(test->final_state, address);
}

std::uint16_t TestView::final_word(std::uint32_t address) const
{
    // Words are stored high byte first, so the byte at the lower address becomes the upper half.
    return static_cast<std::uint16_t>((final_byte(address) << 8) | final_byte(address + 1));
}

TestView test_view(const SuiteTest& test)
{
    TestView v{};
    v.test = &test;
    v.opcode = test.initial.prefetch[0];
    v.row = family_classify(v.opcode);
    // Bits 2 and 3 are the vectors of the bus error and the address error, the two exceptions that
    // stack the long frame.
    v.group0 = (test.vectors_taken & 0x0C) != 0;
    // An exception leaves the supervisor stack pointer at the start of its frame. Without one this
    // is merely the final SSP, so rules must check for an exception before they use it.
    v.frame = test.final_state.ssp;
    if (v.group0) {
        // Bit 4 of the frame's status word is set for a read and clear for a write. Without a
        // fault both fields keep their zero values.
        v.fault_on_write = (v.final_word(v.frame) & 0x0010) == 0;
        v.fault_address = (std::uint32_t{v.final_word(v.frame + 2)} << 16) | v.final_word(v.frame + 4);
    }
    return v;
}

Expectation expectation_build(const TestView& v)
{
    Expectation e{};
    e.state = v.test->final_state;
    // The starting point is the recorded time rounded up to a multiple of 4, so 34 becomes 36; a
    // cycle rule replaces it outright.
    e.cycles = round4(v.test->length);
    // Without a row no rule may be tried, as some of them read v.row.
    if (!v.row)
        return e;
    for (const CycleRule& rule : k_cycle_rules)
        if (rule.applies(v)) {
            e.cycles = rule.cycles(v);
            e.rules.push_back(rule.rule);
            // Only one rule can set the time, so the search ends at the first that applies.
            break;
        }
    // No break here: the rows add up, and they run in table order on the same expectation.
    for (const MaskRule& rule : k_mask_rules)
        if (rule.applies(v)) {
            rule.apply(v, e);
            e.rules.push_back(rule.rule);
        }
    return e;
}

std::vector<RuleText> mask_rules()
{
    std::vector<RuleText> out;
    for (const MaskRule& rule : k_mask_rules)
        out.push_back({rule.family, rule.rule});
    return out;
}

std::vector<RuleText> cycle_rules()
{
    std::vector<RuleText> out;
    for (const CycleRule& rule : k_cycle_rules)
        out.push_back({rule.family, rule.rule});
    return out;
}
