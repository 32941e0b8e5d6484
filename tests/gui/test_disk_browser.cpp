// The disk browser's decisions: which folder entries the tree shows and
// which names the list shows, the paths it builds in its 512-character
// buffers, the walk that opens "Directory" again, the images listed inside
// an archive, what the information fields show of each kind of image, and
// drive A with "DriveA" after an insertion that succeeds, one that fails
// and an eject, and the message of an image that could not be written back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/shell.h"
#include "floppy/disk.h"
#include "gui/disk_browser.h"
#include "gui/page_text.h"
#include "tests/app/own_folder.h"
#include "tests/floppy/deflate_writer.h"
#include "tests/floppy/disk_fixtures.h"

namespace {

namespace fs = std::filesystem;

// The folder flag decides between equal names. A file has to end in .zip to reach the tree, while
// a folder gets in unless its name begins with a dot. The list check runs for files only, since
// diskpage_is_image_name is given a name and no folder flag.
TEST(DiskBrowserNames, TheTreeShowsFoldersAndArchivesAndTheListShowsImages)
{
    // The rows cover the edges of the name rules. Case is ignored (GAME.ST, copy.Dim, DISKS.ZIP),
    // the whole extension has to match (game.stx is refused though it begins like .st), and a name
    // without a dot, such as st, is no image.
    const struct {
        const char* name;
        bool folder;
        bool in_tree;
        bool in_list;
    } cases[] = {
        {"Games", true, true, false},
        {".hidden", true, false, false},
        {".", true, false, false},
        {"disks.zip", true, true, false}, // a folder of that name is shown all the same
        {"DISKS.ZIP", false, true, false},
        {"notes.txt", false, false, false},
        {"GAME.ST", false, false, true},
        {"demo.msa", false, false, true},
        {"copy.Dim", false, false, true},
        {"scan.fdi", false, false, true},
        {"game.stx", false, false, false},
        {"st", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(diskpage_is_tree_entry(c.name, c.folder), c.in_tree);
        if (!c.folder) {
            EXPECT_EQ(diskpage_is_image_name(c.name), c.in_list);
        }
    }
}

// The texts go in root first, and the last one gets a backslash too. An archive's path therefore
// ends in .zip and a backslash, which is the form diskpage_is_archive_path accepts here, again in
// either case.
TEST(DiskBrowserPaths, AnItemsPathIsItsAncestorsTextsEachWithABackslash)
{
    char path[diskpage_path_capacity] = "unchanged";
    ASSERT_TRUE(diskpage_item_path({"C:", "Games", "disks.zip"}, path, sizeof path));
    EXPECT_STREQ(path, "C:\\Games\\disks.zip\\");
    EXPECT_TRUE(diskpage_is_archive_path(path));
    EXPECT_FALSE(diskpage_is_archive_path("C:\\Games\\"));
    EXPECT_TRUE(diskpage_is_archive_path("C:\\DISKS.ZIP\\"));

    // 4 x 127 characters and their backslashes pass 511.
    const std::string long_text(127, 'x');
    // The first call left a path in the buffer, so the marker is set again to show that a refused
    // path writes nothing at all. C: and its backslash take 3 characters and the four long texts 4
    // x 128, which makes 515.
    std::snprintf(path, sizeof path, "unchanged");
    EXPECT_FALSE(diskpage_item_path({"C:", long_text, long_text, long_text, long_text}, path, sizeof path));
    EXPECT_STREQ(path, "unchanged");
    // Three texts of 127 and one of 126, each with a backslash, give 3 x 128 + 127 = 511
    // characters. With the terminating zero they fill the 512 bytes exactly.
    EXPECT_TRUE(diskpage_item_path({long_text, long_text, long_text, std::string(126, 'y')}, path, sizeof path))
        << "511 characters fit";
    EXPECT_EQ(std::string(path).size(), 511u);
}

TEST(DiskBrowserPaths, TheHelpersStayInsideTheirBuffers)
{
    // Eight bytes hold seven characters and the terminator. "abc" and "defg" make exactly seven
    // and fit; "abcd" and "efgh" make eight and would need a ninth byte, so that join returns
    // false.
    char out[8] = "keep";
    EXPECT_TRUE(gui_join(out, sizeof out, "abc", "defg"));
    EXPECT_STREQ(out, "abcdefg");
    EXPECT_FALSE(gui_join(out, sizeof out, "abcd", "efgh"));
    EXPECT_STREQ(out, "abcdefg") << "a join that does not fit leaves the buffer";
    EXPECT_STREQ(gui_file_part("C:\\Games\\GAME.ST"), "GAME.ST");
    // Only a backslash counts as the separator. An archive member thus keeps its inner folder in
    // the name, and a path that ends in a backslash has an empty file part.
    EXPECT_STREQ(gui_file_part("C:\\disks.zip\\games/BOOT.ST"), "games/BOOT.ST");
    EXPECT_STREQ(gui_file_part("GAME.ST"), "GAME.ST");
    EXPECT_STREQ(gui_file_part("C:\\"), "");
}

// Each step carries one component and a flag that tells whether it is the one to select. The steps
// before it are there only to be expanded on the way down.
TEST(DiskBrowserReopening, TheWalkSelectsTheLastComponentAndExpandsTheOthers)
{
    // The fourth row is the odd one: after C: comes an empty component, so the walk stops with one
    // step whose flag is false. The drive is found but not taken for the selection, although it is
    // the final step returned.
    const struct {
        const char* behaviour;
        const char* directory;
        std::vector<std::string> components;
        bool last_selected; // the last component is taken for the selection
    } cases[] = {
        {"a folder stored by the page", "C:\\Games\\Disks\\", {"C:", "Games", "Disks"}, true},
        {"an archive", "Z:\\tmp\\disks.zip\\", {"Z:", "tmp", "disks.zip"}, true},
        {"a last component without its backslash", "C:\\Games", {"C:", "Games"}, true},
        {"an empty component ends the walk", "C:\\\\Games\\", {"C:"}, false},
        {"nothing stored", "", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        const std::vector<DirectoryStep> steps = diskpage_directory_steps(c.directory);
        // A fatal check, because the loop below indexes both vectors by the same counter and a
        // shorter expected list would be read past its end.
        ASSERT_EQ(steps.size(), c.components.size());
        for (std::size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].text, c.components[i]);
            // The position alone is not enough for the expected flag. For the path with the empty
            // component, step 0 is the final one, yet last_selected is false and so the flag has
            // to be false.
            EXPECT_EQ(steps[i].last, c.last_selected && i + 1 == steps.size());
        }
    }
}

TEST(DiskBrowserReopening, AnItemIsTakenWhenItsTextBeginsWithTheComponent)
{
    // The comparison ignores case and stops at the end of the component, so "Games Old" is taken
    // for "Games". The other way round fails: "Game" is shorter than the component and does not
    // begin with it.
    const struct {
        const char* item;
        const char* component;
        bool taken;
    } cases[] = {
        {"Games", "Games", true},
        {"GAMES", "games", true},
        {"Games Old", "Games", true},
        {"Game", "Games", false},
        {"Demos", "Games", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " for " + c.component);
        EXPECT_EQ(diskpage_item_matches(c.item, c.component), c.taken);
    }
}

// Drive A and the picked path are globals that outlive a test, so this fixture clears both after
// each one. Without that, a later pick of the same path could be answered with same_image, or an
// insertion could use a path that its own test never picked.
class DiskBrowser : public OwnFolder {
protected:
    // The drive is emptied before the base class finishes, so an image still inserted is let go
    // while the test's own folder is still the one in use.
    void TearDown() override
    {
        disk_eject(g_drive_a);
        g_diskpage_selected_path[0] = 0;
        OwnFolder::TearDown();
    }
};

TEST_F(DiskBrowser, AnArchiveListsTheImagesAmongItsMembersWithTheirFolders)
{
    using fixture::Bytes;
    // One sector's worth of bytes is no floppy image, which shows that the listing goes by the
    // members' names and does not probe their contents.
    const Bytes sector(512, 0xE5);
    // The members are deliberately not in alphabetical order, and the expected list keeps the
    // archive's order. The text file and the bare folder entry games/ drop out, while
    // games/BOOT.MSA keeps its folder in the name.
    fixture::write_file("disks.zip", fixture::zip_archive({
                                         fixture::stored_member("GAME.ST", sector),
                                         fixture::stored_member("readme.txt", sector),
                                         fixture::stored_member("games/", {}),
                                         fixture::stored_member("games/BOOT.MSA", sector),
                                         fixture::stored_member("copy.dim", sector),
                                     }));
    // The tree shows a folder by this name like any other, so the archive listing can be asked
    // about it and has to answer with an empty list.
    fs::create_directory("folder.zip");
    const struct {
        const char* behaviour;
        std::string path;
        std::vector<std::string> images;
    } cases[] = {
        {"an archive's images in their order", (fs::current_path() / "disks.zip").string() + "\\",
         {"GAME.ST", "games/BOOT.MSA", "copy.dim"}},
        {"a missing archive lists nothing", (fs::current_path() / "none.zip").string() + "\\", {}},
        {"a folder named as an archive lists nothing", (fs::current_path() / "folder.zip").string() + "\\", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        EXPECT_EQ(diskpage_archive_images(c.path.c_str()), c.images);
    }
}

TEST_F(DiskBrowser, APickedPathThatWouldNotFitPicksNothing)
{
    // The folder takes 3 + 500 + 1 = 504 characters and the picked name 20 + 3 = 23. Together they
    // make 527, over the 511 that fit in the path buffer.
    std::snprintf(Directory, sizeof Directory, "C:\\%s\\", std::string(500, 'd').c_str());
    DiskInfoTexts texts;
    // The name is a temporary string that lives until the end of the full expression, so its
    // pointer stays valid throughout the call.
    EXPECT_EQ(diskpage_pick(std::string(20, 'n').append(".st").c_str(), texts), DiskPick::too_long);
    EXPECT_STREQ(g_diskpage_selected_path, "");
    EXPECT_EQ(texts.format, "Path too long.");
    // The empty picked path is what tells Insert that there is nothing to do. The result is
    // nothing and not failed, because no image was tried.
    EXPECT_EQ(diskpage_insert_picked(), DiskInsert::nothing) << "Insert then does nothing";
}

TEST_F(DiskBrowser, AnImageThatFailsToProbeShowsUnknownFormatAndEmptyFields)
{
    using namespace fixture;
    // The folder ends in a forward slash so that the joined path can be opened on the native host
    // as well. The archive rows below use the same slash between the archive and its member.
    std::snprintf(Directory, sizeof Directory, "%s/", fs::current_path().string().c_str());
    write_file("notes.st", Bytes(100, 'x'));
    // 720 x 1024 bytes are 1440 sectors of 512, and the extra 100 bytes leave a remainder, so the
    // size matches no floppy layout.
    write_file("odd.st", Bytes(720 * 1024 + 100, 0)); // no boot sector, no whole sectors
    write_file("disks.zip", zip_archive({stored_member("notes.st", Bytes(100, 'x'))}));
    const struct {
        const char* behaviour;
        const char* item;
    } cases[] = {
        {"a text file named as an image", "notes.st"},
        {"a file of no floppy's size", "odd.st"},
        {"an archive member that is no image", "disks.zip/notes.st"},
        {"a member the archive does not hold", "disks.zip/GAME.ST"},
        {"an image gone from its folder", "gone.msa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        DiskInfoTexts texts;
        // The marker goes into six fields; format is left out because it receives the message. A
        // failed probe has to clear what the image picked before it had shown.
        texts.size = texts.tracks = texts.sectors = texts.sides = texts.completeness = texts.write_flush = "stale";
        EXPECT_EQ(diskpage_pick(c.item, texts), DiskPick::unknown);
        // The path is remembered even though the probe failed. This differs from a path that is
        // too long, which leaves the picked path empty.
        EXPECT_EQ(std::string(g_diskpage_selected_path), std::string(Directory) + c.item);
        EXPECT_EQ(texts.format, "Unknown image format.");
        // Joining the six strings gives an empty result only if each of them is empty, so one
        // comparison covers them all.
        EXPECT_EQ(texts.size + texts.tracks + texts.sectors + texts.sides + texts.completeness + texts.write_flush, "");
    }
}

TEST_F(DiskBrowser, TheInformationFieldsShowWhatTheProbeFindsInEachKindOfImage)
{
    using namespace fixture;
    // 80 tracks x 2 sides x 9 sectors x 512 bytes are 737280 bytes, which is the 720KB expected
    // below.
    const Geometry dd{80, 2, 9};
    const Bytes st = st_image(dd);
    // Two tracks with two sides give four entries, ordered by track and then by side. The small
    // image also shows that the track count comes from the image and is not a fixed 80.
    std::vector<FdiTrack> fdi_tracks;
    for (int t = 0; t < 2; ++t)
        for (int h = 0; h < 2; ++h)
            fdi_tracks.push_back(fdi_plain_track(t, h, 9));
    write_file("plain.st", st);
    write_file("packed.msa", msa_file(st, dd, true));
    write_file("copy.dim", dim_file(st, dd));
    write_file("scan.fdi", fdi_file(2, 2, fdi_tracks));
    write_file("disks.zip", zip_archive({stored_member("games/GAME.ST", st)}));
    std::snprintf(Directory, sizeof Directory, "%s/", fs::current_path().string().c_str());
    // The expected sizes of the MSA and FDI images are taken from the files just written, in whole
    // kilobytes rounded down, since they depend on how the writers lay them out. The archive
    // member shows its unpacked 720KB. Write flush is supported for ST and MSA files only, and the
    // same ST image inside an archive loses it.
    const struct {
        const char* item;
        // These texts are filled by position. Since the fields are all strings, a changed order in
        // DiskInfoTexts would still compile but compare the wrong ones.
        DiskInfoTexts texts; // size, format, tracks, sectors, sides, completeness, write flush
    } cases[] = {
        {"plain.st", {"720KB", "Standard ST Disk Image.", "80", "9", "2", "100.00%", "Supported"}},
        {"packed.msa",
         {std::to_string(fs::file_size("packed.msa") / 1024) + "KB", "MSA Disk Image.", "80", "9", "2", "100.00%",
          "Supported"}},
        {"copy.dim", {"720KB", "FCopy Disk Image.", "80", "9", "2", "100.00%", "Not supported"}},
        {"scan.fdi",
         {std::to_string(fs::file_size("scan.fdi") / 1024) + "KB", "FDI Image", "2", "0", "2", "100.00%",
          "Not supported"}},
        {"disks.zip/games/GAME.ST", {"720KB", "Standard ST Disk Image.", "80", "9", "2", "100.00%", "Not supported"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        DiskInfoTexts texts;
        ASSERT_EQ(diskpage_pick(c.item, texts), DiskPick::recognised);
        EXPECT_EQ(texts.size, c.texts.size);
        EXPECT_EQ(texts.format, c.texts.format);
        EXPECT_EQ(texts.tracks, c.texts.tracks);
        EXPECT_EQ(texts.sectors, c.texts.sectors);
        EXPECT_EQ(texts.sides, c.texts.sides);
        EXPECT_EQ(texts.completeness, c.texts.completeness);
        EXPECT_EQ(texts.write_flush, c.texts.write_flush);
    }
}

TEST_F(DiskBrowser, AnInsertedImageBecomesDriveAAndIsNotProbedAgainWhenPicked)
{
    fixture::write_file("GAME.ST", fixture::st_image({80, 2, 9}));
    // The folder as the page stores it, ended by the host's separator.
    std::snprintf(Directory, sizeof Directory, "%s%c", fs::current_path().string().c_str(),
                  static_cast<char>(fs::path::preferred_separator));
    DiskInfoTexts texts;
    ASSERT_EQ(diskpage_pick("GAME.ST", texts), DiskPick::recognised);
    EXPECT_EQ(diskpage_insert_picked(), DiskInsert::inserted);
    EXPECT_TRUE(g_drive_a.loaded);
    EXPECT_EQ(std::string(DriveA), std::string(Directory) + "GAME.ST");
    // The setting changes after the image went in and before the view is taken, so the view has to
    // read it at the time of the call and not at insertion.
    FloppyAProtected = 1;
    const DriveView view = diskpage_drive_view();
    EXPECT_TRUE(view.loaded);
    EXPECT_TRUE(view.protect);
    // The image's file name: what follows the last backslash, the whole path
    // without one (the native tree's paths have none).
    EXPECT_STREQ(view.image_name, fs::path::preferred_separator == '\\' ? "GAME.ST" : DriveA);

    // The marker shows that picking the image already in the drive returns before any field is
    // written.
    texts.size = "kept";
    EXPECT_EQ(diskpage_pick("GAME.ST", texts), DiskPick::same_image);
    EXPECT_EQ(texts.size, "kept") << "the fields stay as they were";
    // The same file on a host that ignores case, none on one that does not:
    // probed again either way.
    EXPECT_NE(diskpage_pick("game.st", texts), DiskPick::same_image) << "another case is another path";
}

TEST_F(DiskBrowser, AnImageThatProbesButDoesNotLoadLeavesDriveAEmpty)
{
    // An archive member whose stored CRC is wrong: the probe reads its start,
    // the load reads it whole and finds the fault.
    const fixture::Bytes st = fixture::st_image({80, 2, 9});
    fixture::ZipMember damaged = fixture::deflated_member("BAD.ST", st, fixture::deflate_fixed(st));
    // Flipping one bit is enough to make the stored checksum differ from that of the unpacked
    // data, while the data itself stays intact for the probe.
    damaged.crc ^= 1;
    fixture::write_file("bad.zip", fixture::zip_archive({damaged}));
    fixture::write_file("GAME.ST", st);
    std::snprintf(Directory, sizeof Directory, "%s/", fs::current_path().string().c_str());
    DiskInfoTexts texts;
    // A good image goes in first, so that the failure below has something to remove. It shows that
    // the old image is taken out before the new one is known to load.
    ASSERT_EQ(diskpage_pick("GAME.ST", texts), DiskPick::recognised);
    ASSERT_EQ(diskpage_insert_picked(), DiskInsert::inserted);
    ASSERT_EQ(diskpage_pick("bad.zip/BAD.ST", texts), DiskPick::recognised);
    EXPECT_EQ(diskpage_insert_picked(), DiskInsert::failed);
    EXPECT_FALSE(g_drive_a.loaded) << "the image before it is out too";
    EXPECT_STREQ(DriveA, "");
    EXPECT_FALSE(diskpage_drive_view().loaded);
}

TEST_F(DiskBrowser, AFailedInsertionLeavesDriveAAndDriveAEmpty)
{
    // A name left over while no image is loaded, so that the empty DriveA below can only come from
    // the failed insertion.
    std::snprintf(DriveA, sizeof DriveA, "C:\\old\\GAME.ST");
    // The path is set directly and not through a pick, because a pick would probe the file first.
    // Insertion has to cope with a file that is gone by the time it is opened.
    std::snprintf(g_diskpage_selected_path, sizeof g_diskpage_selected_path, "%s",
                  (fs::current_path() / "missing.st").string().c_str());
    EXPECT_EQ(diskpage_insert_picked(), DiskInsert::failed);
    EXPECT_FALSE(g_drive_a.loaded);
    EXPECT_STREQ(DriveA, "");
    const DriveView view = diskpage_drive_view();
    EXPECT_FALSE(view.loaded);
    EXPECT_FALSE(view.protect) << "the protection box is cleared";
    EXPECT_STREQ(view.image_name, "") << "no image name while no image is in";
}

TEST_F(DiskBrowser, AChangedImageThatCannotBeWrittenBackIsToldOfAtEjectAndAtTheNextInsertion)
{
    fixture::write_file("OTHER.ST", fixture::st_image({80, 2, 9}));
    // The image gets a folder of its own because removing only the file would not do: writing back
    // could simply create it again. With the folder gone, the file cannot be created.
    const std::string folder = (fs::current_path() / "gone").string();
    const std::string game = (fs::path(folder) / "GAME.ST").string();
    const struct {
        const char* behaviour;
        bool eject; // else another image goes in
        bool loaded_after;
    } cases[] = {
        {"Eject", true, false},
        {"Insert of another image", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // Each round removes the folder, so the next one has to make it and the image anew.
        fs::create_directory(folder);
        fixture::write_file(game, fixture::st_image({80, 2, 9}));
        std::snprintf(g_diskpage_selected_path, sizeof g_diskpage_selected_path, "%s", game.c_str());
        ASSERT_EQ(diskpage_insert_picked(), DiskInsert::inserted);
        g_drive_a.modified = true; // a sector was written
        fs::remove_all(folder);    // and the image's folder went away
        // Earlier messages are dropped here, so the count of one below belongs to the eject or the
        // insertion alone.
        headless_reset();
        if (c.eject) {
            diskpage_eject();
        } else {
            std::snprintf(g_diskpage_selected_path, sizeof g_diskpage_selected_path, "%s",
                          (fs::current_path() / "OTHER.ST").string().c_str());
            EXPECT_EQ(diskpage_insert_picked(), DiskInsert::inserted);
        }
        ASSERT_EQ(g_headless_messages.size(), 1u);
        const std::string& text = g_headless_messages[0].text;
        // rfind with position 0 looks at the start of the text only, so a result of 0 means that
        // the message begins with this prefix.
        EXPECT_EQ(text.rfind("ERROR: Unable to create " + game + " ! ", 0), 0u) << text;
        EXPECT_NE(text.find("the changes made to the disk are lost."), std::string::npos) << text;
        EXPECT_EQ(g_headless_messages[0].caption, "Disk Error !");
        EXPECT_EQ(diskpage_drive_view().loaded, c.loaded_after) << "the drive as it is";
        headless_reset();
        // Asking again without a new failure has to stay silent: telling the failure also uses it
        // up.
        shell_tell_write_back_failure();
        EXPECT_TRUE(g_headless_messages.empty()) << "told once";
        // Empties the drive for the next round. After the insertion case it holds OTHER.ST, which
        // is unchanged and so has nothing to write back.
        diskpage_eject();
    }
}

TEST_F(DiskBrowser, EjectEmptiesDriveAAndKeepsTheProtectionSetting)
{
    // DriveA names an image while none is loaded, as after a start with a stale setting. Eject has
    // to clear the name in that state too, and leave the protection setting at 1.
    std::snprintf(DriveA, sizeof DriveA, "C:\\old\\GAME.ST");
    FloppyAProtected = 1;
    diskpage_eject();
    EXPECT_STREQ(DriveA, "");
    EXPECT_FALSE(g_drive_a.loaded);
    EXPECT_EQ(FloppyAProtected, 1);
}

} // namespace
