// A host whose display or input devices cannot be set up (no Direct3D
// device, no DirectInput) ends the program at start-up with -1: what was
// made is released, and neither the default snapshot nor the settings are
// written.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/shell.h"
#include "host/headless/headless.h"
#include "machine/memory.h"
#include "tests/app/own_folder.h"
#include "tests/keyboard/behaviour_name.h"

namespace {

struct FailureCase {
    const char* behaviour;
    bool display_fails;
    bool input_fails;
};

const FailureCase failure_cases[] = {
    {"a display that cannot be set up ends the start-up with -1", true, false},
    {"input devices that cannot be set up end the start-up with -1", false, true},
};

class SetupFailure : public OwnFolder, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SetupFailure, EndsTheProgramWithoutWritingAnything)
{
    g_headless_display_init_fails = GetParam().display_fails;
    g_headless_input_init_fails = GetParam().input_fails;
    int exit_code = 0;
    EXPECT_FALSE(shell_startup("", ShellSession{}, &exit_code));
    EXPECT_EQ(exit_code, -1);
    EXPECT_EQ(g_memory_block, nullptr) << "the emulated memory is freed";
    EXPECT_EQ(g_headless_page, -1) << "no GUI window is left";
    EXPECT_EQ(g_run_state, run_none) << "the machine never ran";
    EXPECT_FALSE(std::filesystem::exists("Korvo.ini"));
    for (const auto& [path, values] : g_headless_registry)
        EXPECT_TRUE(values.empty()) << "nothing in the registry either: " << path;
    EXPECT_FALSE(std::filesystem::exists("MemoryShot/DefaultSnapshot.Korvo"));
}

INSTANTIATE_TEST_SUITE_P(Host, SetupFailure, ::testing::ValuesIn(failure_cases), BehaviourName{});

} // namespace
