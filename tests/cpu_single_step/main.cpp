// cpu_single_step: the 68000 core against the published single-step suite.
#include <iostream>

#include "harness.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    return single_step_main(args, KORVO_CPU_TESTS_DEFAULT, std::cout, std::cerr);
}
