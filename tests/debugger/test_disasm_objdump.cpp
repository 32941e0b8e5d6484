// Instruction lengths checked against binutils' m68k disassembler over all
// 65,536 opcode words. Native only: it runs m68k-linux-gnu-objdump.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "debugger/disasm.h"
#include "test_memory.h"

namespace {

// Each opcode sits in a block of its own: the opcode, then filler words in the
// places of its extension words. $7000 is harmless in every role: a brief
// index word (d7.w, no displacement), bit number 0, an immediate, a register
// mask, a displacement, a movec register (sfc,d7); and where objdump reads the
// rest of a block as instructions, each filler is moveq #0,d0 of one word, so
// that it comes back in step at the next block.
constexpr std::uint32_t k_block_bytes = 12;
constexpr std::uint16_t k_filler = 0x7000;

std::vector<std::uint16_t> blocks_of(const std::vector<std::uint16_t>& opcodes)
{
    std::vector<std::uint16_t> words;
    for (const std::uint16_t opcode : opcodes) {
        words.push_back(opcode);
        words.insert(words.end(), k_block_bytes / 2 - 1, k_filler);
    }
    words.insert(words.end(), 4, k_filler); // room after the last block
    return words;
}

// What objdump makes of the word at the start of each block.
struct ObjdumpView {
    bool decoded; // false for ".short"
    std::uint32_t length;
    std::string text;
};

std::vector<ObjdumpView> objdump_blocks(const std::vector<std::uint16_t>& opcodes, const std::string& machine)
{
    const std::string name =
        std::string(KORVO_TEST_WORK_DIR) + "/disasm_objdump_" + machine.substr(machine.find(':') + 1);
    const std::vector<std::uint16_t> words = blocks_of(opcodes);
    {
        std::ofstream bin(name + ".bin", std::ios::binary);
        for (const std::uint16_t w : words) {
            const char bytes[2] = {static_cast<char>(w >> 8), static_cast<char>(w & 0xFF)};
            bin.write(bytes, 2);
        }
    }
    const std::string command = std::string(KORVO_M68K_OBJDUMP) +
                                " -D -z --no-show-raw-insn -b binary -m " + machine + " " + name +
                                ".bin > " + name + ".txt";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;

    // Instruction lines read "   1a4:\tmovew %d0,%d1".
    std::ifstream listing(name + ".txt");
    std::vector<std::uint32_t> addresses;
    std::vector<std::string> texts;
    std::string line;
    while (std::getline(listing, line)) {
        const std::size_t digits = line.find_first_not_of(' ');
        const std::size_t colon = line.find(":\t");
        if (digits == 0 || digits == std::string::npos || colon == std::string::npos ||
            line.find_first_not_of("0123456789abcdef", digits) != colon)
            continue;
        addresses.push_back(static_cast<std::uint32_t>(std::stoul(line.substr(digits, colon - digits), nullptr, 16)));
        texts.push_back(line.substr(colon + 2));
    }
    std::unordered_map<std::uint32_t, std::size_t> index_of;
    for (std::size_t i = 0; i < addresses.size(); ++i)
        index_of[addresses[i]] = i;

    std::vector<ObjdumpView> views;
    for (std::size_t k = 0; k < opcodes.size(); ++k) {
        const auto found = index_of.find(static_cast<std::uint32_t>(k * k_block_bytes));
        if (found == index_of.end() || found->second + 1 >= addresses.size()) {
            ADD_FAILURE() << "objdump lost step at block " << k;
            views.push_back({false, 0, ""});
            continue;
        }
        const std::size_t i = found->second;
        views.push_back({texts[i].rfind(".short", 0) != 0, addresses[i + 1] - addresses[i], texts[i]});
    }
    return views;
}

// The three 68010 additions are checked against objdump's 68010 reading.
bool is_68010_addition(std::uint16_t opcode)
{
    return (opcode & 0xFFC0) == 0x42C0 || opcode == 0x4E74 || opcode == 0x4E7A || opcode == 0x4E7B;
}

// Words objdump decodes for the 68000 although the MC68000 does not define
// them; the disassembler shows them otherwise.
struct KnownDifference {
    std::uint16_t low, high;
};
const KnownDifference k_known_differences[] = {
    // swbeg.l, the System V assembler's switch-table marker; to the 68000 it
    // is tas with mode 7.5, which has no operand: "tas     ????".
    {0x4AFD, 0x4AFD},
    // Coprocessor instructions of the 68881 and 68851 (fmove, fbcc, fsave,
    // pmove ...); the 68000 has no coprocessor interface and takes every
    // line-F word as a trap: "dc.w".
    {0xF000, 0xFFFF},
};

bool is_known_difference(std::uint16_t opcode)
{
    for (const KnownDifference& d : k_known_differences)
        if (opcode >= d.low && opcode <= d.high)
            return true;
    return false;
}

TEST(DisassemblerAgainstObjdump, EveryInstructionObjdumpDecodesHasItsLength)
{
    std::vector<std::uint16_t> all(0x10000);
    std::vector<std::uint16_t> additions;
    for (std::uint32_t op = 0; op < 0x10000; ++op) {
        all[op] = static_cast<std::uint16_t>(op);
        if (is_68010_addition(all[op]))
            additions.push_back(all[op]);
    }
    const std::vector<ObjdumpView> m68000 = objdump_blocks(all, "m68k:68000");
    const std::vector<ObjdumpView> m68010 = objdump_blocks(additions, "m68k:68010");
    ASSERT_EQ(m68000.size(), all.size());
    ASSERT_EQ(m68010.size(), additions.size());

    test_memory_reset();
    const std::vector<std::uint16_t> words = blocks_of(all);
    test_memory_put(0, words.data(), words.size());

    std::size_t compared = 0;
    std::size_t next_addition = 0;
    std::vector<std::string> mismatches;
    for (std::uint32_t op = 0; op < 0x10000; ++op) {
        const ObjdumpView& view = is_68010_addition(static_cast<std::uint16_t>(op))
                                      ? m68010[next_addition++]
                                      : m68000[op];
        if (!view.decoded || is_known_difference(static_cast<std::uint16_t>(op)))
            continue;
        ++compared;
        const std::uint32_t address = op * k_block_bytes;
        const std::uint32_t advance = disasm_at(address) - address;
        const bool shown_as_data = std::string(g_disasm_line).rfind("dc.w", 0) == 0;
        if (advance != view.length || shown_as_data) {
            std::ostringstream out;
            out << std::hex << "$" << op << ": \"" << g_disasm_line << "\" " << std::dec << advance
                << " bytes, objdump \"" << view.text << "\" " << view.length;
            mismatches.push_back(out.str());
        }
    }
    EXPECT_GT(compared, 0u);
    std::ostringstream report;
    for (std::size_t i = 0; i < mismatches.size() && i < 200; ++i)
        report << mismatches[i] << "\n";
    EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " words differ:\n" << report.str();
}

} // namespace
