// A test's file or folder in the system's temporary folder: named for what
// it holds and for the test, and unique to the test program's run, so that
// test programs run at once (both build trees, or two checkouts on one
// machine) never share one or remove each other's.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

inline std::filesystem::path korvo_temp_path(const std::string& what)
{
    static const std::string run = [] {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x",
                      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
        return std::string(hex);
    }();
    static unsigned made = 0;
    std::string name = "korvo_" + what + "_" + run + "-" + std::to_string(made++);
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info())
        name += std::string("_") + test->name();
    std::replace(name.begin(), name.end(), '/', '_'); // a parameterised test's names hold slashes
    return std::filesystem::temp_directory_path() / name;
}
