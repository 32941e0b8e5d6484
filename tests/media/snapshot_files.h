// Snapshot files as bytes: read and written whole, their little-endian
// longs, where each chunk lies, and a test's own folder to keep them in.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/snapshot.h"

using Bytes = std::vector<std::uint8_t>;

inline Bytes read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

inline void write_file(const std::string& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void put_le32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint32_t le32(const Bytes& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Where each chunk of a file lies: its tag's offset and its payload's size.
struct Chunk {
    std::string tag;
    std::size_t at;
    std::uint32_t length;
};

inline std::vector<Chunk> chunks_of(const Bytes& file)
{
    std::vector<Chunk> chunks;
    for (std::size_t at = 0; at + 8 <= file.size();) {
        const std::uint32_t length = le32(file, at + 4);
        chunks.push_back({std::string(file.begin() + at, file.begin() + at + 4), at, length});
        at += 8 + length;
    }
    return chunks;
}

// A folder of the running test's own, its name carrying the run's number so
// that test programs run at once never share one; gone with the test.
class SnapshotFolder {
public:
    SnapshotFolder()
        : folder_(std::filesystem::temp_directory_path() /
                  (std::string("korvo_snapshot_") +
                   std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    ~SnapshotFolder() { std::filesystem::remove_all(folder_); }
    SnapshotFolder(const SnapshotFolder&) = delete;
    SnapshotFolder& operator=(const SnapshotFolder&) = delete;

    std::string path(const std::string& name) const { return (folder_ / name).string(); }

    // The machine's whole state as a snapshot file holds it.
    Bytes state() const
    {
        const std::string p = path("state.snap");
        EXPECT_TRUE(snapshot_transfer(p.c_str(), false));
        return read_file(p);
    }

    // Saving the machine, loading what was saved and saving again gives the
    // same file.
    void expect_reload_unchanged() const
    {
        const Bytes first = state();
        ASSERT_TRUE(snapshot_transfer(path("state.snap").c_str(), true));
        EXPECT_EQ(state(), first);
    }

private:
    std::filesystem::path folder_;
};
