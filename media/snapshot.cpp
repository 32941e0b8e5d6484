#include "media/snapshot.h"

// Until the snapshot container exists nothing is saved or loaded.
bool snapshot_transfer(const char*, bool) { return false; }

void snapshot_write_int(std::FILE* file, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    const unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(bytes, 1, sizeof bytes, file);
}

std::int32_t snapshot_read_int(std::FILE* file)
{
    unsigned char bytes[4] = {};
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes)
        return 0;
    return static_cast<std::int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
}
