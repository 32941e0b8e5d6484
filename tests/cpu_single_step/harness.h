// The conformance run: every file of tests in a directory (or the files
// asked for), one line per file, a closing total, and an exit status that is
// 0 only when every test passed.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "conformance.h"
#include "step.h"

// Exit status when the suite is not where the build expects it (a skip for CTest).
inline constexpr int k_single_step_skipped = 77;

// What one test did against what it should have done; empty when it passed.
struct StepVerdict {
    std::vector<std::string> differences;
    bool cycles_differ = false;
};

StepVerdict step_judge(const SuiteTest& test, const StepResult& result, const Expectation& e);

// argv without the program name: [--rules] [NAME ...]. The directory is
// KORVO_CPU_TESTS when set, else `default_dir`.
int single_step_main(const std::vector<std::string>& args, const std::string& default_dir,
                     std::ostream& out, std::ostream& err);
