// A fresh folder that becomes the current folder for one test, as the
// program's own folders ("shot", "sound") are made in the current folder;
// the previous current folder comes back and the folder goes afterwards.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class MediaFolder {
public:
    MediaFolder()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::temp_directory_path() /
                  (std::string("korvo_media_") + std::to_string(s_instance++) + "_" + test->test_suite_name() + "_" +
                   test->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
    }
    ~MediaFolder()
    {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    MediaFolder(const MediaFolder&) = delete;
    MediaFolder& operator=(const MediaFolder&) = delete;

    const std::filesystem::path& path() const { return folder_; }

    // The files of a folder below it, by name.
    std::vector<std::string> files(const char* sub) const
    {
        std::vector<std::string> names;
        if (std::filesystem::is_directory(folder_ / sub))
            for (const auto& e : std::filesystem::directory_iterator(folder_ / sub))
                names.push_back(e.path().filename().string());
        return names;
    }

    static std::vector<std::uint8_t> read(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    // Test programs run at once never share a folder.
    inline static unsigned s_instance =
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::filesystem::path folder_;
    std::filesystem::path previous_;
};
