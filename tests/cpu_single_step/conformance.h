// What the harness knows about the emulated 68000 beyond the suite itself:
// the instruction families of the opcode words, the differences
// from the real processor that the emulation makes on purpose (the mask
// table), and the forms whose charged time differs from the real time
// rounded up to a multiple of 4 (the cycle table).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "suite_file.h"

// Where an instruction's (An)+ and -(An) operands sit in its opcode.
enum class OperandFields {
    none,
    ea_low,        // the effective address in bits 5-0
    move,          // MOVE: the source in bits 5-0, the destination in bits 11-6
    register_pair, // ADDX, SUBX, ABCD, SBCD with bit 3 set: -(Ay),-(Ax); CMPM: (Ay)+,(Ax)+
};

// What a routine charges before its first access, which an address or bus
// error at that access leaves charged.
enum class ChargeBeforeAccess {
    none,      // every access first, the whole time charged at the end
    move_word, // MOVE.B, MOVE.W: the source part, then the destination part
    move_long, // MOVE.L: the source part less 4, then up to 8 before the end
    split,     // ADD, SUB, AND, OR, CMP, EOR: the address time rounded up (plus 4 to memory)
    tst,       // TST: the address time rounded up
    movem,     // MOVEM: each register's cycles, before its write in the -(An) form
};

struct FamilyRow {
    std::uint16_t mask;
    std::uint16_t match;
    const char* family;
    OperandFields operands;
    ChargeBeforeAccess charge;
};

// The instruction family of an opcode word; null for a word the table does
// not know (a fault of the harness: the suite holds only MC68000 instructions).
const FamilyRow* family_classify(std::uint16_t opcode);


// One test as the rules see it.
struct TestView {
    const SuiteTest* test;
    const FamilyRow* row;
    std::uint16_t opcode;
    bool group0;             // ends in an address or bus error
    std::uint32_t frame;     // the final SSP: where the exception frame lies
    bool fault_on_write;     // group 0: the 68000's status word says a write
    std::uint32_t fault_address; // group 0: the access address in the 68000's frame

    std::uint8_t initial_byte(std::uint32_t address) const;
    std::uint8_t final_byte(std::uint32_t address) const;
    std::uint16_t final_word(std::uint32_t address) const;
    bool family_is(const char* name) const;
    bool family_in(std::initializer_list<const char*> names) const;
};

TestView test_view(const SuiteTest& test);

// Bits of the final state that the comparison leaves out, and the values it
// expects instead of the suite's where a rule says so.
struct RamBits {
    std::uint32_t address;
    std::uint8_t ignored; // bits of the byte not compared
};

struct Expectation {
    SuiteState state;            // the suite's final state, adjusted by the rules
    std::uint32_t d_ignored[8];  // bits of each data register not compared
    std::uint8_t a_ignored;      // bit n: A0-A6 register n not compared
    std::uint16_t sr_ignored;    // bits of SR not compared
    std::vector<RamBits> ram_ignored;
    std::int32_t cycles;         // what the budget must drop by
    std::vector<const char*> rules; // the rules applied, for failure reports
};

Expectation expectation_build(const TestView& view);

// The two tables, for listing.
struct RuleText {
    const char* family;
    const char* rule;
};
std::vector<RuleText> mask_rules();
std::vector<RuleText> cycle_rules();
