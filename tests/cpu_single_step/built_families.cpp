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
        "line A",
        "line F",
        "TRAP",
        "TRAPV",
        "LINK",
        "UNLK",
        "MOVE USP",
        "RESET",
        "NOP",
        "STOP",
        "RTE",
        "RTS",
        "RTR",
        "JSR",
        "JMP",
        "Scc",
        "DBcc",
        "BRA",
        "BSR",
        "Bcc",
    };
    return built;
}
