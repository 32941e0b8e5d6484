#include "cpu/dispatch.h"

#include <array>

CpuRoutine g_cpu_dispatch_table[0x10000];
std::vector<CpuRoutine> g_cpu_routines;
std::vector<std::uint32_t> g_cpu_dispatch_runs;

// The shared illegal routine has no row: it takes every word no row claims.
CpuRoutineSpan cpu_routines_cpu_op_illegal()
{
    static constexpr CpuRoutine routines[] = {&cpu_op_illegal};
    return routines;
}

namespace {

constexpr CpuRoutineSpan (*k_family_routines[])() = {
#define KORVO_CPU_FAMILY_ROUTINES(family) &cpu_routines_##family,
    KORVO_CPU_FAMILIES(KORVO_CPU_FAMILY_ROUTINES)
#undef KORVO_CPU_FAMILY_ROUTINES
};

// The rows of each opcode line, so that a word is tried against a few
// dozen rows rather than all of them.
struct LineRows {
    std::array<std::uint16_t, 16> first{};
    std::array<std::uint16_t, 16> count{};
};

const LineRows& line_rows()
{
    static const LineRows rows = [] {
        LineRows r;
        std::array<bool, 16> seen{};
        for (std::size_t i = 0; i < k_cpu_family_rows.size(); ++i) {
            const unsigned line = k_cpu_family_rows[i].match >> 12;
            if (!seen[line])
                r.first[line] = static_cast<std::uint16_t>(i);
            seen[line] = true;
            r.count[line] = static_cast<std::uint16_t>(i + 1 - r.first[line]);
        }
        return r;
    }();
    return rows;
}

const CpuFamilyRow* row_of(std::uint32_t opcode)
{
    const LineRows& rows = line_rows();
    const unsigned line = (opcode >> 12) & 15;
    for (unsigned i = rows.first[line]; i < rows.first[line] + rows.count[line]; ++i)
        if (cpu_row_holds(k_cpu_family_rows[i], opcode))
            return &k_cpu_family_rows[i];
    return nullptr;
}

// Numbers every routine and describes the table as runs. A family's
// routines are numbered in the order of their keys, which is the order in
// which ascending opcode words first meet them.
bool build_runs()
{
    g_cpu_routines.clear();
    std::array<std::uint32_t, cpu_family_count> base{};
    std::array<std::uint32_t, cpu_family_count> size{};
    for (std::size_t f = 0; f < cpu_family_count; ++f) {
        const CpuRoutineSpan routines = k_family_routines[f]();
        base[f] = static_cast<std::uint32_t>(g_cpu_routines.size());
        size[f] = static_cast<std::uint32_t>(routines.size());
        g_cpu_routines.insert(g_cpu_routines.end(), routines.begin(), routines.end());
    }

    std::array<std::uint32_t, cpu_family_count> seen{};
    std::array<std::int32_t, cpu_family_count> last_key;
    last_key.fill(-1);
    std::vector<std::uint32_t> index(0x10000);
    for (std::uint32_t opcode = 0; opcode < 0x10000; ++opcode) {
        const CpuFamilyRow* row = row_of(opcode);
        if (!row) {
            index[opcode] = base[0];
            continue;
        }
        const auto f = static_cast<std::size_t>(row->family);
        const std::int32_t key = cpu_row_key(*row, opcode);
        if (key != last_key[f]) {
            ++seen[f];
            last_key[f] = key;
        }
        index[opcode] = base[f] + seen[f] - 1;
    }
    for (std::size_t f = 1; f < cpu_family_count; ++f)
        if (seen[f] != size[f])
            return false; // a family's routine list and its rows disagree

    g_cpu_dispatch_runs.clear();
    std::uint32_t start = 0;
    while (start < 0x10000) {
        std::uint32_t end = start + 1;
        while (end < 0x10000 && end - start < 256 && index[end] == index[start])
            ++end;
        g_cpu_dispatch_runs.push_back(index[start] | (end - start - 1) << 24);
        start = end;
    }
    return true;
}

} // namespace

CpuFamily cpu_opcode_family(std::uint32_t opcode)
{
    const CpuFamilyRow* row = row_of(opcode & 0xFFFF);
    return row ? row->family : CpuFamily::cpu_op_illegal;
}

int cpu_build_dispatch_table()
{
    static const bool built = build_runs();
    if (!built)
        return -1;
    std::uint32_t opcode = 0;
    for (const std::uint32_t run : g_cpu_dispatch_runs) {
        const CpuRoutine routine = g_cpu_routines[run & 0xFFFFFF];
        for (std::uint32_t n = (run >> 24) + 1; n > 0; --n)
            g_cpu_dispatch_table[opcode++] = routine;
    }
    return 0;
}
