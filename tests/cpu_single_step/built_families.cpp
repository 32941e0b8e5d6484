// The instruction families whose routines are built. Every test of a family
// listed here must pass for cpu_single_step to succeed; the tests of the
// other families run all the same (on the illegal-instruction routine until
// their routines land) and are counted, but do not fail the run.
//
// When a family lands, add its name here, exactly as families.cpp spells it
// (for example "MOVE.W", "MOVEA.W", "ADDQ", "Bcc", "line A"), one per line.
#include "conformance.h"

const std::vector<const char*>& family_built_list()
{
    static const std::vector<const char*> built = {
        "ILLEGAL",
        "MOVE.B",
        "MOVE.W",
        "MOVEA.W",
        "MOVE.L",
        "MOVEA.L",
        "MOVEQ",
        "line A",
        "line F",
        "ORI", "ANDI", "SUBI", "ADDI", "EORI", "CMPI",
        "ORI to CCR", "ORI to SR", "ANDI to CCR", "ANDI to SR", "EORI to CCR", "EORI to SR",
        "BTST", "BCHG", "BCLR", "BSET", "MOVEP",
        "NEGX", "CLR", "NEG", "NOT", "TST", "TAS", "NBCD", "SWAP", "EXT",
        "SUB", "SUBA", "SUBX", "CMP", "CMPA", "CMPM", "EOR", "ADD", "ADDA", "ADDX",
        "OR", "DIVU", "DIVS", "SBCD", "AND", "MULU", "MULS", "ABCD", "EXG",
        "ASL", "ASR", "LSL", "LSR", "ROXL", "ROXR", "ROL", "ROR",
        "TRAP", "TRAPV", "LINK", "UNLK", "MOVE USP", "RESET",
        "NOP", "STOP", "RTE", "RTS", "RTR", "JSR", "JMP",
        "Scc", "DBcc", "BRA", "BSR", "Bcc",
        "LEA", "PEA", "CHK", "MOVE from SR", "MOVE to CCR", "MOVE to SR", "MOVEM", "ADDQ", "SUBQ",
    };
    return built;
}
