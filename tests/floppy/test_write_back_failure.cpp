// A changed image that cannot be written back: the file on the host stays
// exactly as it was, no temporary file is left, and the failure is
// reported with the file and the host's reason. The host's refusals are
// made with POSIX means (file modes, a user without privileges, a file size
// limit), so this test runs natively.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include "app/osd.h"
#include "app/settings.h"
#include "app/shell_memory.h"
#include "floppy/disk.h"
#include "floppy/fdc.h"
#include "machine/memory.h"
#include "tests/floppy/deflate_writer.h"
#include "tests/floppy/disk_fixtures.h"

namespace {

using namespace fixture;
namespace fs = std::filesystem;

constexpr uid_t k_nobody = 65534;

// Runs the body with the rights of an ordinary user: as root, the
// effective user becomes nobody for the call (root ignores file modes).
template <typename Body>
void as_ordinary_user(Body body)
{
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(seteuid(k_nobody), 0);
    }
    body();
    if (root) {
        ASSERT_EQ(seteuid(0), 0);
    }
}

// The host refuses to write more than `bytes` into any file.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};

class WriteBack : public DriveTest {
protected:
    TempFolder folder{"write_back"};
};

TEST_F(WriteBack, AFailedWriteBackLeavesTheImageFileAsItWasAndSaysSo)
{
    const Geometry g{80, 2, 9};
    const Bytes st = st_image(g);
    const Bytes msa = msa_file(st, g, true);
    struct Case {
        const char* behaviour;
        const char* name;
        const Bytes& bytes;
        fs::perms folder_perms, file_perms; // once the image was changed
        bool full_disk;
        const char* reason;
    };
    const fs::perms all = fs::perms::all, read_only = fs::perms::owner_read | fs::perms::group_read |
                                                      fs::perms::others_read;
    const fs::perms read_only_folder = read_only | fs::perms::owner_exec | fs::perms::group_exec |
                                       fs::perms::others_exec;
    const Case cases[] = {
        {"an ST image in a read-only folder", "a.st", st, read_only_folder, all, false, "Permission denied"},
        {"an MSA image in a read-only folder", "a.msa", msa, read_only_folder, all, false, "Permission denied"},
        {"an ST image on a full disk", "a.st", st, all, all, true, "File too large"},
        {"an MSA image on a full disk", "a.msa", msa, all, all, true, "File too large"},
        {"an image file made read-only while in the drive", "a.st", st, all, read_only, false, "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        const fs::path dir = folder.path() / (std::string(c.name) + (c.full_disk ? "_full" : "_ro") +
                                              std::to_string(static_cast<int>(c.file_perms)));
        fs::create_directory(dir);
        const std::string path = (dir / c.name).string();
        write_file(path, c.bytes);
        fs::permissions(path, all);

        for (OsdLine& line : g_osd_lines)
            line.active = 0;
        osd_add("", -1, 0); // status line 0, the floppy's notices
        ASSERT_TRUE(disk_insert(g_drive_a, path.c_str()));
        g_fdc.dma_address = 0x8000;
        ASSERT_TRUE(disk_write_sector(g_drive_a, 40, 1, 5));
        ASSERT_TRUE(g_drive_a.modified);
        fs::permissions(path, c.file_perms);
        fs::permissions(dir, c.folder_perms);
        g_drive_a.write_back_failure = nullptr;
        bool kept = true;
        as_ordinary_user([&] {
            if (c.full_disk) {
                const FileSizeLimit limit(c.bytes.size() / 2);
                kept = disk_eject(g_drive_a);
            } else {
                kept = disk_eject(g_drive_a);
            }
        });
        EXPECT_FALSE(kept);
        EXPECT_FALSE(g_drive_a.loaded);
        ASSERT_NE(g_drive_a.last_error, nullptr);
        EXPECT_EQ(std::string(g_drive_a.last_error), "ERROR: Unable to create " + path + " ! " + c.reason +
                                                         ": the changes made to the disk are lost.");
        EXPECT_EQ(g_drive_a.write_back_failure, g_drive_a.last_error) << "kept for the user";
        EXPECT_EQ(std::string(g_drive_a.last_error).rfind(g_osd_lines[0].text, 0), 0u)
            << "on status line 0, as far as it holds: " << g_osd_lines[0].text;
        EXPECT_GT(std::strlen(g_osd_lines[0].text), 60u);
        fs::permissions(dir, fs::perms::all);
        EXPECT_EQ(read_file(path), c.bytes) << "the image file is untouched";
        EXPECT_FALSE(fs::exists(path + ".tmp")) << "no temporary file is left";
    }
}

} // namespace
