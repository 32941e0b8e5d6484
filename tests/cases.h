// A table of cases run as a parameterised test: one test per case, each on
// a fixture of its own that the framework makes, named after what the case
// shows. A case is a struct with a `behaviour`, most simply by deriving from
// Behaviour, which also makes a failure print the behaviour rather than the
// case's bytes:
//
//     struct Case : Behaviour { std::uint16_t opcode; ... };
//     const Case k_forms[] = {{"MOVE.B (A7)+,D0 steps A7 by 2", 0x101F, ...}, ...};
//     class Forms : public ::testing::TestWithParam<Case> {};
//     TEST_P(Forms, AddressAndStepAsThe68000Does) { const Case& c = GetParam(); ... }
//     KORVO_CASES(Forms, k_forms);
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <concepts>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

// What a case shows, in the emulated machine's terms.
struct Behaviour {
    const char* behaviour;
};

// How the framework prints a case: its behaviour.
template <class Case>
    requires std::derived_from<Case, Behaviour>
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.behaviour;
}

// The test's name: the case's place in its table, then the words of its
// behaviour, every run of other characters one '_'
// ("3_MOVE_B_A7_D0_steps_A7_by_2").
inline std::string case_test_name(std::size_t index, std::string_view behaviour)
{
    std::string name = std::to_string(index);
    bool gap = true;
    for (const char ch : behaviour) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) {
            gap = true;
            continue;
        }
        if (gap)
            name += '_';
        name += ch;
        gap = false;
    }
    return name;
}

#define KORVO_CASES(fixture, cases)                                                                        \
    INSTANTIATE_TEST_SUITE_P(, fixture, ::testing::ValuesIn(cases),                                       \
                             [](const auto& info) { return case_test_name(info.index, info.param.behaviour); })
