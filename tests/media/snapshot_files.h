// Snapshot files as bytes: read and written whole, their little-endian
// longs, and where each chunk lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
