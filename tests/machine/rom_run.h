// A test ROM run through the machine's own start-up, frames and shut-down,
// in this process and around the headless host: the image is written to a
// file, loaded as the TOS ROM, and the machine runs in the running state.
// A test ROM's first long is the reset stack pointer, the second the reset
// PC, the third its base address (where it was linked, e.g. $FC0000).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

#include "app/romlist.h"
#include "app/settings.h"
#include "app/shell.h"
#include "host/headless/headless.h"
#include "machine/machine.h"
#include "machine/memory.h"
#include "machine/sched.h"
#include "tests/machine/saved_chips.h"

struct RomRunOptions {
    std::int32_t machine = 0;  // the machine flags: 1 for an STE
    std::int32_t ram_code = 1; // 1 MB
};

class RomRun {
public:
    using Options = RomRunOptions;

    explicit RomRun(std::span<const std::uint8_t> image) : RomRun(image, Options{}) {}

    RomRun(std::span<const std::uint8_t> image, const Options& options)
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("korvo_rom_") + std::to_string(s_instance++) + "_" + test->test_suite_name() +
                           "_" + test->name() + ".img";
        std::replace(name.begin(), name.end(), '/', '_'); // a parameterised test's names hold slashes
        path_ = (std::filesystem::temp_directory_path() / name).string();
        std::FILE* file = std::fopen(path_.c_str(), "wb");
        EXPECT_NE(file, nullptr) << path_;
        if (file) {
            std::fwrite(image.data(), 1, image.size(), file);
            std::fclose(file);
        }
        headless_reset();
        s_options = options;
        ShellSession session;
        session.keep_default_snapshot = false;
        session.save_settings = false;
        session.override_settings = [] {
            bAskFullscreen = 0;
            Machine = s_options.machine;
            RAMSize = s_options.ram_code;
        };
        session.tos_path = path_.c_str();
        int exit_code = 0;
        started_ = shell_startup("", session, &exit_code);
        EXPECT_TRUE(started_) << "the start-up ended with " << exit_code;
        EXPECT_TRUE(g_rom_loaded) << "the test ROM did not load";
        shell_set_run_state(run_running);
    }

    // The chips go back to what they held before the run, so that no test
    // finds the state that an earlier one left.
    ~RomRun()
    {
        if (started_)
            shell_shutdown();
        std::remove(path_.c_str());
        saved_.put_back();
    }

    RomRun(const RomRun&) = delete;
    RomRun& operator=(const RomRun&) = delete;

    // Runs main-loop passes until n more frames have ended (a pass that is
    // not a frame, such as a held reset key, does not count).
    void frames(std::int32_t n)
    {
        const std::int32_t end = g_sched.frame_counter + n;
        for (int guard = 0; g_sched.frame_counter < end && guard < 4 * n + 16; ++guard)
            shell_main_loop_pass();
    }

    // RAM as the 68000 sees it.
    static std::uint8_t byte(std::uint32_t address) { return g_ram_base[address ^ 1]; }
    static std::uint16_t word(std::uint32_t address)
    {
        return static_cast<std::uint16_t>(byte(address) << 8 | byte(address + 1));
    }
    static std::uint32_t long_at(std::uint32_t address)
    {
        return static_cast<std::uint32_t>(word(address)) << 16 | word(address + 2);
    }

private:
    SavedChips saved_; // taken before the start-up
    inline static Options s_options;
    // Runs of several test programs at once never share an image file.
    inline static unsigned s_instance = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::string path_;
    bool started_ = false;
};
