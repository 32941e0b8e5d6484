/*
 * Opens, names, writes and deletes files, passing each name through shell_own_path, and appends
 * integers to byte buffers in a fixed byte order, whatever the host's.
 */
#include "media/media_file.h"

#include "app/paths.h"

std::FILE* media_open(const std::string& name, const char* mode)
{
    return std::fopen(shell_own_path(name.c_str()).c_str(), mode);
}

// The pattern must take an unsigned number and then a string. The first name that cannot be opened
// for reading counts as free, and nothing reserves it.
std::string media_first_free_name(const char* pattern, const char* extension)
{
    char name[300];
    for (std::uint32_t k = 0;; ++k) {
        std::snprintf(name, sizeof name, pattern, static_cast<unsigned>(k), extension);
        std::FILE* file = media_open(name, "rb");
        if (!file)
            return name;
        std::fclose(file);
    }
}

bool media_write_file(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = media_open(name, "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may fail only at the close, so its result counts too. fclose stands first so
    // that the file is closed even after a short write, before it is removed.
    if (std::fclose(file) != 0 || !written) {
        media_remove(name);
        return false;
    }
    return true;
}

void media_remove(const std::string& name) { std::remove(shell_own_path(name.c_str()).c_str()); }

void media_put_le16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// The low half goes first: 0x12345678 is appended as 78 56 34 12.
void media_put_le32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    media_put_le16(out, value);
    media_put_le16(out, value >> 16);
}

void media_put_be16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void media_put_be32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    media_put_be16(out, value >> 16);
    media_put_be16(out, value);
}
