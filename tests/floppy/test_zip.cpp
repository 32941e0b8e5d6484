// The zip reader over plain files and archives: archives made here by a
// small writer around raw deflate, and a few made by Info-ZIP's zip and
// Python's zipfile at build time. Files are made in and read from the
// current folder.
#include <gtest/gtest.h>

#include "deflate_writer.h"
#include "floppy/zip.h"

#include <cstdio>
#include <optional>
#include <string>

using namespace fixture;

namespace {

// A file made in the current folder (beside the archives made by zip, so
// its name gets a prefix of its own), removed again at the end.
class ScratchFile {
public:
    // The file is on disk from construction to the end of the enclosing scope. The loops below use
    // one name for all their passes, so each pass closes its archive before the destructor removes
    // the file and the next pass writes it anew.
    ScratchFile(const std::string& name, const Bytes& bytes) : name_("made_" + name) { write_file(name_, bytes); }
    ~ScratchFile() { std::remove(name_.c_str()); }
    // The pointer belongs to name_ and holds only while this object lives, so the object must be a
    // named local and not a temporary.
    const char* path() const { return name_.c_str(); }

private:
    std::string name_;
};

// Reads from the current position and gives back all of the bytes asked for or none: a short read
// returns an empty vector, so callers see a failure as a mismatch or through empty(). With a size
// of 0 the result is empty either way, so it proves nothing about the read.
Bytes read_all(ZipFile* z, std::size_t size)
{
    Bytes out(size);
    if (zip_read(out.data(), 1, size, z) != size)
        out.clear();
    return out;
}

// Tells whether the file opens and begins with a zip member. The archive tests use it to find out
// whether the archives made at build time are there at all.
bool zip_open_check(const char* path)
{
    ZipFile* z = zip_open(path, "rb");
    // Worked out before the close, because z must not be used afterwards. The null test comes
    // first so that a missing file gives false.
    const bool ok = z && zip_is_entry(z);
    if (z)
        zip_close(z);
    return ok;
}

// Counts the pages that hold unpacked data; a null slot is a page that no read has reached yet.
int count_pages(const ZipFile* z)
{
    int n = 0;
    for (const std::uint8_t* page : z->pages)
        n += page != nullptr;
    return n;
}

// A member whose packed data, sizes and CRC agree. Tests that need a faulty one change single
// fields of the result afterwards.
ZipMember deflated(const std::string& name, const Bytes& data)
{
    return deflated_member(name, data, deflate_fixed(data));
}

TEST(ZipReader, AFileThatIsNoArchiveReadsAsOnePlainEntry)
{
    struct Case {
        const char* shows;
        Bytes bytes;
    };
    // The sizes are 1000, 5, 6 and 0 bytes. A local header takes 30, so the last three end before
    // one could be complete, and the third shows that the signature alone does not make an
    // archive.
    const Case cases[] = {
        {"a file of 1,000 bytes", noise_data(1000, 1)},
        {"a file shorter than a local header", {1, 2, 3, 4, 5}},
        {"a file that begins like a header but ends before one", {'P', 'K', 3, 4, 20, 0}},
        {"an empty file", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        ScratchFile file("plain_entry.bin", c.bytes);
        ZipFile* z = zip_open(file.path(), "rb");
        ASSERT_NE(z, nullptr);
        EXPECT_FALSE(zip_is_entry(z));
        EXPECT_EQ(zip_entry_name(z), nullptr);
        // The entry is read from the opened file itself, with no unpacked copy between.
        EXPECT_EQ(z->backing, z->file);
        EXPECT_TRUE(read_all(z, c.bytes.size()) == c.bytes);
        // The whence values count as in fseek: 0 from the start, 1 from the current position, 2
        // from the end.
        EXPECT_EQ(zip_seek(z, 0, 2), 0);
        EXPECT_EQ(zip_tell(z), static_cast<std::int64_t>(c.bytes.size()));
        EXPECT_EQ(zip_next_entry(z), -1);
        zip_close(z);
    }
}

TEST(ZipReader, ReadsAreCutToTheEntryAndToWholeItems)
{
    const Bytes data = noise_data(1000, 2);
    ScratchFile file("plain_items.bin", data);
    ZipFile* z = zip_open(file.path(), "rb");
    ASSERT_NE(z, nullptr);
    std::uint8_t buffer[64];
    // Ten bytes before the end of 1000 is position 990.
    ASSERT_EQ(zip_seek(z, -10, 2), 0);
    EXPECT_EQ(zip_read(buffer, 4, 5, z), 2u); // 10 bytes left: two whole items of 4
    EXPECT_EQ(zip_tell(z), 998);
    // Two bytes are left, less than one item of 4, so nothing is read. The position must stay at
    // 998, or the next read would not find its 2 bytes.
    EXPECT_EQ(zip_read(buffer, 4, 1, z), 0u);
    EXPECT_EQ(zip_read(buffer, 1, 64, z), 2u);
    EXPECT_EQ(zip_read(buffer, 1, 64, z), 0u);
    ASSERT_EQ(zip_seek(z, 500, 0), 0);
    // 500 back by 100 is 400, where the two items of 16 compared below begin.
    ASSERT_EQ(zip_seek(z, -100, 1), 0);
    ASSERT_EQ(zip_read(buffer, 16, 2, z), 2u);
    EXPECT_TRUE(Bytes(buffer, buffer + 32) == Bytes(data.begin() + 400, data.begin() + 432));
    EXPECT_EQ(zip_close(z), 0);
}

TEST(ZipReader, ASeekOutsideTheEntryFailsAndChangesNothing)
{
    ScratchFile file("plain_seek.bin", noise_data(100, 3));
    ZipFile* z = zip_open(file.path(), "rb");
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(zip_seek(z, 40, 0), 0);
    // All tried from position 40 of 100 bytes. The offsets land one byte outside on either side:
    // 40 - 41 and 100 - 101 give -1, 40 + 61 and 100 + 1 give 101. The last two have a whence
    // outside 0 to 2.
    const struct {
        std::int64_t offset;
        int whence;
    } bad[] = {{-1, 0}, {101, 0}, {-41, 1}, {61, 1}, {1, 2}, {-101, 2}, {0, 3}, {0, -1}};
    for (const auto& b : bad) {
        SCOPED_TRACE(testing::Message() << b.offset << " from " << b.whence);
        EXPECT_EQ(zip_seek(z, b.offset, b.whence), -1);
        EXPECT_EQ(zip_tell(z), 40);
    }
    // The end itself, position 100, is a valid target; only 101 is too far.
    EXPECT_EQ(zip_seek(z, 0, 2), 0);
    EXPECT_EQ(zip_tell(z), 100);
    zip_close(z);
}

TEST(ZipReader, AMissingFileCannotBeOpened)
{
    EXPECT_EQ(zip_open("no such file.zip", "rb"), nullptr);
}

TEST(ZipReader, AStoredMemberIsReadStraightFromTheArchiveAndNeverCrcChecked)
{
    const Bytes data = noise_data(5000, 4);
    ZipMember m = stored_member("DISK.ST", data);
    // The stored CRC is now wrong, yet the read and the close below must both succeed.
    m.crc ^= 0xFFFF;
    ScratchFile file("stored.zip", zip_archive({m}));
    ZipFile* z = zip_open(file.path(), "rb");
    ASSERT_NE(z, nullptr);
    EXPECT_TRUE(zip_is_entry(z));
    EXPECT_STREQ(zip_entry_name(z), "DISK.ST");
    EXPECT_EQ(z->backing, z->file);
    // A local header of 30 bytes and the 7 of "DISK.ST"; the member has no extra field to add to
    // them.
    EXPECT_EQ(z->data_offset, 30u + 7u);
    EXPECT_TRUE(read_all(z, data.size()) == data);
    EXPECT_EQ(zip_close(z), 0);
}

TEST(ZipReader, DeflatedMembersGoToPagesBelow256KAndToATemporaryFileFromThere)
{
    struct Case {
        std::uint32_t size;
        bool temporary_file;
        int pages;
    };
    // Pages are 32,768 bytes: 200000 needs 6.1 of them, so 7, and 262143 just fits into 8. 262144
    // is 256K exactly and the first size to go to a temporary file, which leaves no pages in use.
    const Case cases[] = {
        {200000, false, 7},
        {262143, false, 8},
        {262144, true, 0},
        {300000, true, 0},
    };
    // Where the C runtime cannot make a temporary file (on Windows it makes
    // them in the root folder), large members go to pages as well.
    std::FILE* probe = std::tmpfile();
    // Asked of the running system, since the expected backing and page counts below depend on it.
    const bool temporary_files = probe != nullptr;
    if (probe)
        std::fclose(probe);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const Bytes data = text_data(c.size, c.size);
        ScratchFile file("sizes.zip", zip_archive({deflated("IMAGE.ST", data)}));
        ZipFile* z = zip_open(file.path(), "rb");
        ASSERT_NE(z, nullptr);
        EXPECT_EQ(z->backing != nullptr, c.temporary_file && temporary_files);
        // Holds in both cases: the backing is null with pages, or the temporary file, but not the
        // archive, whose bytes are still packed.
        EXPECT_NE(z->backing, z->file);
        EXPECT_EQ(count_pages(z), 0); // nothing is unpacked before it is read
        EXPECT_TRUE(read_all(z, data.size()) == data);
        // Without temporary files the count is the size rounded up to whole pages: for 300000,
        // 332767 / 32768 gives 10.
        EXPECT_EQ(count_pages(z), temporary_files ? c.pages : int((c.size + 32767) / 32768));
        // What was unpacked stays there: reading back costs no more packed data.
        const std::uint32_t fed = z->packed_fed;
        ASSERT_EQ(zip_seek(z, 100000, 0), 0);
        EXPECT_TRUE(read_all(z, 5000) == Bytes(data.begin() + 100000, data.begin() + 105000));
        // An unchanged count of packed bytes shows that the seek back did not start the unpacking
        // over again.
        EXPECT_EQ(z->packed_fed, fed);
        EXPECT_EQ(zip_close(z), 0);
    }
}

TEST(ZipReader, APartlyReadMemberIsUnpackedOnlyAsFarAsTheReadsReachAndFaultsAtClose)
{
    const Bytes data = text_data(300000, 5);
    const ZipMember m = deflated("BIG.ST", data);
    // The member must have more than one piece of 8192 packed bytes. With less, the first read
    // would feed all of it and the checks below could not tell a partial read from a full one.
    ASSERT_GT(m.packed_size, 8192u);
    ScratchFile file("partial.zip", zip_archive({m}));
    ZipFile* z = zip_open(file.path(), "rb");
    ASSERT_NE(z, nullptr);
    EXPECT_TRUE(read_all(z, 512) == Bytes(data.begin(), data.begin() + 512));
    EXPECT_EQ(z->packed_fed, 8192u);
    // The seek to the end only moves the position. It feeds no packed data, as the unchanged count
    // below shows.
    ASSERT_EQ(zip_seek(z, 0, 2), 0);
    EXPECT_EQ(zip_tell(z), 300000);
    EXPECT_EQ(z->packed_fed, 8192u);
    EXPECT_LT(z->unpacked_ready, 300000u);
    EXPECT_EQ(zip_close(z), 1); // the stream is incomplete; its CRC is not looked at
}

TEST(ZipReader, LeavingAMemberReadToItsEndFeedsWhatIsLeftAndChecksTheCrc)
{
    // 16,384 packed bytes of data: the empty final block is in a third piece
    // that no read needs.
    const Bytes data = text_data(16384 - 5, 6);
    // A stored block costs 5 bytes of header: 5 + 16379 fill two pieces of 8192 exactly, and the
    // empty final block adds the 5 bytes that start the third.
    const Bytes stream = deflate_stored(data, 65535, true);
    ASSERT_EQ(stream.size(), 16384u + 5);
    const Bytes text = text_data(50000, 7);
    // A complete stream with three bytes too many. The data reads correctly, and the surplus is
    // reported only at the close.
    Bytes junk = deflate_fixed(data);
    junk.insert(junk.end(), {0x00, 0x00, 0x00});
    struct Case {
        const char* shows;
        Bytes data;
        ZipMember member;
        // XORed into the member's CRC, so 0 leaves it right and any other value makes it wrong.
        std::uint32_t crc_change;
        int at_close;
    };
    const Case cases[] = {
        {"the end code in the last piece, CRC right", data, deflated_member("A", data, stream), 0, 0},
        {"the end code in the last piece, CRC wrong", data, deflated_member("A", data, stream), 1, 1},
        {"fixed-code blocks, CRC right", text, deflated("B", text), 0, 0},
        {"fixed-code blocks, CRC wrong", text, deflated("B", text), 0x80000000, 1},
        {"bytes after the final block", data, deflated_member("A", data, junk), 0, 1},
        {"an empty member", {}, deflated_member("A", {}, {0x03, 0x00}), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        ZipMember m = c.member;
        m.crc ^= c.crc_change;
        ScratchFile file("to_the_end.zip", zip_archive({m}));
        ZipFile* z = zip_open(file.path(), "rb");
        ASSERT_NE(z, nullptr);
        Bytes got(c.data.size());
        // Called directly and not through read_all, so that the count returned is checked as well,
        // also for the empty member, where it must be 0.
        EXPECT_EQ(zip_read(got.data(), 1, got.size(), z), c.data.size());
        EXPECT_TRUE(got == c.data);
        // The reads succeed in every case; a wrong CRC or surplus bytes show only here, as a
        // result of 1.
        EXPECT_EQ(zip_close(z), c.at_close);
    }
}

TEST(ZipReader, TheWalkListsEveryMemberAndOnlySupportedOnesRead)
{
    const Bytes a = noise_data(3000, 8), b = text_data(40000, 9), c = text_data(1000, 10);
    ZipMember encrypted = deflated("SECRET.ST", c);
    // Bit 0 of the flags marks a member as encrypted. The data itself stays as it was, so the
    // refusal must come from the header.
    encrypted.flags = 1;
    ZipMember bzip2 = deflated("PACKED.DIM", c);
    bzip2.method = 12;
    ZipMember with_extra = stored_member("EXTRA.ST", c);
    // The 40 bytes lie between the name and the data. A reader that leaves them out of the data
    // offset would return them as the start of the member.
    with_extra.extra = Bytes(40, 0xEE);
    ZipMember nameless = stored_member("", a);
    const ScratchFile file("walk.zip", zip_archive({stored_member("A.ST", a), deflated("games/B.MSA", b), encrypted,
                                                    bzip2, with_extra, nameless, stored_member("LAST.ST", c)}));
    // An entry without data is one that is listed by name but cannot be read.
    struct Entry {
        const char* name;
        std::optional<Bytes> data;
    };
    const Entry expected[] = {{"A.ST", a},
                              {"games/B.MSA", b},
                              {"SECRET.ST", std::nullopt},
                              {"PACKED.DIM", std::nullopt},
                              {"EXTRA.ST", c}};
    ZipFile* z = zip_open(file.path(), "rb");
    ASSERT_NE(z, nullptr);
    for (const Entry& e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_STREQ(zip_entry_name(z), e.name);
        EXPECT_TRUE(zip_is_entry(z));
        if (e.data) {
            EXPECT_TRUE(read_all(z, e.data->size()) == *e.data);
        } else {
            std::uint8_t byte;
            // A member that cannot be read refuses the read, the tell and the seek, yet the walk
            // must still get past it to the next one.
            EXPECT_EQ(zip_read(&byte, 1, 1, z), 0u);
            EXPECT_EQ(zip_tell(z), -1);
            EXPECT_EQ(zip_seek(z, 0, 0), -1);
        }
        // The fifth entry is followed by the nameless member, so the move away from it gives -1
        // although the archive goes on.
        EXPECT_EQ(zip_next_entry(z), &e == &expected[4] ? -1 : 0);
    }
    // A member without a name has nothing to be listed by: the move to it
    // reports the end of the walk, though it is a member and can be read.
    EXPECT_EQ(zip_entry_name(z), nullptr);
    EXPECT_TRUE(zip_is_entry(z));
    EXPECT_TRUE(read_all(z, a.size()) == a);
    EXPECT_EQ(zip_next_entry(z), 0);
    EXPECT_STREQ(zip_entry_name(z), "LAST.ST");
    EXPECT_EQ(zip_next_entry(z), -1); // the end record of the central directory
    EXPECT_FALSE(zip_is_entry(z));
    zip_close(z);
}

TEST(ZipReader, DamagedAndUnsupportedMembersFailWithoutReadingBeyondTheFileAndSayWhy)
{
    const Bytes data = text_data(70000, 11);
    const ZipMember good = deflated("GOOD.ST", data);
    const Bytes whole = zip_archive({good});
    // Where the packed data begins: 30 + 7 = 37. The first case below keeps 10000 bytes of it and
    // so cuts the archive at 10037.
    const std::size_t data_at = 30 + good.name.size();

    ZipMember smaller = good;
    // The packed data still unpacks to 70000 bytes, so here the header promises too little, and in
    // the next member too much.
    smaller.unpacked_size = 60000;
    ZipMember larger = good;
    larger.unpacked_size = 80000;
    ZipMember zip64 = good;
    // In zip64 the value 0xFFFFFFFF means that the real size stands in an extra record, and this
    // member has none.
    zip64.packed_size = zip64.unpacked_size = 0xFFFFFFFF;
    ZipMember beyond_4_gb = zip64;
    // A zip64 record with id 1 and 16 bytes of content: two little-endian sizes of 8 bytes, each
    // with only its fifth byte set, which is 4,294,967,296, one more than 32 bits can hold.
    beyond_4_gb.extra = {0x01, 0x00, 0x10, 0x00, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    ZipMember corrupt = good;
    corrupt.packed[0] |= 0x06; // block type 3
    ZipMember encrypted = good;
    encrypted.flags = 1;
    ZipMember bzip2 = good;
    bzip2.method = 12;

    const char* const cut = "ERROR: The archive ends inside the image.";
    const char* const damaged = "ERROR: The image in the archive is damaged (its packed data cannot be unpacked).";
    const char* const sizes = "ERROR: The image in the archive has sizes this reader cannot take.";
    struct Case {
        const char* shows;
        Bytes archive;
        // For the two members with a wrong unpacked size this is the size in the header, so the
        // read asks for the whole entry and the mismatch must come up in the read itself.
        std::uint32_t read_size;
        bool has_name;
        const char* says;
    };
    const Case cases[] = {
        {"the packed data ends early", Bytes(whole.begin(), whole.begin() + data_at + 10000), 70000, true, cut},
        {"the header ends inside the name", Bytes(whole.begin(), whole.begin() + 33), 70000, false, cut},
        {"the data is larger than the header says", zip_archive({smaller}), 60000, true, damaged},
        {"the data is smaller than the header says", zip_archive({larger}), 80000, true, damaged},
        {"zip64 sizes without their record", zip_archive({zip64}), 70000, true, sizes},
        {"zip64 sizes beyond 4 GB", zip_archive({beyond_4_gb}), 70000, true, sizes},
        {"a block of type 3", zip_archive({corrupt}), 70000, true, damaged},
        {"an encrypted member", zip_archive({encrypted}), 70000, true, "ERROR: The image in the archive is encrypted."},
        {"a method other than store and deflate", zip_archive({bzip2}), 70000, true,
         "ERROR: The image in the archive is packed by a method other than store and deflate."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        ScratchFile file("damaged.zip", c.archive);
        ZipFile* z = zip_open(file.path(), "rb");
        ASSERT_NE(z, nullptr);
        // Only the archive cut at 33 bytes has no name: 3 of the name's 7 bytes are left after the
        // header.
        EXPECT_EQ(zip_entry_name(z) != nullptr, c.has_name);
        EXPECT_TRUE(read_all(z, c.read_size).empty());
        EXPECT_EQ(zip_tell(z), -1);
        // Asked for while z is still open, and before the attempt to move on.
        EXPECT_STREQ(zip_fault_text(z), c.says);
        EXPECT_EQ(zip_next_entry(z), -1);
        EXPECT_EQ(zip_close(z), 1);
    }
}

TEST(ZipReader, APackedSizeThatWouldWrapBackToTheSameHeaderEndsTheWalk)
{
    // Header at 0, name of 2 bytes, data at 32: in 32 bits, 32 + $FFFFFFE0
    // would be 0 again. Without a central directory the walk goes by the
    // local headers.
    ZipMember m = stored_member("AB", text_data(5, 12));
    m.packed_size = 0xFFFFFFE0;
    ScratchFile file("wrap.zip", zip_archive({m}, ZipDirectory::none));
    ZipFile* z = zip_open(file.path(), "rb");
    ASSERT_NE(z, nullptr);
    // The data can still be read in full; the wrong packed size must only stop the walk.
    EXPECT_EQ(read_all(z, 5).size(), 5u);
    EXPECT_EQ(zip_next_entry(z), -1);
    EXPECT_FALSE(zip_is_entry(z));
    zip_close(z);
}

TEST(ZipReader, TheCentralDirectoryGivesTheSizesThatLocalHeadersLeaveOpen)
{
    const Bytes a = text_data(40000, 13), b = noise_data(3000, 14), c = text_data(9000, 15);
    ZipMember streamed = deflated("STREAMED.ST", a);
    streamed.descriptor = true;
    ZipMember streamed_stored = stored_member("games/STORED.MSA", b);
    streamed_stored.descriptor = true;
    ZipMember big = deflated("ZIP64.ST", c);
    big.zip64 = true;
    // The last member is an ordinary one, which shows that the walk also finds its way past the
    // three unusual ones.
    const std::vector<ZipMember> members = {streamed, streamed_stored, big, stored_member("LAST.DIM", b)};
    struct Case {
        const char* shows;
        ZipDirectory directory;
    };
    const Case cases[] = {
        {"a central directory", ZipDirectory::listed},
        {"a central directory found through the zip64 end record", ZipDirectory::zip64},
    };
    // Runs parallel to members, index by index: a member added there needs its data here.
    const Bytes* const data[] = {&a, &b, &c, &b};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.shows);
        ScratchFile file("directory.zip", zip_archive(members, k.directory));
        ZipFile* z = zip_open(file.path(), "rb");
        ASSERT_NE(z, nullptr);
        for (std::size_t i = 0; i < members.size(); ++i) {
            SCOPED_TRACE(members[i].name);
            ASSERT_STREQ(zip_entry_name(z), members[i].name.c_str());
            EXPECT_TRUE(zip_is_entry(z));
            EXPECT_TRUE(read_all(z, data[i]->size()) == *data[i]);
            EXPECT_EQ(zip_seek(z, 0, 2), 0);
            EXPECT_EQ(zip_tell(z), static_cast<std::int64_t>(data[i]->size()));
            EXPECT_EQ(zip_next_entry(z), i + 1 < members.size() ? 0 : -1);
        }
        EXPECT_FALSE(zip_is_entry(z));
        // Differs from a close on the last member: here the walk has gone beyond it and no member
        // is current.
        EXPECT_EQ(zip_close(z), 1) << "past the last member";
    }

    // Walked by its local headers, as an archive without a directory is, a
    // member whose sizes follow its data reads as empty and ends the walk.
    ScratchFile file("no_directory.zip", zip_archive(members, ZipDirectory::none));
    ZipFile* z = zip_open(file.path(), "rb");
    ASSERT_NE(z, nullptr);
    EXPECT_STREQ(zip_entry_name(z), "STREAMED.ST");
    EXPECT_TRUE(read_all(z, 1).empty());
    EXPECT_EQ(zip_next_entry(z), -1);
    zip_close(z);
}

// ---- archives made by Info-ZIP's zip -------------------------------------

std::string text_txt()
{
    // Must match, byte for byte, the text.txt packed at build time, as the test compares whole
    // strings.
    std::string s;
    for (int i = 1; i <= 3000; ++i)
        s += "Korvo line " + std::to_string(i) + " of some text\n";
    return s;
}

std::string numbers_txt()
{
    // The counterpart for numbers.txt. The largest square, 2000 * 2000 = 4,000,000, fits an int.
    std::string s;
    for (int i = 1; i <= 2000; ++i)
        s += std::to_string(i) + " squared is " + std::to_string(i * i) + "\n";
    return s;
}

// An empty string is not the same as none: a folder is a member that reads as 0 bytes.
struct MadeEntry {
    const char* name;
    std::optional<std::string> data; // none: the member cannot be read
};

// The entries stand in the order of the walk; at_close is the result of a close while the last of
// them is still current.
struct MadeArchive {
    const char* file;
    std::vector<MadeEntry> entries;
    int at_close;
};

TEST(ZipReader, ArchivesMadeByInfoZipListAndReadAsExpected)
{
    // plain.zip stands for the whole set. Where it is present, any other archive that is missing
    // fails the test instead of skipping it.
    if (!zip_open_check("plain.zip"))
        GTEST_SKIP() << "no archives made by zip in this folder";
    const std::string text = text_txt(), numbers = numbers_txt();
    const MadeArchive archives[] = {
        {"plain.zip", {{"text.txt", text}, {"numbers.txt", numbers}}, 0},
        {"stored.zip", {{"text.txt", text}}, 0},
        {"folders.zip", {{"dir/", ""}, {"dir/sub/", ""}, {"dir/sub/inner.txt", numbers}}, 0},
        {"stdin_plain.zip", {{"-", text}}, 0},
        // Sizes after the data: the directory gives them.
        {"descriptor.zip", {{"text.txt", text}}, 0},
        {"python_pipe.zip", {{"text.txt", text}, {"numbers.txt", numbers}}, 0},
        {"encrypted.zip", {{"text.txt", std::nullopt}}, 1},
        // Sizes in zip64 extra fields.
        {"stdin.zip", {{"-", text}}, 0},
        {"zip64.zip", {{"text.txt", text}, {"numbers.txt", numbers}}, 0},
    };
    for (const MadeArchive& a : archives) {
        SCOPED_TRACE(a.file);
        ZipFile* z = zip_open(a.file, "rb");
        ASSERT_NE(z, nullptr);
        for (std::size_t i = 0; i < a.entries.size(); ++i) {
            const MadeEntry& e = a.entries[i];
            SCOPED_TRACE(e.name);
            ASSERT_STREQ(zip_entry_name(z), e.name);
            if (e.data) {
                const Bytes got = read_all(z, e.data->size());
                EXPECT_EQ(std::string(got.begin(), got.end()), *e.data);
                EXPECT_EQ(zip_seek(z, 0, 2), 0);
                EXPECT_EQ(zip_tell(z), static_cast<std::int64_t>(e.data->size()));
            } else {
                std::uint8_t byte;
                EXPECT_EQ(zip_read(&byte, 1, 1, z), 0u);
            }
            // No move is made from the last entry, so that the close below reports on that member
            // and not on the end of the walk.
            if (i + 1 < a.entries.size()) {
                EXPECT_EQ(zip_next_entry(z), 0);
            }
        }
        EXPECT_EQ(zip_close(z), a.at_close); // what was found in the last member
        // Walking on from the last member ends the walk.
        z = zip_open(a.file, "rb");
        ASSERT_NE(z, nullptr);
        // Starts at 1 because opening already stands on the first entry: an archive of three takes
        // two moves, an archive of one takes none. No data is read, so the walk must not depend on
        // it.
        for (std::size_t i = 1; i < a.entries.size(); ++i)
            EXPECT_EQ(zip_next_entry(z), 0);
        EXPECT_EQ(zip_next_entry(z), -1);
        zip_close(z);
    }
}

} // namespace
