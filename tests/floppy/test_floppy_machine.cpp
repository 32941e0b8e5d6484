// The floppy drive as a user meets it: EmuTOS boots from a 720 KB disk
// made with mtools, in each image format and from every member of archives
// that zip tools write, and runs AUTO\TEST.PRG, which leaves its marks in
// RAM and on the screen and writes NEW.TXT through GEMDOS; a disk that
// takes no writes makes GEMDOS report it write-protected and stays as it
// was; the written-back ST and MSA images are read again with mtools; and
// korvo_headless reports a disk it cannot insert or write back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/floppy/deflate_writer.h"
#include "tests/floppy/disk_fixtures.h"

namespace {

using namespace fixture;
namespace fs = std::filesystem;

// EmuTOS has run the AUTO folder well before this frame.
constexpr int k_frames = 600;
// 80 tracks of 2 sides with 9 sectors of 512 bytes make 737,280 bytes, the same size that
// mformat's -f 720 produces, so the MSA and DIM wrappers must be given this geometry.
const Geometry k_720k{80, 2, 9};
const std::string k_readme = "This disk was made by mtools for the floppy tests.\r\n";
// These must be exactly the bytes TEST.PRG writes: the length (122 bytes) is compared with
// Fwrite's result and the text with what mtools reads back, so a change on one side needs the same
// change on the other.
const std::string k_new_text =
    "Written on the emulated ST by GEMDOS through the WD1772.\r\n"
    "A second line, so that the file is more than a few bytes long.\r\n";

// Single quotes keep the shell from expanding or splitting a path; s itself must hold no single
// quote, since that would end the quoting early.
std::string quoted(const std::string& s) { return "'" + s + "'"; }

struct Shell {
    int status;
    std::string out;
};

// A command line through the shell; its status and standard output.
Shell sh(const std::string& command)
{
    Shell r{-1, {}};
    // The variable assignment applies only to the first command of the line, which is the mtools
    // program wherever one is called. Standard error is not captured here; a caller that wants it
    // redirects it, as run() does.
    std::FILE* p = popen(("MTOOLS_SKIP_CHECK=1 " + command).c_str(), "r");
    if (!p)
        return r;
    char buffer[4096];
    // The pipe is read until fread returns 0, before pclose: a child whose output nobody drained
    // could block on a full pipe while pclose waited for it.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
        r.out.append(buffer, n);
    const int raw = pclose(p);
    // pclose returns a wait status rather than an exit code, so an exit with 2 has to be unpacked
    // to 2. If the shell itself was ended by a signal the result is -1, the same as when popen
    // failed.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

// Reads a big-endian long: the bytes ED CB A9 87 give 0xEDCBA987. The first byte is widened before
// its shift because 0xED << 24 does not fit a signed int; the other shifts do. An address past the
// end of ram throws from at() instead of reading stray memory.
std::uint32_t long_at(const Bytes& ram, std::uint32_t a)
{
    return static_cast<std::uint32_t>(ram.at(a)) << 24 | ram.at(a + 1) << 16 | ram.at(a + 2) << 8 | ram.at(a + 3);
}

// What TEST.PRG leaves in RAM.
constexpr std::uint32_t k_booted = 0x3F0, k_created = 0x3F4, k_written = 0x3F8, k_closed = 0x3FC;
constexpr std::uint32_t k_band = 2560; // at the foot of the 32,000-byte screen
const Bytes k_band_pattern = {0xF0, 0x0F, 0xA5, 0x5A};

// GoogleTest builds a new fixture object for each test, so the tests share no folder; the cases
// inside one test do share it, along with the run folder below it.
class FloppyMachine : public ::testing::Test {
public:
    struct Run {
        int status;
        std::string errors;
        Bytes ram; // in the 68000's byte order; empty when none was written
    };

protected:
    // A skip in SetUp also keeps the test body from running, so the tests can take the ROM and
    // mtools for granted.
    void SetUp() override
    {
        if (!fs::exists(KORVO_ETOS_ROM))
            GTEST_SKIP() << "no EmuTOS image at " << KORVO_ETOS_ROM;
        if (!KORVO_MTOOLS_FOUND)
            GTEST_SKIP() << "mtools is not installed (scripts/setup.sh installs it)";
    }

    // The 720 KB FAT12 disk: AUTO\TEST.PRG and README.TXT.
    Bytes mtools_disk()
    {
        const std::string image = folder.file("made.st"), readme = folder.file("README.TXT");
        write_file(readme, Bytes(k_readme.begin(), k_readme.end()));
        // The order matters: mformat -C creates the image the later commands open, and ::AUTO has
        // to exist before TEST.PRG is copied into it. A failing step is reported by name, and the
        // remaining steps still run.
        for (const std::string& c : {"mformat -C -i " + quoted(image) + " -f 720 ::", "mmd -i " + quoted(image) + " ::AUTO",
                                     "mcopy -i " + quoted(image) + " " + quoted(KORVO_AUTO_PRG) + " ::AUTO/TEST.PRG",
                                     "mcopy -i " + quoted(image) + " " + quoted(readme) + " ::README.TXT"}) {
            const Shell r = sh(c);
            EXPECT_EQ(r.status, 0) << c;
        }
        return read_file(image);
    }

    // korvo_headless in a folder of its own, with EmuTOS and the disk; the
    // prefix runs before it (a user to run it as, limits).
    Run run(const std::string& disk, bool ram_out = true, const std::string& prefix = "",
            const std::string& options = "")
    {
        const fs::path work = folder.path() / "run";
        fs::create_directories(work);
        // The runner may be started as another user, who must still be able to enter this folder
        // and create files in it.
        fs::permissions(work, fs::perms::all);
        const std::string ram = (work / "ram.bin").string(), errors = (work / "errors.txt").string();
        // The cases of a test reuse this folder. Without the removal, a run that wrote no RAM file
        // would be judged by the marks of the run before it.
        fs::remove(ram);
        // The prefix may be a wrapper command or whole statements ending in a semicolon. The
        // redirection belongs to the last command and is opened by the shell before that command
        // starts, so errors.txt is created with the rights of the user running the tests, even
        // under setpriv.
        const std::string command = "cd " + quoted(work.string()) + " && " + prefix + " " + quoted(KORVO_HEADLESS) +
                                    " --rom " + quoted(KORVO_ETOS_ROM) + " --disk-a " + quoted(disk) +
                                    " --frames " + std::to_string(k_frames) +
                                    (ram_out ? " --ram-out " + quoted(ram) : "") + " " + options + " 2> " +
                                    quoted(errors);
        const Shell r = sh(command);
        const Bytes e = read_file(errors);
        return {r.status, std::string(e.begin(), e.end()), read_file(ram)};
    }

    TempFolder folder{"floppy_machine"};
};

// What GEMDOS made of TEST.PRG's NEW.TXT: written whole and closed, or
// refused as write-protected (-13) by Fcreate or, once it gave a handle,
// by Fwrite.
enum class Writes { taken, refused };

// TEST.PRG ran: its mark, the band on the screen, and its writes as the
// disk takes them.
void expect_test_program_ran(const FloppyMachine::Run& r, Writes writes = Writes::taken)
{
    // These assertions leave only this helper, not the calling test, so a failed case does not
    // stop the ones after it. They come first because long_at would throw on the empty RAM of a
    // failed run.
    ASSERT_EQ(r.status, 0) << r.errors;
    ASSERT_GE(r.ram.size(), 0x80000u);
    EXPECT_EQ(long_at(r.ram, k_booted), 0xEDCBA987u) << "the program's mark in RAM";
    const std::uint32_t created = long_at(r.ram, k_created), written = long_at(r.ram, k_written);
    if (writes == Writes::taken) {
        // GEMDOS returns errors as negative longs, which read as unsigned have the top bit set:
        // -13 is 0xFFFFFFF3. Anything below 0x80000000 is therefore a handle.
        EXPECT_LT(created, 0x80000000u) << "Fcreate gave a handle";
        EXPECT_EQ(written, k_new_text.size()) << "Fwrite wrote every byte";
        EXPECT_EQ(long_at(r.ram, k_closed), 0u) << "Fclose succeeded";
    } else {
        constexpr std::uint32_t write_protected = 0xFFFFFFF3; // GEMDOS -13
        EXPECT_TRUE(created == write_protected || (created < 0x80000000u && written == write_protected))
            << std::hex << "Fcreate gave $" << created << ", Fwrite $" << written << ", Fclose $"
            << long_at(r.ram, k_closed);
    }
    // The screen address is taken from the system variable rather than fixed, so the check holds
    // wherever EmuTOS placed the screen.
    const std::uint32_t screen = long_at(r.ram, 0x44E); // _v_bas_ad
    // Guards the iterator arithmetic below. With 512 KB of RAM and a screen at 0x78000, the end is
    // 491,520 + 32,000 = 523,520, within the 524,288 bytes.
    ASSERT_LE(screen + 32000, r.ram.size());
    Bytes band(r.ram.begin() + screen + 32000 - k_band, r.ram.begin() + screen + 32000);
    Bytes expected;
    // 640 rounds of the 4-byte pattern give exactly 2,560 bytes. The band's size must stay a
    // multiple of the pattern's, or the last round would overshoot and the vectors would differ in
    // length.
    while (expected.size() < k_band)
        expected.insert(expected.end(), k_band_pattern.begin(), k_band_pattern.end());
    EXPECT_EQ(band, expected) << "the program's band at the foot of the screen";
}

TEST_F(FloppyMachine, EmuTosBootsFromTheDiskInEveryFormatAndRunsItsAutoFolder)
{
    const Bytes st = mtools_disk();
    struct Case {
        const char* behaviour;
        std::function<std::string()> make; // the path given to --disk-a
        // An empty name also decides the expected outcome: writes taken when it is empty, refused
        // when it is set.
        std::string file;                  // the file that must stay as it was, if any
    };
    const Case cases[] = {
        {"an ST image",
         [&] {
             write_file(folder.file("TEST.ST"), st);
             return folder.file("TEST.ST");
         },
         ""},
        {"an MSA image",
         [&] {
             write_file(folder.file("TEST.MSA"), msa_file(st, k_720k, true));
             return folder.file("TEST.MSA");
         },
         ""},
        {"a DIM image, which takes no writes",
         [&] {
             write_file(folder.file("TEST.DIM"), dim_file(st, k_720k));
             return folder.file("TEST.DIM");
         },
         folder.file("TEST.DIM")},
        {"a deflated member in a folder of a zip archive, which takes no writes",
         [&] {
             write_file(folder.file("disks.zip"),
                        zip_archive({deflated_member("floppies/TEST.ST", st, deflate_fixed(st))}));
             return folder.file("disks.zip") + "/floppies/TEST.ST";
         },
         folder.file("disks.zip")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // make() writes the image file, so it has to run before the file's earlier contents are
        // read.
        const std::string disk = c.make();
        const Bytes before = c.file.empty() ? Bytes{} : read_file(c.file);
        expect_test_program_ran(run(disk), c.file.empty() ? Writes::taken : Writes::refused);
        if (!c.file.empty()) {
            EXPECT_EQ(read_file(c.file), before) << "the file is as it was";
        }
    }
}

TEST_F(FloppyMachine, EveryMemberOfArchivesThatZipToolsWriteBoots)
{
    for (const char* tool : {"zip", "python3"})
        if (sh(std::string("command -v ") + tool + " >/dev/null").status != 0)
            GTEST_SKIP() << tool << " is not installed (scripts/setup.sh installs it)";
    const Bytes st = mtools_disk();
    const fs::path made = folder.path() / "made";
    fs::create_directories(made);
    write_file((made / "TEST.ST").string(), st);
    write_file((made / "TEST.MSA").string(), msa_file(st, k_720k, true));
    // Working inside the folder lets the tools store the members under their bare names, which are
    // the names later appended to the archive path.
    const std::string in_made = "cd " + quoted(made.string()) + " && ";
    struct Case {
        const char* behaviour;
        std::string command; // run in the folder of the images
        std::string archive;
        std::vector<std::string> members;
    };
    // A tool that writes to a pipe cannot seek back to fill in a member's sizes and checksum, so
    // they follow the data; a tool that reads standard input does not know the size when it
    // starts. These archives thus have headers that differ from those of the simple case.
    const Case cases[] = {
        {"Python's zipfile writing into a pipe (data descriptors), one member deflated and one stored",
         "python3 " + quoted(KORVO_ZIP_TO_PIPE) + " TEST.ST stored:TEST.MSA | cat >python.zip", "python.zip",
         {"TEST.ST", "TEST.MSA"}},
        {"zip with zip64 sizes forced (-fz)", "zip -q -fz zip64.zip TEST.ST TEST.MSA", "zip64.zip",
         {"TEST.ST", "TEST.MSA"}},
        {"zip packing its standard input, a member named -", "zip -q stdin.zip - <TEST.ST", "stdin.zip", {"-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // Without the archive its members cannot be tried, so a failed command ends the whole
        // test.
        ASSERT_EQ(sh(in_made + c.command).status, 0) << c.command;
        const std::string archive = (made / c.archive).string();
        const Bytes before = read_file(archive);
        for (const std::string& member : c.members) {
            SCOPED_TRACE(member);
            expect_test_program_ran(run(archive + "/" + member), Writes::refused);
        }
        EXPECT_EQ(read_file(archive), before) << "the archive is as it was";
    }
}

TEST_F(FloppyMachine, WhatGemdosWroteIsInTheWrittenBackImageAndTheRestOfTheDiskIsUnchanged)
{
    const Bytes st = mtools_disk();
    struct Case {
        const char* behaviour;
        std::string name;
        Bytes image;
        std::function<Bytes(const Bytes&)> to_st; // the written-back file as a plain ST image
    };
    const Case cases[] = {
        {"an ST image", "TEST.ST", st, [](const Bytes& b) { return b; }},
        {"an MSA image, unpacked by the test's own reader", "TEST.MSA", msa_file(st, k_720k, true),
         [](const Bytes& b) {
             Geometry g{};
             Bytes flat = msa_unpack(b, &g);
             EXPECT_EQ(g.tracks, 80);
             EXPECT_EQ(g.sides, 2);
             EXPECT_EQ(g.sectors, 9);
             return flat;
         }},
    };
    const std::string original = folder.file("original.st");
    write_file(original, st);
    // One full path per line, through all folders, so that an added, lost or renamed file shows up
    // as a different string.
    const auto listing = [](const std::string& image) { return sh("mdir -b -/ -i " + quoted(image) + " ::").out; };
    // mtype without its text option passes the bytes through, so the CR LF line ends survive and
    // the result can be compared with the constants directly.
    const auto contents = [](const std::string& image, const std::string& file) {
        return sh("mtype -i " + quoted(image) + " ::" + file).out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        const std::string path = folder.file(c.name);
        write_file(path, c.image);
        expect_test_program_ran(run(path));
        const std::string after = folder.file("after.st");
        // The file is read only after run() has returned, when the runner has written the image
        // back to the same path. after.st is overwritten for each case.
        write_file(after, c.to_st(read_file(path)));
        EXPECT_EQ(contents(after, "NEW.TXT"), k_new_text);
        std::string expected_listing = listing(original);
        // mdir lists the root's entries before those of AUTO, and the new file is the last in the
        // root, so its line belongs just before the first line from inside AUTO. The search text
        // includes TEST.PRG so that it does not match the line of the AUTO folder itself.
        expected_listing.insert(expected_listing.find("::/AUTO/TEST.PRG"), "::/NEW.TXT\n");
        EXPECT_EQ(listing(after), expected_listing);
        EXPECT_EQ(contents(after, "README.TXT"), k_readme);
        EXPECT_EQ(contents(after, "AUTO/TEST.PRG"), contents(original, "AUTO/TEST.PRG"));
    }
}

TEST_F(FloppyMachine, OnAWriteProtectedDiskGemdosReportsWriteProtectAndTheImageStaysAsItWas)
{
    const Bytes st = mtools_disk();
    const std::string ini = "[Disks]\r\nFloppyAProtected=1\r\n";
    write_file(folder.file("protect.ini"), Bytes(ini.begin(), ini.end()));
    const std::string tab = folder.file("TAB.ST"), read_only = folder.file("READONLY.ST");
    write_file(tab, st);
    write_file(read_only, st);
    // The mode is changed after the image is written, since an ordinary user could not open the
    // file for writing afterwards.
    fs::permissions(read_only, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    struct Case {
        const char* behaviour;
        std::string disk;
        std::string options;
    };
    const Case cases[] = {
        {"the write-protect tab (FloppyAProtected=1)", tab, "--ini " + quoted(folder.file("protect.ini"))},
        {"an image file that is read-only", read_only, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        expect_test_program_ran(run(c.disk, true, "", c.options), Writes::refused);
        EXPECT_EQ(read_file(c.disk), st) << "the image file is as it was";
    }
}

TEST_F(FloppyMachine, TheRunnerSaysWhyADiskCannotBeInsertedOrWrittenBack)
{
    const Bytes st = mtools_disk();
    const fs::path shut = folder.path() / "read_only";
    fs::create_directories(shut);
    const std::string in_shut_folder = (shut / "TEST.ST").string();
    write_file(in_shut_folder, st);
    fs::permissions(in_shut_folder, fs::perms::all); // the disk takes writes; its folder does not
    // Mode 0555 still lets the image be found and opened, but no new file can be created beside
    // it. It is set last because the image had to be written into the folder first.
    fs::permissions(shut, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::string on_full_disk = folder.file("FULL.ST");
    write_file(on_full_disk, st);
    const std::string bad = folder.file("BAD.MSA");
    Bytes cut = msa_file(st, k_720k, true);
    // Three bytes short, the last track's data ends before its stated length, while the header and
    // the earlier tracks are intact.
    cut.resize(cut.size() - 3);
    write_file(bad, cut);
    // Root ignores file modes: the read-only folder is tried as nobody.
    const std::string as_user = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";

    struct Case {
        const char* behaviour;
        std::string disk;
        std::string prefix;
        std::string message;
    };
    // The first two cases boot and fail only at the write-back; the other two fail on insertion. A
    // limit of 600 blocks is at most 614,400 bytes whether the shell counts 512 or 1,024 to a
    // block, less than the 737,280 of the image. Ignoring XFSZ turns the limit into a failed write
    // instead of a signal that would kill the runner.
    const Case cases[] = {
        {"a changed image in a read-only folder", in_shut_folder, as_user,
         "ERROR: Unable to create " + in_shut_folder + " !"},
        {"a changed image on a full disk", on_full_disk, "trap '' XFSZ; ulimit -f 600;",
         "ERROR: Unable to create " + on_full_disk + " !"},
        {"an image that does not exist", folder.file("NONE.ST"), "", folder.file("NONE.ST") + ": ERROR: Unable to open"},
        {"an image cut short", bad, "", bad + ": ERROR: MSA image ends inside a track."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // For NONE.ST there is no file before or after the run, so both reads must give the same
        // result.
        const Bytes before = read_file(c.disk);
        // No RAM file is asked for: nothing here reads one, and the file size limit would apply to
        // it as well.
        const Run r = run(c.disk, false, c.prefix);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
        // This requires that a failed write-back leaves the old image whole: truncating it in
        // place and then running into the limit would lose the disk.
        EXPECT_EQ(read_file(c.disk), before) << "the image file is untouched";
        EXPECT_FALSE(fs::exists(c.disk + ".tmp"));
    }
}

} // namespace
