// Names a parameterised case by its `name` text, as GoogleTest wants it
// (letters, digits and underscores).
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        std::string name;
        bool upper = true;
        for (const char* p = info.param.name; *p; ++p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (std::isalnum(c)) {
                name += upper ? static_cast<char>(std::toupper(c)) : static_cast<char>(c);
                upper = false;
            } else {
                upper = true;
            }
        }
        return name;
    }
};
