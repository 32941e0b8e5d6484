// The 68000 disassembler. The upper ten bits of the opcode select one of 1,024
// instruction formatters (the 4E40-4E7F block goes on to a table of 64); each
// effective-address field is turned into text by one of 64 operand
// formatters indexed by its mode and register. Formatters take no arguments:
// they read the opcode fields from g_disasm_opcode, take their extension
// words in encoding order through disasm_next_word, and write their text.
#include "debugger/disasm.h"

#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "cpu/cpu.h"

std::uint32_t g_disasm_address = 0;
std::uint16_t g_disasm_opcode = 0;
char g_disasm_operand[17];
char g_disasm_text[80];
char g_disasm_line[80];

namespace {

using DisasmFormatter = void (*)();

constexpr char disasm_register_names[] = "d0d1d2d3d4d5d6d7a0a1a2a3a4a5a6a7";
constexpr char k_size_letters[] = "bwl";

// Every word comes through the debugger's peek, which answers all ones for
// memory that no region maps and never faults.
std::uint16_t disasm_next_word()
{
    const auto word = static_cast<std::uint16_t>(cpu_peek_word(g_disasm_address));
    g_disasm_address += 2;
    return word;
}

// Opcode fields.
unsigned field_x() { return (g_disasm_opcode >> 9) & 7; }
unsigned field_y() { return g_disasm_opcode & 7; }
unsigned field_m() { return (g_disasm_opcode >> 3) & 7; }
unsigned field_size() { return (g_disasm_opcode >> 6) & 3; }
unsigned field_line() { return g_disasm_opcode >> 12; }
unsigned field_cc() { return (g_disasm_opcode >> 8) & 15; }
bool bit8() { return (g_disasm_opcode & 0x100) != 0; }

// A displacement shown as a sign and a magnitude; zero takes the plus sign.
struct SignedValue {
    char sign;
    unsigned magnitude;
};
SignedValue signed_value(std::int32_t value)
{
    if (value < 0)
        return {'-', static_cast<unsigned>(-value)};
    return {'+', static_cast<unsigned>(value)};
}
SignedValue signed16(std::uint16_t word) { return signed_value(static_cast<std::int16_t>(word)); }

// A target address: the 32-bit sum of a base and a signed displacement,
// deliberately not reduced to 24 bits.
unsigned target(std::uint32_t base, std::int32_t displacement)
{
    return base + static_cast<std::uint32_t>(displacement);
}

__attribute__((format(printf, 1, 2))) void operand(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(g_disasm_operand, sizeof g_disasm_operand, format, args);
    va_end(args);
}

// The mnemonic with its size suffix fills a field of 8 columns; the operands
// follow it.
__attribute__((format(printf, 2, 3))) void emit(const char* mnemonic, const char* format, ...)
{
    const int field = std::snprintf(g_disasm_text, sizeof g_disasm_text, "%-8s", mnemonic);
    va_list args;
    va_start(args, format);
    std::vsnprintf(g_disasm_text + field, sizeof g_disasm_text - field, format, args);
    va_end(args);
}

// A text with no operand field at all ("rts", "illegal").
void emit_plain(const char* text)
{
    std::snprintf(g_disasm_text, sizeof g_disasm_text, "%s", text);
}

struct Mnemonic {
    char text[9];
};
Mnemonic joined(const char* head, const char* tail)
{
    Mnemonic m{};
    std::size_t n = 0;
    for (const char* part : {head, tail})
        while (*part != '\0' && n + 1 < sizeof m.text)
            m.text[n++] = *part++;
    return m;
}
// "sub" at size 1 is "sub.w".
Mnemonic sized(const char* base, unsigned size)
{
    const char suffix[] = {'.', k_size_letters[size], '\0'};
    return joined(base, suffix);
}

// An immediate of 1 byte (one word, its low half), 2 bytes (one word) or
// 4 bytes (two words, high half first).
std::uint32_t read_immediate(unsigned bytes)
{
    if (bytes == 1)
        return disasm_next_word() & 0xFF;
    if (bytes == 2)
        return disasm_next_word();
    const std::uint32_t high = disasm_next_word();
    return high << 16 | disasm_next_word();
}

// The tables are built once, at compile time, from their rules.
template <typename T, std::size_t N>
constexpr std::array<T, N> tabulate(T (*rule)(unsigned))
{
    std::array<T, N> table{};
    for (unsigned i = 0; i < N; ++i)
        table[i] = rule(i);
    return table;
}

// ---------------------------------------------------------------------------
// Operand sizes by opcode >> 6, read only by the immediate operand. One text
// per group of opcode bits 11-9, one digit per value of bits 8-6; 0 means the
// group has no sized operand, and an immediate there is read as a long.
// Line 0 gives bits 8-6 = 4 the size 1 in every group: btst Dn,#imm carries
// its byte operand in the low half of a single word.
constexpr const char* k_operand_sizes[16][8] = {
    /* 0 */ {"12401000", "12401000", "12401000", "12401000", "00001000", "12401000", "12401000", "00001000"},
    /* 1 */ {"11111111", "11111111", "11111111", "11111111", "11111111", "11111111", "11111111", "11111111"},
    /* 2 */ {"44444444", "44444444", "44444444", "44444444", "44444444", "44444444", "44444444", "44444444"},
    /* 3 */ {"22222222", "22222222", "22222222", "22222222", "22222222", "22222222", "22222222", "22222222"},
    /* 4 */ {"12420024", "12410024", "12410024", "12420024", "14240024", "12410024", "00240024", "02000024"},
    /* 5 */ {"12401240", "12401240", "12401240", "12401240", "12401240", "12401240", "12401240", "12401240"},
    /* 6 */ {"00000000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000"},
    /* 7 */ {"44440000", "44440000", "44440000", "44440000", "44440000", "44440000", "44440000", "44440000"},
    /* 8 */ {"12421242", "12421242", "12421242", "12421242", "12421242", "12421242", "12421242", "12421242"},
    /* 9 */ {"12421244", "12421244", "12421244", "12421244", "12421244", "12421244", "12421244", "12421244"},
    /* A */ {"00000000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000"},
    /* B */ {"12421244", "12421244", "12421244", "12421244", "12421244", "12421244", "12421244", "12421244"},
    /* C */ {"12421242", "12421242", "12421242", "12421242", "12421242", "12421242", "12421242", "12421242"},
    /* D */ {"12421244", "12421244", "12421244", "12421244", "12421244", "12421244", "12421244", "12421244"},
    /* E */ {"12421242", "12421242", "12421242", "12421242", "12401240", "12401240", "12401240", "12401240"},
    /* F */ {"00000000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000"},
};

constexpr std::uint8_t operand_size_for(unsigned i)
{
    return static_cast<std::uint8_t>(k_operand_sizes[i >> 6][(i >> 3) & 7][i & 7] - '0');
}
constexpr std::array<std::uint8_t, 1024> disasm_operand_size = tabulate<std::uint8_t, 1024>(operand_size_for);

// ---------------------------------------------------------------------------
// Operand formatters. Modes 0 to 6 have one entry per register, fixed by the
// template parameter; mode 7 has one entry per sub-mode.

template <unsigned R> void disasm_ea_data_reg() { operand("d%u", R); }
template <unsigned R> void disasm_ea_addr_reg() { operand("a%u", R); }
template <unsigned R> void disasm_ea_indirect() { operand("(a%u)", R); }
template <unsigned R> void disasm_ea_postinc() { operand("(a%u)+", R); }
template <unsigned R> void disasm_ea_predec() { operand("-(a%u)", R); }

template <unsigned R> void disasm_ea_disp16()
{
    const SignedValue d = signed16(disasm_next_word());
    operand("%c$%X(a%u)", d.sign, d.magnitude, R);
}

// The brief extension word: bit 15 index kind (set: address register), bits
// 14-12 its number, bit 11 its size (set: long), bits 7-0 the displacement.
// The sign shown is the displacement's alone.
template <unsigned R> void disasm_ea_index()
{
    const std::uint16_t ext = disasm_next_word();
    const SignedValue d = signed_value(static_cast<std::int8_t>(ext & 0xFF));
    operand("%c$%X(a%u,%c%u.%c)", d.sign, d.magnitude, R, (ext & 0x8000) ? 'a' : 'd',
            (ext >> 12) & 7u, (ext & 0x800) ? 'l' : 'w');
}

void disasm_ea_abs_short()
{
    const std::uint16_t word = disasm_next_word();
    operand("$%s%X.W", (word & 0x8000) ? "FFFF" : "", word);
}

void disasm_ea_abs_long()
{
    operand("$%X", static_cast<unsigned>(read_immediate(4)));
}

// PC-relative targets count from the extension word's own address.
void disasm_ea_pc_disp16()
{
    const std::uint32_t base = g_disasm_address;
    operand("$%X(pc)", target(base, static_cast<std::int16_t>(disasm_next_word())));
}

void disasm_ea_pc_index()
{
    const std::uint32_t base = g_disasm_address;
    const std::uint16_t ext = disasm_next_word();
    operand("$%X(pc,%c%u)", target(base, static_cast<std::int8_t>(ext & 0xFF)),
            (ext & 0x8000) ? 'a' : 'd', (ext >> 12) & 7u);
}

void disasm_ea_immediate()
{
    operand("#$%X", static_cast<unsigned>(read_immediate(disasm_operand_size[g_disasm_opcode >> 6])));
}

void disasm_ea_invalid() { operand("????"); }

template <std::size_t... R>
constexpr std::array<DisasmFormatter, 64> build_ea_formatters(std::index_sequence<R...>)
{
    return {disasm_ea_data_reg<R>..., disasm_ea_addr_reg<R>..., disasm_ea_indirect<R>...,
            disasm_ea_postinc<R>...,  disasm_ea_predec<R>...,   disasm_ea_disp16<R>...,
            disasm_ea_index<R>...,    disasm_ea_abs_short,      disasm_ea_abs_long,
            disasm_ea_pc_disp16,      disasm_ea_pc_index,       disasm_ea_immediate,
            disasm_ea_invalid,        disasm_ea_invalid,        disasm_ea_invalid};
}
constexpr std::array<DisasmFormatter, 64> disasm_ea_formatters =
    build_ea_formatters(std::make_index_sequence<8>());

// The operand in opcode bits 5-0, formatted now (its extension words are read
// at this point).
const char* ea()
{
    disasm_ea_formatters[g_disasm_opcode & 0x3F]();
    return g_disasm_operand;
}

// A register list from a mask whose bit n stands for register n of d0-a7.
// Runs of set bits print as "first-last" and carry on from d7 to a0.
struct RegisterList {
    char text[40];
};
RegisterList disasm_register_list(std::uint16_t mask)
{
    RegisterList list{};
    std::size_t n = 0;
    auto put_name = [&](unsigned reg) {
        list.text[n++] = disasm_register_names[2 * reg];
        list.text[n++] = disasm_register_names[2 * reg + 1];
    };
    int first = -1;
    for (unsigned bit = 0; bit <= 16; ++bit) {
        const bool set = bit < 16 && ((mask >> bit) & 1);
        if (set && first < 0)
            first = static_cast<int>(bit);
        if (!set && first >= 0) {
            put_name(static_cast<unsigned>(first));
            if (bit - 1 > static_cast<unsigned>(first)) {
                list.text[n++] = '-';
                put_name(bit - 1);
            }
            list.text[n++] = '/';
            first = -1;
        }
    }
    if (n > 0)
        --n;
    list.text[n] = '\0';
    return list;
}

// In the -(An) mode of movem the mask runs the other way: bit k stands for
// register 15 - k.
std::uint16_t reversed(std::uint16_t mask)
{
    std::uint16_t out = 0;
    for (unsigned k = 0; k < 16; ++k)
        if ((mask >> k) & 1)
            out |= static_cast<std::uint16_t>(1u << (15 - k));
    return out;
}

constexpr const char* k_conditions[16] = {"t",  "f",  "hi", "ls", "cc", "cs", "ne", "eq",
                                          "vc", "vs", "pl", "mi", "ge", "lt", "gt", "le"};
constexpr const char* k_bit_names[4] = {"btst", "bchg", "bclr", "bset"};

// ---------------------------------------------------------------------------
// Instruction formatters.

void disasm_op_unassigned() { emit("dc.w", "$%X", g_disasm_opcode); }

// Dn,<ea> forms of the arithmetic and logic families.
void emit_dn_to_ea(const char* base, unsigned size)
{
    const char* dest = ea();
    emit(sized(base, size).text, "d%u,%s", field_x(), dest);
}

void disasm_op_bit_dynamic()
{
    if (field_m() != 1) {
        const char* dest = ea();
        emit(k_bit_names[field_size()], "d%u,%s", field_x(), dest);
        return;
    }
    // movep: a 16-bit displacement from Ay; a zero one is not shown.
    const SignedValue d = signed16(disasm_next_word());
    char address[16];
    if (d.magnitude != 0)
        std::snprintf(address, sizeof address, "%c$%X(a%u)", d.sign, d.magnitude, field_y());
    else
        std::snprintf(address, sizeof address, "(a%u)", field_y());
    const char* name = (g_disasm_opcode & 0x40) ? "movep.l" : "movep";
    if (g_disasm_opcode & 0x80)
        emit(name, "d%u,%s", field_x(), address);
    else
        emit(name, "%s,d%u", address, field_x());
}

void disasm_op_bit_static()
{
    const unsigned bit = disasm_next_word() & 0xFF;
    const char* dest = ea();
    emit(k_bit_names[field_size()], "#$%X,%s", bit, dest);
}

// ori, andi, subi, addi, eori and cmpi. Field 0x3C is the status register for
// the byte and word forms of ori, andi and eori; the other immediate forms
// print nothing after the comma there. That text leaves one blank more than
// the mnemonic field, so its operands start in column 10.
void disasm_op_immediate()
{
    static constexpr const char* names[8] = {"ori", "andi", "subi", "addi", nullptr, "eori", "cmpi", nullptr};
    const unsigned size = field_size();
    const Mnemonic name = sized(names[field_x()], size);
    const unsigned value = read_immediate(1u << size);
    if ((g_disasm_opcode & 0x3F) == 0x3C) {
        const unsigned x = field_x();
        const bool status = (x == 0 || x == 1 || x == 5) && size < 2;
        emit(name.text, " #$%X,%s", value, status ? (size == 0 ? "ccr" : "sr") : "");
        return;
    }
    const char* dest = ea();
    emit(name.text, "#$%X,%s", value, dest);
}

// Lines 1-3. The destination field is mode in bits 8-6, register in 11-9.
void disasm_op_move()
{
    static constexpr const char* names[4] = {nullptr, "move.b", "move.l", "move.w"};
    char source[sizeof g_disasm_operand];
    std::memcpy(source, ea(), sizeof source);
    disasm_ea_formatters[((g_disasm_opcode >> 6) & 7) * 8 + field_x()]();
    emit(names[field_line()], "%s,%s", source, g_disasm_operand);
}

void disasm_op_moveq() { emit("moveq", "#$%X,d%u", g_disasm_opcode & 0xFFu, field_x()); }

unsigned quick_count() { return field_x() == 0 ? 8 : field_x(); }

void disasm_op_quick()
{
    const char* dest = ea();
    emit(sized(bit8() ? "subq" : "addq", field_size()).text, "#%u,%s", quick_count(), dest);
}

// Branch targets count from the word after the opcode; a zero 8-bit
// displacement means a 16-bit one follows.
void emit_branch(const char* name, const char* short_name)
{
    const std::uint32_t base = g_disasm_address;
    const auto d8 = static_cast<std::int8_t>(g_disasm_opcode & 0xFF);
    if (d8 != 0) {
        emit(short_name, "$%X", target(base, d8));
        return;
    }
    emit(name, "$%X", target(base, static_cast<std::int16_t>(disasm_next_word())));
}

void disasm_op_branch()
{
    const unsigned cc = field_cc();
    const Mnemonic name = cc == 0 ? joined("bra", "") : joined("b", k_conditions[cc]);
    emit_branch(name.text, joined(name.text, ".s").text);
}

void disasm_op_bsr() { emit_branch("bsr", "bsr"); }

void disasm_op_scc_dbcc()
{
    const unsigned cc = field_cc();
    if (field_m() != 1) {
        const char* dest = ea();
        emit(joined("s", k_conditions[cc]).text, "%s", dest);
        return;
    }
    const std::uint32_t base = g_disasm_address;
    const auto displacement = static_cast<std::int16_t>(disasm_next_word());
    emit(cc == 1 ? "dbra" : joined("db", k_conditions[cc]).text, "d%u,$%X", field_y(),
         target(base, displacement));
}

// Formatters whose whole text is a mnemonic and the operand of bits 5-0.
template <const char* Name> void disasm_op_single_ea()
{
    const char* dest = ea();
    emit(Name, "%s", dest);
}
constexpr char k_jmp[] = "jmp";
constexpr char k_jsr[] = "jsr";
constexpr char k_nbcd[] = "nbcd.b";
constexpr DisasmFormatter disasm_op_jmp = disasm_op_single_ea<k_jmp>;
constexpr DisasmFormatter disasm_op_jsr = disasm_op_single_ea<k_jsr>;
constexpr DisasmFormatter disasm_op_nbcd = disasm_op_single_ea<k_nbcd>;

void disasm_op_tas()
{
    if (g_disasm_opcode == 0x4AFC) {
        emit_plain("illegal");
        return;
    }
    const char* dest = ea();
    emit("tas", "%s", dest);
}

void disasm_op_lea()
{
    const char* source = ea();
    emit("lea", "%s,a%u", source, field_x());
}

void disasm_op_pea_swap()
{
    if (field_m() <= 1) {
        emit("swap", "d%u", field_y());
        return;
    }
    const char* source = ea();
    emit("pea", "%s", source);
}

// negx, clr, neg, not and tst.
void disasm_op_unary()
{
    static constexpr const char* names[8] = {"negx", "clr", "neg", "not", nullptr, "tst", nullptr, nullptr};
    const char* dest = ea();
    emit(sized(names[field_x()], field_size()).text, "%s", dest);
}

// Moves from sr and ccr, and to ccr and sr.
void disasm_op_status_move()
{
    const char* other = ea();
    switch (field_x()) {
    case 0: emit("move.w", "sr,%s", other); break;
    case 1: emit("move.b", "ccr,%s", other); break;
    case 2: emit("move.b", "%s,ccr", other); break;
    default: emit("move.w", "%s,sr", other); break;
    }
}

// chk, divu, divs, mulu and muls: a word operand and a data register.
void disasm_op_word_to_dn()
{
    const unsigned line = field_line();
    const char* name = line == 4 ? "chk" : line == 8 ? (bit8() ? "divs" : "divu") : (bit8() ? "muls" : "mulu");
    const char* source = ea();
    emit(name, "%s,d%u", source, field_x());
}

const char* movem_name() { return (g_disasm_opcode & 0x40) ? "movem.l" : "movem.w"; }

// Registers to memory; the data-register mode of these words is ext.
void disasm_op_movem_store()
{
    if (field_m() == 0) {
        emit((g_disasm_opcode & 0x40) ? "ext.l" : "ext.w", "d%u", field_y());
        return;
    }
    if (field_m() == 4) {
        const RegisterList list = disasm_register_list(reversed(disasm_next_word()));
        emit(movem_name(), "%s,-(a%u)", list.text, field_y());
        return;
    }
    const RegisterList list = disasm_register_list(disasm_next_word());
    const char* dest = ea();
    emit(movem_name(), "%s,%s", list.text, dest);
}

void disasm_op_movem_load()
{
    const RegisterList list = disasm_register_list(disasm_next_word());
    const char* source = ea();
    emit(movem_name(), "%s,%s", source, list.text);
}

// The <ea>,Dn forms of or, sub, cmp, and and add.
const char* line_base_name()
{
    switch (field_line()) {
    case 0x8: return "or";
    case 0x9: return "sub";
    case 0xB: return "cmp";
    case 0xC: return "and";
    default: return "add";
    }
}

void disasm_op_ea_to_dn()
{
    const char* source = ea();
    emit(sized(line_base_name(), field_size()).text, "%s,d%u", source, field_x());
}

// suba, cmpa and adda: bit 8 gives the size.
void disasm_op_ea_to_an()
{
    const char* source = ea();
    emit(sized(joined(line_base_name(), "a").text, bit8() ? 2 : 1).text, "%s,a%u", source, field_x());
}

// sub and add Dn,<ea>; their register and predecrement modes are subx and addx.
void disasm_op_dn_to_ea_x()
{
    const char* base = line_base_name();
    const unsigned size = field_size();
    if (field_m() == 0)
        emit(sized(joined(base, "x").text, size).text, "d%u,d%u", field_y(), field_x());
    else if (field_m() == 1)
        emit(sized(joined(base, "x").text, size).text, "-(a%u),-(a%u)", field_y(), field_x());
    else
        emit_dn_to_ea(base, size);
}

// Byte-size bits 8-6 = 4 of lines 8 and C: sbcd or abcd between registers or
// predecremented memory, else or.b or and.b Dn,<ea>.
void emit_bcd_or_logic(const char* bcd)
{
    if (field_m() == 0)
        emit(bcd, "d%u,d%u", field_y(), field_x());
    else if (field_m() == 1)
        emit(bcd, "-(a%u),-(a%u)", field_y(), field_x());
    else
        emit_dn_to_ea(line_base_name(), 0);
}
void disasm_op_or_sbcd() { emit_bcd_or_logic("sbcd"); }
void disasm_op_and_abcd() { emit_bcd_or_logic("abcd"); }

void disasm_op_or_to_ea()
{
    if (field_m() <= 1) {
        emit_plain("????");
        return;
    }
    emit_dn_to_ea("or", field_size());
}

void disasm_op_eor_cmpm()
{
    if (field_m() == 1) {
        emit(sized("cmpm", field_size()).text, "(a%u)+,(a%u)+", field_y(), field_x());
        return;
    }
    emit_dn_to_ea("eor", field_size());
}

void disasm_op_and_exg()
{
    if (field_m() == 0)
        emit("exg", "d%u,d%u", field_x(), field_y());
    else if (field_m() == 1)
        emit("exg", "a%u,a%u", field_x(), field_y());
    else
        emit_dn_to_ea("and", 1);
}

void disasm_op_and_exg_da()
{
    if (field_m() == 1)
        emit("exg", "d%u,a%u", field_x(), field_y());
    else
        emit_dn_to_ea("and", 2);
}

// Shifts and rotates: bits 4-3 pick the kind for registers, X for memory.
constexpr const char* k_shift_kinds[4] = {"as", "ls", "rox", "ro"};

void disasm_op_shift_register()
{
    const char direction[] = {bit8() ? 'l' : 'r', '\0'};
    const Mnemonic name =
        sized(joined(k_shift_kinds[(g_disasm_opcode >> 3) & 3], direction).text, field_size());
    if (g_disasm_opcode & 0x20)
        emit(name.text, "d%u,d%u", field_x(), field_y());
    else
        emit(name.text, "#$%X,d%u", quick_count(), field_y());
}

void disasm_op_shift_memory()
{
    const char* dest = ea();
    emit(joined(k_shift_kinds[field_x()], bit8() ? "l" : "r").text, "%s", dest);
}

// The 4E40-4E7F block.
void disasm_op_trap() { emit("trap", "#%u", g_disasm_opcode & 15u); }

void disasm_op_link()
{
    const SignedValue d = signed16(disasm_next_word());
    emit("link", "a%u,%c#$%X", field_y(), d.sign, d.magnitude);
}

void disasm_op_unlk() { emit("unlk", "a%u", field_y()); }

void disasm_op_move_usp()
{
    if (g_disasm_opcode & 8)
        emit("move.l", "usp,a%u", field_y());
    else
        emit("move.l", "a%u,usp", field_y());
}

void disasm_op_fixed()
{
    static constexpr const char* texts[8] = {"reset", "nop", nullptr, "rte", nullptr, "rts", "trapv", "rtr"};
    emit_plain(texts[g_disasm_opcode & 7]);
}

// The status word is right-aligned in four columns, padded with blanks.
void disasm_op_stop() { emit("stop", "#$%4X", disasm_next_word()); }

void disasm_op_rtd()
{
    const SignedValue d = signed16(disasm_next_word());
    emit("rtd", "%c#$%X", d.sign, d.magnitude);
}

void disasm_op_movec()
{
    const std::uint16_t ext = disasm_next_word();
    const char* control;
    switch (ext & 0xFFF) {
    case 0x000: control = "sfc"; break;
    case 0x001: control = "dfc"; break;
    case 0x800: control = "usp"; break;
    case 0x801: control = "vbr"; break;
    default: control = "???"; break;
    }
    const char kind = (ext & 0x8000) ? 'a' : 'd';
    const unsigned reg = (ext >> 12) & 7u;
    if (g_disasm_opcode & 1)
        emit("movec", "%c%u,%s", kind, reg, control);
    else
        emit("movec", "%s,%c%u", control, kind, reg);
}

// ---------------------------------------------------------------------------
// The formatter tables, from the opcode map's rules.

constexpr DisasmFormatter disasm_group_4e_for(unsigned low)
{
    if (low < 0x10) return disasm_op_trap;
    if (low < 0x18) return disasm_op_link;
    if (low < 0x20) return disasm_op_unlk;
    if (low < 0x30) return disasm_op_move_usp;
    switch (low) {
    case 0x30: case 0x31: case 0x33: case 0x35: case 0x36: case 0x37: return disasm_op_fixed;
    case 0x32: return disasm_op_stop;
    case 0x34: return disasm_op_rtd;
    case 0x3A: case 0x3B: return disasm_op_movec;
    default: return disasm_op_unassigned;
    }
}

constexpr std::array<DisasmFormatter, 64> disasm_group_4e_table =
    tabulate<DisasmFormatter, 64>(disasm_group_4e_for);

void disasm_group_4e() { disasm_group_4e_table[g_disasm_opcode & 0x3F](); }

// Line 4 with bit 8 clear, by X and size.
constexpr DisasmFormatter k_line4[8][4] = {
    {disasm_op_unary, disasm_op_unary, disasm_op_unary, disasm_op_status_move},
    {disasm_op_unary, disasm_op_unary, disasm_op_unary, disasm_op_status_move},
    {disasm_op_unary, disasm_op_unary, disasm_op_unary, disasm_op_status_move},
    {disasm_op_unary, disasm_op_unary, disasm_op_unary, disasm_op_status_move},
    {disasm_op_nbcd, disasm_op_pea_swap, disasm_op_movem_store, disasm_op_movem_store},
    {disasm_op_unary, disasm_op_unary, disasm_op_unary, disasm_op_tas},
    {disasm_op_unassigned, disasm_op_unassigned, disasm_op_movem_load, disasm_op_movem_load},
    {disasm_op_unassigned, disasm_group_4e, disasm_op_jsr, disasm_op_jmp},
};

// Lines 8, 9, B, C and D by bits 8-6, the same for every X.
constexpr DisasmFormatter k_arithmetic_lines[5][8] = {
    /* 8 */ {disasm_op_ea_to_dn, disasm_op_ea_to_dn, disasm_op_ea_to_dn, disasm_op_word_to_dn,
             disasm_op_or_sbcd, disasm_op_or_to_ea, disasm_op_or_to_ea, disasm_op_word_to_dn},
    /* 9 */ {disasm_op_ea_to_dn, disasm_op_ea_to_dn, disasm_op_ea_to_dn, disasm_op_ea_to_an,
             disasm_op_dn_to_ea_x, disasm_op_dn_to_ea_x, disasm_op_dn_to_ea_x, disasm_op_ea_to_an},
    /* B */ {disasm_op_ea_to_dn, disasm_op_ea_to_dn, disasm_op_ea_to_dn, disasm_op_ea_to_an,
             disasm_op_eor_cmpm, disasm_op_eor_cmpm, disasm_op_eor_cmpm, disasm_op_ea_to_an},
    /* C */ {disasm_op_ea_to_dn, disasm_op_ea_to_dn, disasm_op_ea_to_dn, disasm_op_word_to_dn,
             disasm_op_and_abcd, disasm_op_and_exg, disasm_op_and_exg_da, disasm_op_word_to_dn},
    /* D */ {disasm_op_ea_to_dn, disasm_op_ea_to_dn, disasm_op_ea_to_dn, disasm_op_ea_to_an,
             disasm_op_dn_to_ea_x, disasm_op_dn_to_ea_x, disasm_op_dn_to_ea_x, disasm_op_ea_to_an},
};

constexpr DisasmFormatter disasm_formatter_for(unsigned i)
{
    const unsigned line = i >> 6;
    const unsigned x = (i >> 3) & 7;
    const unsigned size = i & 3;
    const bool bit8_set = (i & 4) != 0;
    switch (line) {
    case 0x0:
        if (bit8_set) return disasm_op_bit_dynamic;
        if (x == 4) return disasm_op_bit_static;
        if (x == 7 || size == 3) return disasm_op_unassigned;
        return disasm_op_immediate;
    case 0x1: case 0x2: case 0x3:
        return disasm_op_move;
    case 0x4:
        if (!bit8_set) return k_line4[x][size];
        if (size == 2) return disasm_op_word_to_dn; // chk
        if (size == 3) return disasm_op_lea;
        return disasm_op_unassigned;
    case 0x5:
        return size == 3 ? disasm_op_scc_dbcc : disasm_op_quick;
    case 0x6:
        return ((i >> 2) & 15) == 1 ? disasm_op_bsr : disasm_op_branch;
    case 0x7:
        return bit8_set ? disasm_op_unassigned : disasm_op_moveq;
    case 0x8: return k_arithmetic_lines[0][i & 7];
    case 0x9: return k_arithmetic_lines[1][i & 7];
    case 0xB: return k_arithmetic_lines[2][i & 7];
    case 0xC: return k_arithmetic_lines[3][i & 7];
    case 0xD: return k_arithmetic_lines[4][i & 7];
    case 0xE:
        if (size != 3) return disasm_op_shift_register;
        return x < 4 ? disasm_op_shift_memory : disasm_op_unassigned;
    default: // lines A and F
        return disasm_op_unassigned;
    }
}

constexpr std::array<DisasmFormatter, 1024> disasm_opcode_table =
    tabulate<DisasmFormatter, 1024>(disasm_formatter_for);

void disasm_step()
{
    g_disasm_opcode = disasm_next_word();
    g_disasm_line[0] = '\0';
    disasm_opcode_table[g_disasm_opcode >> 6]();
    std::memcpy(g_disasm_line, g_disasm_text, sizeof g_disasm_line);
}

} // namespace

void disasm_set_address(std::uint32_t address) { g_disasm_address = address; }

std::uint32_t disasm_get_address() { return g_disasm_address; }

const char* disasm_next()
{
    disasm_step();
    return g_disasm_line;
}

std::uint32_t disasm_at(std::uint32_t address)
{
    g_disasm_address = address;
    disasm_step();
    return g_disasm_address;
}

std::uint32_t disasm_step_back(std::uint32_t start)
{
    for (std::uint32_t distance = 2; distance <= 40; distance += 2) {
        std::uint32_t address = start - distance;
        for (;;) {
            const std::uint32_t next = disasm_at(address);
            if (next == start)
                return address;
            // "Still below the start" is judged on the difference, so that a
            // walk that crosses $7FFFFFFF/$80000000 stops like any other.
            if (static_cast<std::int32_t>(next - start) > 0)
                break;
            address = next;
        }
    }
    return start - 2;
}
