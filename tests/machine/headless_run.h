// korvo_headless run from a test as a user of the tools runs it: in a
// folder of the test's own (the runner makes its folders in the current
// one), with its exit status and what it printed. The build passes the
// runner's path as KORVO_HEADLESS and the EmuTOS image's as KORVO_ETOS_ROM.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

// Big-endian values of a RAM file written by --ram-out (its bytes as a
// string or a vector).
template <typename Bytes>
std::uint32_t word_at(const Bytes& ram, std::size_t a)
{
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(ram.at(a))) << 8 |
           static_cast<std::uint8_t>(ram.at(a + 1));
}

template <typename Bytes>
std::uint32_t long_at(const Bytes& ram, std::size_t a)
{
    return word_at(ram, a) << 16 | word_at(ram, a + 2);
}

class HeadlessRun : public ::testing::Test {
protected:
    struct Result {
        int status;
        std::string out;
        std::string err;
    };

    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        folder_ = std::filesystem::temp_directory_path() / ("korvo_run_" + std::to_string(getpid()) + "_" + name);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // The prefix goes before the runner's path (a command that runs it as
    // another user, say).
    Result run(const std::string& arguments, const std::string& prefix = "") const
    {
        const std::string command = "cd '" + folder_.string() + "' && " + prefix + " '" KORVO_HEADLESS "' " +
                                    arguments + " >stdout.txt 2>stderr.txt";
        const int raw = std::system(command.c_str());
        Result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read("stdout.txt"), read("stderr.txt")};
        std::filesystem::remove(folder_ / "stdout.txt");
        std::filesystem::remove(folder_ / "stderr.txt");
        return r;
    }

    // "--rom '...'" for the EmuTOS image.
    static std::string etos() { return std::string("--rom '") + KORVO_ETOS_ROM + "'"; }
    static bool have_rom() { return std::filesystem::exists(KORVO_ETOS_ROM); }

    std::string read(const std::string& name) const
    {
        std::ifstream file(folder_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    std::string write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(folder_ / name, std::ios::binary) << bytes;
        return path(name);
    }

    std::string write(const std::string& name, const std::uint8_t* bytes, std::size_t size) const
    {
        return write(name, std::string(reinterpret_cast<const char*>(bytes), size));
    }

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder_))
            names.push_back(e.path().filename().string());
        return names;
    }

    std::filesystem::path folder_;
};

// The EmuTOS cases skip themselves where the image is missing; CI has it.
#define KORVO_NEEDS_ETOS()                                                                                            \
    do {                                                                                                              \
        if (!have_rom())                                                                                              \
            GTEST_SKIP() << "no EmuTOS image at " KORVO_ETOS_ROM;                                                     \
    } while (0)
