// The name of a parameterised case: the behaviour it shows, as one word.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

// "a key press sends $1E" -> "AKeyPressSends1E".
struct BehaviourName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        std::string name;
        bool word_start = true;
        for (const char* p = info.param.behaviour; *p; ++p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (std::isalnum(c)) {
                name += static_cast<char>(word_start ? std::toupper(c) : c);
                word_start = false;
            } else {
                word_start = c == ' ' || c == '-';
            }
        }
        return name;
    }
};
