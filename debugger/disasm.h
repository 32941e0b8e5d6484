// The 68000 disassembler behind the debugger's disassembly pane: one line of
// text per instruction, read from emulated memory through cpu_peek_word and
// never written. It knows the MC68000 set and three 68010 additions (move
// from ccr, rtd, movec); any other word is shown as "dc.w".
#pragma once

#include <cstdint>

// The disassembler's state; there is one disassembler.
extern std::uint32_t g_disasm_address; // next word to read; kept whole, never aligned
extern std::uint16_t g_disasm_opcode;  // opcode word of the instruction being read
extern char g_disasm_operand[17];      // text of the last operand formatted
extern char g_disasm_text[80];         // text of the instruction
extern char g_disasm_line[80];         // the line that disasm_next returns

void disasm_set_address(std::uint32_t address);
std::uint32_t disasm_get_address();

// Disassembles the instruction at the current address and leaves the address
// on the word after it. The line stays valid until the next call.
const char* disasm_next();

// Disassembles the instruction at the given address as disasm_next does and
// returns the address that follows it.
std::uint32_t disasm_at(std::uint32_t address);

// The disassembly pane's backward step: the start of the instruction that
// ends at the given address, found by walking forward from 2, 4 ... 40 bytes
// below it; the address minus 2 when no walk lands on it.
std::uint32_t disasm_step_back(std::uint32_t start);
