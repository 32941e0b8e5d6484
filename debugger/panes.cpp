/*
 * Turns the emulated machine's state into positioned, coloured strings, and draws nothing itself.
 * Each call reads the CPU context, memory, breakpoint table, dump variables or floppy controller
 * afresh, so a result is a snapshot to be rebuilt after a change. Rows become pixels through one
 * helper, and columns are fixed multiples of the 8-pixel character. The full dump, the single
 * edited byte and the caret share the same column arithmetic, which keeps them aligned. Order
 * within a list matters, because the page draws the entries in sequence.
 */
#include "debugger/panes.h"

#include <cstdarg>
#include <cstdio>

#include "cpu/cpu.h"
#include "debugger/debugger.h"
#include "debugger/disasm.h"
#include "debugger/run_control.h"
#include "floppy/fdc.h"

namespace {

constexpr int lines = 16;
constexpr int row_bytes = 8;
constexpr int instruction_width = 44; // characters of a disassembled line shown

// Output is cut to 95 characters plus the terminator, so longer text is shortened without
// overrunning the buffer.
std::string format(const char* pattern, ...)
{
    char text[96];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

PaneText plain(std::int32_t x, std::int32_t row, std::string text)
{
    return {x, row * pane_row_height, pane_text_colour, pane_background, std::move(text)};
}

// The mask keeps a negative word from being widened to eight hex digits under %04X.
std::uint32_t word_at(std::uint32_t address) { return static_cast<std::uint32_t>(cpu_peek_word(address)) & 0xFFFF; }

// Five items of memory from an address register: a byte first when the
// address is odd, words from the even address on; each after a blank.
std::string memory_at(std::uint32_t address)
{
    std::string text;
    for (int item = 0; item < 5; ++item) {
        // From $1001 this gives the byte at $1001, then the words at $1002, $1004, $1006 and
        // $1008.
        if (address & 1) {
            text += format(" %02X", static_cast<unsigned>(debugger_peek_byte(address)));
            ++address;
        } else {
            text += format(" %04X", static_cast<unsigned>(word_at(address)));
            address += 2;
        }
    }
    return text;
}

// Only the argument is reduced to 24 bits; a table entry matches only if it is stored without a
// high byte.
bool has_breakpoint(std::uint32_t address)
{
    const std::int32_t count = debugger_breakpoints_set();
    for (std::int32_t i = 0; i < count; ++i)
        if (g_breakpoints[i] == (address & 0xFFFFFF))
            return true;
    return false;
}

// A byte's place in the dump: row and column of its offset from the start,
// the quotient truncated toward zero.
void dump_place(std::uint32_t address, std::int32_t* row, std::int32_t* column)
{
    // With the dump at $1000, address $100D has offset 13: row 1, column 5. An address just below
    // the start gives -1 rather than a huge offset.
    const auto offset = static_cast<std::int32_t>(address - g_dump_start);
    *row = offset / row_bytes;
    *column = offset % row_bytes;
}

void byte_texts(std::vector<PaneText>& texts, std::int32_t row, std::int32_t column, std::uint8_t byte, char shown)
{
    // Two digits and a gap take 24 pixels, so column 7 ends at 248, clear of the characters that
    // start at 264.
    texts.push_back(plain(64 + 24 * column, row, format("%02X", static_cast<unsigned>(byte))));
    texts.push_back(plain(264 + 8 * column, row, std::string(1, shown)));
}

} // namespace

std::vector<PaneText> debugger_register_texts()
{
    const CpuContext& c = g_cpu_context;
    std::vector<PaneText> texts;
    for (int i = 0; i < 8; ++i) {
        texts.push_back(plain(0, i, format("D%d %08X", i, static_cast<unsigned>(c.d[i]))));
        texts.push_back(plain(104, i, format("A%d %08X", i, static_cast<unsigned>(c.a[i]))));
        texts.push_back(plain(200, i, memory_at(c.a[i])));
    }
    texts.push_back(plain(0, 8, format("SR %04X", static_cast<unsigned>(c.sr))));
    // The apostrophe takes the place of the blank, keeping the digits in line with the address
    // registers above.
    texts.push_back(plain(104, 8, format("A7'%08X", static_cast<unsigned>(c.asp))));
    texts.push_back(plain(200, 8, memory_at(c.asp)));
    std::int32_t x = 24;
    for (int bit = 15; bit >= 0; --bit) {
        // Unnamed bits do not advance x, so the remaining letters stand side by side.
        if (g_sr_flag_letters[bit] == ' ')
            continue;
        PaneText letter = plain(x, 9, std::string(1, g_sr_flag_letters[bit]));
        // The shift binds before the mask: with SR $2700, bits 13, 10, 9 and 8 keep the normal
        // colour.
        if (!(c.sr >> bit & 1))
            letter.colour = pane_flag_clear_colour;
        texts.push_back(letter);
        x += 8;
    }
    texts.push_back(plain(104, 9, format("PC %08X", static_cast<unsigned>(c.pc))));
    texts.push_back(plain(104, 10, format("CS %08X", static_cast<unsigned>(c.odometer))));
    // The video address counter's bytes $FF8205, $FF8207 and $FF8209.
    texts.push_back(plain(104, 11,
                          format("Video:%02X%02X%02X", static_cast<unsigned>(word_at(0xFF8204) & 0xFF),
                                 static_cast<unsigned>(word_at(0xFF8206) & 0xFF),
                                 static_cast<unsigned>(word_at(0xFF8208) & 0xFF))));
    return texts;
}

std::vector<PaneText> debugger_disassembly_texts()
{
    std::vector<PaneText> texts;
    // The disassembler keeps its own position, so it is set before the loop, and each address is
    // read before disasm_next moves on.
    disasm_set_address(g_disasm_window_start);
    for (int line = 0; line < lines; ++line) {
        const std::uint32_t address = disasm_get_address();
        std::string instruction = disasm_next();
        // Padding or cutting to a fixed width lets the opaque background cover a longer
        // instruction drawn there earlier.
        instruction.resize(instruction_width, ' ');
        // The two trailing blanks fill pixels 48 to 63, where the mark sits, and so wipe out a
        // removed breakpoint's circle.
        PaneText where = plain(0, line, format("%06X  ", static_cast<unsigned>(address & 0xFFFFFF)));
        PaneText what = plain(64, line, instruction);
        // All 32 bits are compared here, unlike the breakpoint test below.
        if (address == g_cpu_context.pc) {
            where.colour = what.colour = pane_pc_colour;
            where.background = what.background = pane_pc_background;
        }
        texts.push_back(where);
        texts.push_back(what);
        // The mark follows its line's texts, since their opaque background would otherwise paint
        // over it.
        if (has_breakpoint(address))
            texts.push_back({51, line * pane_row_height + 2, pane_mark_colour, pane_mark_colour, "", true});
    }
    return texts;
}

std::vector<PaneText> debugger_memory_texts()
{
    std::vector<PaneText> texts;
    std::uint32_t address = g_dump_start;
    for (int row = 0; row < lines; ++row) {
        texts.push_back(plain(0, row, format("%06X", static_cast<unsigned>(address & 0xFFFFFF))));
        for (int column = 0; column < row_bytes; ++column, ++address) {
            const std::uint8_t byte = debugger_peek_byte(address);
            byte_texts(texts, row, column, byte, byte >= 0x20 && byte <= 0x7F ? static_cast<char>(byte) : '.');
        }
    }
    return texts;
}

// The address is not checked against the window; one outside the 128 bytes shown yields a position
// outside the dump.
std::vector<PaneText> debugger_edited_byte_texts(std::uint32_t address)
{
    std::vector<PaneText> texts;
    std::int32_t row = 0;
    std::int32_t column = 0;
    dump_place(address, &row, &column);
    const std::uint8_t byte = debugger_peek_byte(address);
    byte_texts(texts, row, column, byte, byte >= 0x20 ? static_cast<char>(byte) : '.');
    return texts;
}

// A cursor 10 bytes past the start, on the low digit, gives x = 64 + 48 + 8 = 120 and y = 16.
void debugger_caret_position(std::int32_t* x, std::int32_t* y)
{
    std::int32_t row = 0;
    std::int32_t column = 0;
    dump_place(g_dump_cursor, &row, &column);
    *x = 64 + 24 * column + (g_dump_low_nibble ? 8 : 0);
    *y = pane_row_height * row;
}

FloppyFields debugger_floppy_fields()
{
    const Fdc& f = g_fdc;
    // The values fill FloppyFields by position, so their order must follow the struct's members.
    return {format("%d", static_cast<int>(f.track)),
            format("%d", static_cast<int>(f.sector)),
            format("%d", static_cast<int>(f.data)),
            f.dma_to_disk ? "Write" : "Read",
            format("%08X", static_cast<unsigned>(f.dma_address)),
            f.dma_off ? "No" : "Yes",
            format("%d", static_cast<int>(f.sector_count))};
}
