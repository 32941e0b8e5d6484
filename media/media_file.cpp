/*
 * Makes each regular output file under a temporary name and renames it into place, so the older
 * file stays whole until the new one is complete. An output goes through media_out_open, the
 * writes, then media_out_finish or media_out_abandon, with MediaOutFile carrying the handle, the
 * names and the first failure. Once a failure is recorded, writes are refused and finishing
 * deletes the temporary file. That failure also goes to one shared record that outlives the
 * MediaOutFile.
 */
#include "media/media_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/paths.h"

namespace fs = std::filesystem;

namespace {

MediaFailure g_last_failure;

// Keeps the first reason only, so a close error after a full disk does not replace it. Returns
// false for callers to pass on.
bool failed(MediaOutFile& out, const char* what, const std::string& reason)
{
    if (out.failure.empty()) {
        out.failure = std::string(what) + " (" + reason + ")";
        g_last_failure = {out.path, reason};
    }
    return false;
}

bool failed_errno(MediaOutFile& out, const char* what) { return failed(out, what, std::strerror(errno)); }

void remove_temporary(MediaOutFile& out)
{
    if (out.temporary.empty())
        return;
    std::error_code ignored;
    fs::remove(out.temporary, ignored);
}

} // namespace

std::FILE* media_open(const std::string& name, const char* mode)
{
    return std::fopen(shell_own_path(name.c_str()).c_str(), mode);
}

// With song_000.ym present the result is song_001.ym. The name is found, not reserved: asking
// again before the file is created gives the same one.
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

bool media_out_open(MediaOutFile& out, const std::string& path)
{
    // Resets the handle too, so an output still open has to be finished or abandoned first.
    out = MediaOutFile{};
    out.path = path;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // Type none means the path could not be examined; a file that is merely absent has type
    // not_found and goes on.
    if (status.type() == fs::file_type::none)
        return failed(out, "cannot be created", error.message());
    if (fs::is_directory(status))
        return failed(out, "cannot be written", "it is a folder");
    // Target and temporary stay empty here, so media_out_finish skips the rename and no removal
    // takes place.
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        out.file = std::fopen(path.c_str(), "wb");
        return out.file ? true : failed_errno(out, "cannot be written");
    }
    // The file a link points to is the one replaced, not the link.
    std::string& target = out.target;
    target = path;
    // A dangling link is not followed: the target stays the path, and the rename replaces the link
    // itself.
    if (fs::exists(status) && fs::is_symlink(fs::symlink_status(path, error))) {
        const fs::path resolved = fs::canonical(path, error);
        if (!error)
            target = resolved.string();
    }
    // A file that may not be written stays as it is.
    if (fs::exists(status)) {
        // Mode r+b tests the right to write without truncating. On POSIX systems the rename would
        // not notice, as it needs rights on the folder, not the file.
        std::FILE* old = std::fopen(target.c_str(), "r+b");
        if (!old)
            return failed_errno(out, "cannot be written");
        std::fclose(old);
    }
    const fs::path folder = fs::path(target).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, error))
        return failed(out, "cannot be created",
                      fs::exists(folder, error) ? folder.string() + " is not a folder" : "no folder " + folder.string());
    // A file the user keeps under the temporary name is not overwritten.
    const auto taken = [&](const std::string& name) {
        // Links are not followed, so a dangling one counts as taken; opening it for writing would
        // create the file it points to.
        const fs::file_status s = fs::symlink_status(name, error);
        return fs::exists(s) && !fs::is_directory(s);
    };
    out.temporary = target + ".new";
    for (int k = 1; taken(out.temporary); ++k) {
        if (k == 100) {
            // Cleared because the name belongs to a file of the user's, which media_out_abandon
            // would otherwise delete.
            out.temporary.clear();
            return failed(out, "cannot be created", "the names " + target + ".new to .new99 are all taken");
        }
        out.temporary = target + ".new" + std::to_string(k);
    }
    out.file = std::fopen(out.temporary.c_str(), "wb");
    if (!out.file) {
        const int reason = errno;
        out.temporary.clear();
        return failed(out, "cannot be created", std::strerror(reason));
    }
    return true;
}

bool media_out_write(MediaOutFile& out, const void* bytes, std::size_t size)
{
    if (!out.file || !out.failure.empty())
        return false;
    if (size != 0 && std::fwrite(bytes, 1, size, out.file) != size)
        return failed_errno(out, "cannot be written");
    return true;
}

bool media_out_write_samples(MediaOutFile& out, const std::int16_t* samples, std::int32_t count)
{
    std::vector<std::uint8_t> bytes;
    // A negative count writes nothing. Sample -2 becomes 0xFFFE, bytes FE FF.
    bytes.reserve(2 * static_cast<std::size_t>(count > 0 ? count : 0));
    for (std::int32_t i = 0; i < count; ++i)
        media_put_le16(bytes, static_cast<std::uint16_t>(samples[i]));
    return media_out_write(out, bytes.data(), bytes.size());
}

// Overwrites, never inserts, so room must be written first: the recorder puts down 44 zeros for
// its 44-byte header.
bool media_out_rewrite_start(MediaOutFile& out, const std::vector<std::uint8_t>& bytes)
{
    if (!out.file || !out.failure.empty())
        return false;
    if (std::fseek(out.file, 0, SEEK_SET) != 0)
        return failed_errno(out, "cannot be written");
    if (!media_out_write(out, bytes.data(), bytes.size()))
        return false;
    if (std::fseek(out.file, 0, SEEK_END) != 0)
        return failed_errno(out, "cannot be written");
    return true;
}

bool media_out_finish(MediaOutFile& out)
{
    if (!out.file)
        return false;
    // Buffered bytes may reach the disk only now, so a full disk can first show here or at the
    // close. An error here does not skip the close.
    if (std::fflush(out.file) != 0)
        failed_errno(out, "cannot be written");
    if (std::fclose(out.file) != 0)
        failed_errno(out, "cannot be written");
    out.file = nullptr;
    if (out.failure.empty() && !out.temporary.empty()) {
        std::error_code error;
        // The older file's modes go to the new one before the rename. The rename resets error, so
        // modes that cannot be set do not fail the output.
        const fs::perms modes = fs::status(out.target, error).permissions();
        if (!error)
            fs::permissions(out.temporary, modes, error);
        fs::rename(out.temporary, out.target, error);
        if (error)
            failed(out, "cannot be written", error.message());
    }
    if (!out.failure.empty()) {
        remove_temporary(out);
        return false;
    }
    return true;
}

// Also works after a failed open, when the handle is null and the temporary name empty.
void media_out_abandon(MediaOutFile& out)
{
    if (out.file)
        std::fclose(out.file);
    out.file = nullptr;
    remove_temporary(out);
}

bool media_out_write_file(MediaOutFile& out, const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    if (!media_out_open(out, path))
        return false;
    if (!media_out_write(out, bytes.data(), bytes.size())) {
        media_out_abandon(out);
        return false;
    }
    return media_out_finish(out);
}

// Refers to the shared record: a later failure changes it, a later success does not clear it.
const MediaFailure& media_last_failure() { return g_last_failure; }

bool media_write_file(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    MediaOutFile out;
    return media_out_write_file(out, shell_own_path(name.c_str()), bytes);
}

void media_put_le16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// media_put_le16 drops the bits above 16, so the low half needs no mask: 0x12345678 gives 78 56 34
// 12.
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
