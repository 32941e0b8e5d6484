// A settings test's place: a folder of its own that is the current folder
// while the test runs (where Korvo.ini lives), an empty registry and ROM
// list; afterwards every setting is back at its default.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/romlist.h"
#include "app/settings.h"
#include "app/settings_store.h"
#include "host/headless/headless.h"
#include "tests/temp_path.h"

class OwnFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless_reset();
        romlist_clear();
        folder = korvo_temp_path("settings");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
    }

    void TearDown() override
    {
        IniSettingsStore nothing;
        nothing.open("no such file.ini");
        romlist_clear();
        settings_read_all(nothing);
        romlist_clear();
        headless_reset();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }

    static std::string read_file(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder;
    std::filesystem::path previous;
};
