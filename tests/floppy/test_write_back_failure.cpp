// A changed image that cannot be written back: the file on the host stays
// exactly as it was, no temporary file is left, and the failure is
// reported. The host's refusals are made with POSIX means (file modes, a
// user without privileges, a file size limit), so this test runs natively.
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
#include "cpu/memory.h"
#include "floppy/disk.h"
#include "floppy/fdc.h"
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
        fs::perms folder_perms, file_perms;
        bool full_disk;
    };
    const fs::perms all = fs::perms::all, read_only = fs::perms::owner_read | fs::perms::group_read |
                                                      fs::perms::others_read;
    const fs::perms read_only_folder = read_only | fs::perms::owner_exec | fs::perms::group_exec |
                                       fs::perms::others_exec;
    const Case cases[] = {
        {"an ST image in a read-only folder", "a.st", st, read_only_folder, all, false},
        {"an MSA image in a read-only folder", "a.msa", msa, read_only_folder, all, false},
        {"an ST image on a full disk", "a.st", st, all, all, true},
        {"an MSA image on a full disk", "a.msa", msa, all, all, true},
        {"an image file made read-only", "a.st", st, all, read_only, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        const fs::path dir = folder.path() / (std::string(c.name) + (c.full_disk ? "_full" : "_ro") +
                                              std::to_string(static_cast<int>(c.file_perms)));
        fs::create_directory(dir);
        const std::string path = (dir / c.name).string();
        write_file(path, c.bytes);
        fs::permissions(path, c.file_perms);
        fs::permissions(dir, c.folder_perms);

        for (OsdLine& line : g_osd_lines)
            line.active = 0;
        osd_add("", -1, 0); // status line 0, the floppy's notices
        ASSERT_TRUE(disk_insert(g_drive_a, path.c_str()));
        g_fdc.dma_address = 0x8000;
        ASSERT_TRUE(disk_write_sector(g_drive_a, 40, 1, 5));
        ASSERT_TRUE(g_drive_a.modified);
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
        EXPECT_EQ(std::string(g_drive_a.last_error), "ERROR: Unable to create " + path + " !");
        // As much of it as the line holds: the temporary folder's path may be long.
        EXPECT_EQ(std::string(g_osd_lines[0].text), std::string(g_drive_a.last_error).substr(0, osd_text_capacity))
            << "on status line 0";
        fs::permissions(dir, fs::perms::all);
        EXPECT_EQ(read_file(path), c.bytes) << "the image file is untouched";
        EXPECT_FALSE(fs::exists(path + ".tmp")) << "no temporary file is left";
    }
}

} // namespace
