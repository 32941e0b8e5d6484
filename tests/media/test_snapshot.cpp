// Snapshots of a running machine: the field encodings, the container's
// walk, the slots, the machine's own chunks with their older versions, and
// files that must not load, which leave the machine as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "debugger/run_control.h"
#include "m68k/census.h"
#include "machine/mfp.h"
#include "machine/sched.h"
#include "machine/video.h"
#include "media/shot.h"
#include "media/snapshot.h"
#include "media/snapshot_fields.h"
#include "tests/machine/rom_run.h"
#include "tests/media/snapshot_files.h"

namespace {

namespace fs = std::filesystem;

// Writes one of each encoding in a row and reads them back in the same order, so a reader that
// takes a wrong number of bytes spoils the fields after it.
TEST(SnapshotFields, EachEncodingComesBackAsItWasWritten)
{
    Bytes out;
    // The same struct serves both directions: `out` set makes it a target for writing, while
    // `data` and `end` make it a source whose `pos` moves on with each read.
    SnapshotFile w;
    w.out = &out;
    snapshot_write_int(w, -2);
    snapshot_write_int(w, 0x12345678);
    snapshot_write_string(w, "Korvo v1.40b");
    snapshot_write_string(w, "a text longer than its reader's buffer");
    const std::uint8_t raw[3] = {1, 2, 3};
    snapshot_write_bytes(w, raw, 3);
    std::vector<std::uint16_t> picture(5000, 0x7C1F);
    snapshot_write_block(w, picture.data(), picture.size() * 2);

    EXPECT_EQ(out[0], 0xFE) << "ints are little-endian";
    // The two ints fill bytes 0 to 7, so the string's length is at 8: twelve characters and the
    // zero make 13.
    EXPECT_EQ(le32(out, 8), 13u) << "a string's length counts its terminator";

    SnapshotFile r;
    r.data = out.data();
    r.end = out.size();
    EXPECT_EQ(snapshot_read_int(r), -2);
    EXPECT_EQ(snapshot_read_int(r), 0x12345678);
    char text[32];
    snapshot_read_string(r, text, sizeof text);
    EXPECT_STREQ(text, "Korvo v1.40b");
    // Room for seven characters and the zero. The unread rest of the string has to be skipped too,
    // or the three raw bytes that follow would be read from the middle of the text.
    char small[8];
    snapshot_read_string(r, small, sizeof small);
    EXPECT_STREQ(small, "a text ") << "cut to the buffer and terminated";
    std::uint8_t back[3] = {};
    snapshot_read_bytes(r, back, 3);
    EXPECT_EQ(std::memcmp(back, raw, 3), 0);
    std::vector<std::uint16_t> unpacked(5000, 0);
    EXPECT_TRUE(snapshot_read_block(r, unpacked.data(), unpacked.size() * 2));
    EXPECT_EQ(unpacked, picture);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.pos, r.end);

    EXPECT_EQ(snapshot_read_int(r), 0) << "past the end: zero, and the read is marked";
    EXPECT_TRUE(r.failed);
}

// The destination is one byte short of the block's 1000. The refusal still moves the position past
// the block, so a following field would be found at its place.
TEST(SnapshotFields, ABlockThatDoesNotFitItsDestinationIsRefused)
{
    Bytes out;
    SnapshotFile w;
    w.out = &out;
    std::vector<std::uint8_t> data(1000, 0x55);
    snapshot_write_block(w, data.data(), data.size());
    SnapshotFile r;
    r.data = out.data();
    r.end = out.size();
    std::vector<std::uint8_t> small(999, 0);
    EXPECT_FALSE(snapshot_read_block(r, small.data(), small.size()));
    EXPECT_EQ(r.pos, r.end) << "the block is still passed over";
}

// A chip's state as the field lists see it: integers of each width, a
// flag, raw registers, a nested struct, an array of them, a skipped cache.
struct Channel {
    std::int32_t next = 0;
    // One byte in memory but a full int in the file, as channel_fields() lists it; values up to
    // 255 have to come back whole.
    std::uint8_t count = 0;
};

// Io is the writer, the reader or the counter. Since one list serves them, the order of writing
// and of reading cannot drift apart.
template <class Io> void channel_fields(Io& io, Channel& c)
{
    io.i32(c.next);
    io.i32(c.count);
}

enum class Phase : std::uint8_t { idle, busy };

// Kept a plain aggregate, because the test fills it with a braced list in member order; a new
// member in the middle would shift those values.
struct Chip {
    std::uint8_t regs[6] = {};
    bool on = false;
    Phase phase = Phase::idle;
    std::int32_t time = 0;
    Channel one;
    Channel many[3];
    int cache = 0;
};

template <class Io> void chip_fields(Io& io, Chip& c)
{
    // The version comes first in the payload, so a reader knows it before it meets a field that
    // depends on it.
    io.version(2);
    io.bytes(c.regs);
    io.i32(c.on);
    io.i32(c.phase);
    io.i32(c.time);
    io.fields(c.one, channel_fields<Io>);
    io.each(c.many, channel_fields<Io>);
    // Puts nothing in the file, yet names the member, so the listed count still equals the
    // struct's seven members.
    io.skip(c.cache);
}

TEST(SnapshotFields, OneListWritesReadsAndCountsAChipsState)
{
    static_assert(snapshot_member_count<Channel>() == 2);
    static_assert(snapshot_member_count<Chip>() == 7, "an array or a nested struct is one member");
    // Guards against a forgotten field: a member added to the struct but not to its list makes the
    // two counts differ.
    EXPECT_EQ(snapshot_listed_count<Chip>(chip_fields<FieldCounter>), snapshot_member_count<Chip>());
    EXPECT_EQ(snapshot_listed_count<Channel>(channel_fields<FieldCounter>), snapshot_member_count<Channel>());

    Chip saved{{1, 2, 3, 4, 5, 6}, true, Phase::busy, -7, {100, 9}, {{1, 2}, {3, 4}, {5, 255}}, 42};
    Bytes out;
    SnapshotFile w;
    w.out = &out;
    SnapshotWriter writer{w};
    chip_fields(writer, saved);
    // The sum is 54: 4 for the version, 6 registers, 12 for the flag, phase and time, 8 for one
    // channel and 24 for three. The cache adds nothing.
    EXPECT_EQ(out.size(), 4u + 6 + 4 * 3 + 8 + 8 * 3) << "the version, the raw registers and an int per number";
    EXPECT_EQ(out[0], 2);

    SnapshotFile r;
    r.data = out.data();
    r.end = out.size();
    SnapshotReader reader{r};
    Chip loaded;
    chip_fields(reader, loaded);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.pos, r.end);
    EXPECT_EQ(reader.read_version, 2);
    EXPECT_EQ(std::memcmp(loaded.regs, saved.regs, sizeof saved.regs), 0);
    EXPECT_TRUE(loaded.on);
    EXPECT_EQ(loaded.phase, Phase::busy);
    EXPECT_EQ(loaded.time, -7);
    EXPECT_EQ(loaded.one.next, 100);
    EXPECT_EQ(loaded.many[2].count, 255);
    EXPECT_EQ(loaded.cache, 0) << "a skipped member is not in the file";

    // The reader works on r itself, so rewinding r is enough to read again. At 53 bytes the last
    // int, the third channel's count, has three of its four bytes.
    r.pos = 0;
    r.end = out.size() - 1;
    Chip cut;
    chip_fields(reader, cut);
    EXPECT_TRUE(r.failed) << "a payload one byte short fails the read";
}

// A running machine (the census test ROM) with its snapshots in a folder of
// the test's own.
class Snapshot : public ::testing::Test, protected SnapshotFolder {
protected:
    // Gives the program a few frames first, so the tests start from a machine in motion and not
    // from its reset state.
    void SetUp() override { run_.frames(5); }

    // The folder is a base class and this a member, so the folder is made before the machine and
    // removed after it.
    RomRun run_{std::span(k_m68k_census, k_m68k_census_size)};
};

TEST_F(Snapshot, SavingLoadingAndSavingAgainGivesTheSameFile)
{
    // Three rounds, seven frames apart, so that the round trip is tried from different moments of
    // the program.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        run_.frames(7);
        expect_reload_unchanged();
    }
}

TEST_F(Snapshot, TheChunksComeInTheirOrderEachWithItsPayloadsLength)
{
    const Bytes file = state();
    std::vector<std::string> tags;
    std::size_t total = 0;
    for (const Chunk& c : chunks_of(file)) {
        tags.push_back(c.tag);
        // Eight bytes of header, the tag and the length, precede each payload. The sum has to
        // equal the file's size, so no byte lies outside a chunk.
        total += 8 + c.length;
        const bool second = c.tag == "68K!" || c.tag == "MAIN" || c.tag == "SHFT" || c.tag == "FDC!" ||
                            c.tag == "KEYB" || c.tag == "BLT!";
        // The version is the payload's first int, at 8 past the chunk's start. Raising a chunk's
        // version means changing the list above as well.
        EXPECT_EQ(le32(file, c.at + 8), second ? 2u : 1u) << c.tag << ": its version";
    }
    EXPECT_EQ(total, file.size());
    const std::vector<std::string> order = {"MAIN", "SHOT", "68K!", "MFP!", "IT! ", "FDC!", "SND!", "RAM!", "BLT!", "DAC!"};
    std::vector<std::string> known;
    // Tags missing from the list, such as "SHFT" and "KEYB", are left out before comparing, so
    // their places are not fixed by this test.
    for (const std::string& t : tags)
        if (std::find(order.begin(), order.end(), t) != order.end())
            known.push_back(t);
    EXPECT_EQ(known, order);
    for (const Chunk& c : chunks_of(file)) {
        if (c.tag == "IT! ") {
            EXPECT_EQ(c.length, 9u * 4) << "nine ints";
        } else if (c.tag == "BLT!") {
            EXPECT_EQ(c.length, 4u + 256 + 4) << "the version, the register page and the source buffer";
        } else if (c.tag == "KEYB") {
            EXPECT_EQ(c.length, 4u + 17 * 4 + 7 * 4) << "the version, the modes and the clock";
        } else if (c.tag == "SND!") {
            EXPECT_EQ(c.length, 4u + 4 + 14 + 16 + 4 + 4) << "the versions, the chip and what the 68000 reads";
        } else if (c.tag == "DAC!") {
            EXPECT_EQ(c.length, 292u) << "the version, the register page and eight ints";
        }
    }
}

TEST_F(Snapshot, ALoadedMachineGoesOnAsTheSavedOneDid)
{
    const std::string p = path("resume.snap");
    // The last argument is the direction: false saves, true loads.
    ASSERT_TRUE(snapshot_transfer(p.c_str(), false));
    run_.frames(20);
    const Bytes continued = state();
    ASSERT_TRUE(snapshot_transfer(p.c_str(), true));
    run_.frames(20);
    // Both runs cover the same 20 frames from the same moment. State that steers the machine but
    // is absent from the snapshot would show up here as a difference.
    EXPECT_EQ(state(), continued);
}

TEST_F(Snapshot, AMachineInUserModeComesBackInUserMode)
{
    CpuContext c;
    cpu_get_context(&c);
    c.sr = 0x0000;
    // The 68000 has a stack pointer per mode. Clearing the S bit (0x2000) makes the other one
    // active, so a7 and its counterpart trade places along with the memory map.
    std::swap(c.a[7], c.asp);
    c.current_map = c.user_map;
    cpu_set_context(&c);
    ASSERT_TRUE(snapshot_transfer(path("user.snap").c_str(), false));
    // Puts the live CPU back in supervisor mode, so that the user mode found after the load can
    // only come from the file.
    c.sr = 0x2700;
    c.current_map = c.supervisor_map;
    cpu_set_context(&c);
    ASSERT_TRUE(snapshot_transfer(path("user.snap").c_str(), true));
    EXPECT_EQ(g_cpu_context.sr & 0x2000, 0);
    EXPECT_EQ(g_cpu_context.current_map.read_word, g_cpu_context.user_map.read_word);
}

TEST_F(Snapshot, TheBreakpointsTravelWithTheCpu)
{
    g_breakpoint_count = 2;
    g_breakpoints[0] = 0xFC0010;
    g_breakpoints[1] = 0x001234;
    ASSERT_TRUE(snapshot_transfer(path("bp.snap").c_str(), false));
    // Cleared between save and load, otherwise the count of 2 would prove nothing.
    g_breakpoint_count = 0;
    ASSERT_TRUE(snapshot_transfer(path("bp.snap").c_str(), true));
    EXPECT_EQ(g_breakpoint_count, 2);
    EXPECT_EQ(g_breakpoints[1], 0x001234u);
    g_breakpoint_count = 0;
}

// An older chunk: the file's chunk rewritten as an earlier writer wrote it.
Bytes with_chunk(const Bytes& file, const std::string& tag, const std::function<Bytes(Bytes)>& rewrite)
{
    Bytes out;
    for (const Chunk& c : chunks_of(file)) {
        // The payload starts 8 bytes after the chunk's start. Chunks with another tag are copied
        // unchanged, and a tag that is not found gives the same file back.
        Bytes payload(file.begin() + c.at + 8, file.begin() + c.at + 8 + c.length);
        if (c.tag == tag)
            payload = rewrite(payload);
        out.insert(out.end(), file.begin() + c.at, file.begin() + c.at + 4);
        Bytes length(4);
        // The length is taken after the rewrite: a payload that lost 8 bytes gets a length 8
        // smaller, so the walk still lands on the next chunk.
        put_le32(length, 0, static_cast<std::uint32_t>(payload.size()));
        out.insert(out.end(), length.begin(), length.end());
        out.insert(out.end(), payload.begin(), payload.end());
    }
    return out;
}

TEST_F(Snapshot, OlderChunksLoadWithWhatTheyDoNotHold)
{
    // Exactly one breakpoint, so the end of the CPU chunk is a count and one address: the 8 bytes
    // cut off below.
    g_breakpoint_count = 1;
    g_breakpoints[0] = 0x4000;
    const Bytes file = state();
    // "68K!" of version 1: no breakpoint count and addresses.
    write_file(path("cpu1.snap"), with_chunk(file, "68K!", [](Bytes p) {
                   put_le32(p, 0, 1);
                   p.resize(p.size() - 8);
                   return p;
               }));
    EXPECT_TRUE(snapshot_transfer(path("cpu1.snap").c_str(), true));
    EXPECT_EQ(g_breakpoint_count, 0) << "a version-1 CPU has no breakpoints";

    // "MAIN" of version 1: no ROM fields, the loaded ROM stays.
    const std::string rom = g_rom_path;
    write_file(path("main1.snap"), with_chunk(file, "MAIN", [](Bytes p) {
                   Bytes v1(p.begin(), p.begin() + 4);
                   put_le32(v1, 0, 1);
                   // Steps over the two strings to find where the version-1 fields end. Stored
                   // lengths of 5 and 3, for example, move it from 8 to 17 and then to 24; the
                   // rest of the payload is dropped.
                   std::size_t at = 8; // version, machine flags
                   for (int s = 0; s < 2; ++s)
                       at += 4 + le32(p, at);
                   v1.insert(v1.end(), p.begin() + 4, p.begin() + static_cast<std::ptrdiff_t>(at));
                   return v1;
               }));
    EXPECT_TRUE(snapshot_transfer(path("main1.snap").c_str(), true));
    EXPECT_EQ(std::string(g_rom_path), rom);
    EXPECT_EQ(g_rom_loaded, 1);

    // "SHFT" of version 1: no shift mode, the renderer's stays.
    g_shifter.shift_mode = 1;
    write_file(path("shft1.snap"), with_chunk(file, "SHFT", [](Bytes p) {
                   put_le32(p, 0, 1);
                   p.resize(p.size() - 4);
                   return p;
               }));
    EXPECT_TRUE(snapshot_transfer(path("shft1.snap").c_str(), true));
    EXPECT_EQ(g_shifter.shift_mode, 1);
    g_shifter.shift_mode = 0;
}

TEST_F(Snapshot, ANegativeFrameCounterStillPicksALineJitter)
{
    Bytes file = state();
    for (const Chunk& c : chunks_of(file))
        if (c.tag == "IT! ")
            put_le32(file, c.at + 8 + 4 * 8, 0xFFFFFF9C); // -100
    write_file(path("frames.snap"), file);
    ASSERT_TRUE(snapshot_transfer(path("frames.snap").c_str(), true));
    EXPECT_EQ(g_sched.frame_counter, -100);
    run_.frames(40);
    EXPECT_EQ(g_sched.frame_counter, -60);
    // 432 is the event's time without jitter; the two accepted results are 432 and 436, so a value
    // picked from outside the jitter choices fails.
    const std::int32_t jitter = g_sched.line_event_next - 432;
    EXPECT_TRUE(jitter == 0 || jitter == 4) << jitter;
}

TEST_F(Snapshot, ARamChunkSetsTheRamSizeItWasSavedWith)
{
    RAMSize = 0;
    settings_apply_ram_size(0);
    ASSERT_TRUE(snapshot_transfer(path("small.snap").c_str(), false));
    for (const Chunk& c : chunks_of(read_file(path("small.snap"))))
        if (c.tag == "RAM!")
            EXPECT_EQ(le32(read_file(path("small.snap")), c.at + 16), 524288u) << "the block's raw length";
    // The machine gets another RAM size before the load, so both the size in bytes and the
    // setting's code have to be brought back by the chunk.
    RAMSize = 1;
    settings_apply_ram_size(1);
    ASSERT_TRUE(snapshot_transfer(path("small.snap").c_str(), true));
    EXPECT_EQ(g_ram_size, 512u * 1024);
    EXPECT_EQ(RAMSize, 0);
}

// Files that must not load: each leaves the machine exactly as it was.
TEST_F(Snapshot, AFileThatCannotBeLoadedLeavesTheMachineAsItWas)
{
    const Bytes good = state();
    const auto chunks = chunks_of(good);
    // Returns a copy of the chunk's entry. A tag that is not there fails the test and gives an
    // empty entry, so the cases built from it mean nothing.
    auto chunk = [&](const std::string& tag) {
        for (const Chunk& c : chunks)
            if (c.tag == tag)
                return c;
        ADD_FAILURE() << "no " << tag;
        return Chunk{};
    };
    struct Case {
        std::string behaviour;
        Bytes file;
    };
    std::vector<Case> cases;
    for (const Chunk& c : chunks) {
        // Five bytes into the chunk: the four of the tag and one of the length.
        cases.push_back({"cut inside the header of " + c.tag, Bytes(good.begin(), good.begin() + c.at + 5)});
        cases.push_back({"cut inside the payload of " + c.tag, Bytes(good.begin(), good.begin() + c.at + 8 + c.length / 2)});
        Bytes longer = good;
        // The payload itself is unchanged, so the chunk's reader ends four bytes before the place
        // the length announces.
        put_le32(longer, c.at + 4, c.length + 4);
        cases.push_back({"a length that makes " + c.tag + "'s reader stop short", longer});
        Bytes huge = good;
        // Still positive as a signed 32-bit int, but adding 16 or more overflows one, so a bounds
        // check that adds in that width would be fooled.
        put_le32(huge, c.at + 4, 0x7FFFFFF0);
        cases.push_back({"a length past the end of the file in " + c.tag, huge});
    }
    // Overwrites one int in a copy of the good file. `field` is a byte offset in the payload, so 4
    // * 29 is its thirtieth int, the version being the first.
    auto patched = [&](const std::string& tag, std::size_t field, std::uint32_t value) {
        Bytes b = good;
        put_le32(b, chunk(tag).at + 8 + field, value);
        return b;
    };
    cases.push_back({"an empty file", {}});
    // Well formed, with a length of 3 and three bytes of payload, so the unknown tag is the sole
    // reason to refuse it.
    const Bytes stranger = {'Z', 'Z', 'Z', '!', 3, 0, 0, 0, 7, 7, 7};
    cases.push_back({"a file of a chunk of an unknown kind alone", stranger});
    Bytes with_stranger = good;
    with_stranger.insert(with_stranger.begin(), stranger.begin(), stranger.end());
    cases.push_back({"a whole machine and a chunk of an unknown kind", with_stranger});
    for (const char* missing : {"MAIN", "RAM!", "DAC!"}) {
        const Chunk c = chunk(missing);
        Bytes without = good;
        // Takes out header and payload together; the remaining chunks still follow one another, so
        // the walk succeeds and just the absence is left to notice.
        without.erase(without.begin() + static_cast<std::ptrdiff_t>(c.at),
                      without.begin() + static_cast<std::ptrdiff_t>(c.at + 8 + c.length));
        cases.push_back({std::string("a machine without its ") + missing, without});
    }
    cases.push_back({"a MAIN of a version to come", patched("MAIN", 0, 3)});
    cases.push_back({"an odometer outside the frame", patched("68K!", 4 * 27, 200000)});
    cases.push_back({"a breakpoint count above 256", patched("68K!", 4 * 29, 300)});
    // As a signed int this is -1, which passes a test for "not above 256"; the lower limit has to
    // be checked separately.
    cases.push_back({"a negative breakpoint count", patched("68K!", 4 * 29, 0xFFFFFFFF)});
    cases.push_back({"a VBL time out of reach", patched("IT! ", 4 * 3, 0x40000000)});
    cases.push_back({"a line counter past the frame's lines", patched("IT! ", 4 * 4, 400)});
    cases.push_back({"an event code that does not exist", patched("IT! ", 4 * 1, 12)});
    cases.push_back({"a RAM size code that does not exist", patched("RAM!", 4, 7)});
    cases.push_back({"a packed RAM length larger than the file", patched("RAM!", 12, 0x7FFFFFF0)});
    cases.push_back({"a RAM block larger than the RAM", patched("RAM!", 8, 0x200000)});
    {
        Bytes b = good;
        const Chunk ram = chunk("RAM!");
        // Starts after the payload's four leading ints, so the lengths stay believable and the
        // damage is met during unpacking.
        for (std::size_t i = ram.at + 8 + 16; i < ram.at + 8 + ram.length; ++i)
            b[i] ^= 0x5A;
        cases.push_back({"RAM contents that do not unpack", b});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        write_file(path("bad.snap"), c.file);
        EXPECT_FALSE(snapshot_transfer(path("bad.snap").c_str(), true));
        // The machine has not run since `good` was taken, so the comparison can ask for equality
        // byte by byte.
        EXPECT_EQ(state(), good);
    }
}

TEST_F(Snapshot, AnMfpTimerBroughtBackWithoutItsStepIsRetimedFromItsRegisters)
{
    // Bit 5 of this register enables timer C on the MFP.
    g_mfp.regs[mfp_ierb] |= 0x20;
    const std::int32_t period = g_mfp.timer[mfp_timer_c].period;
    ASSERT_GT(period, 0) << "the census runs timer C";
    Bytes file = state();
    const Chunk mfp = [&] {
        for (const Chunk& c : chunks_of(file))
            if (c.tag == "MFP!")
                return c;
        return Chunk{};
    }();
    // Past the chunk's header, the version, the 256 register bytes and seven ints. In the timer's
    // record the tick is the second int and the period the third.
    const std::size_t timer_c = mfp.at + 8 + 4 + 256 + 4 * 7;
    put_le32(file, timer_c + 4, 0); // tick
    put_le32(file, timer_c + 8, 0); // period
    write_file(path("mfp.snap"), file);
    ASSERT_TRUE(snapshot_transfer(path("mfp.snap").c_str(), true));
    // The file holds zero for both values, so what is found here was worked out from the timer's
    // registers; the period has to equal the one noted before the save.
    EXPECT_EQ(g_mfp.timer[mfp_timer_c].tick, 208);
    EXPECT_EQ(g_mfp.timer[mfp_timer_c].period, period);
}

TEST_F(Snapshot, ASaveThatFailsKeepsTheFileItWouldReplace)
{
    const std::string slot = path("slot.snap");
    ASSERT_TRUE(snapshot_transfer(slot.c_str(), false));
    const Bytes before = read_file(slot);
    // Moves the machine on, so that a failed save that wrote into the slot anyway would leave
    // different bytes.
    run_.frames(3);
    // A folder under the temporary name blocks the file of that name, which makes the save fail
    // before the old file is replaced.
    fs::create_directory(slot + ".new"); // the file written beside it cannot be made
    EXPECT_FALSE(snapshot_transfer(slot.c_str(), false));
    EXPECT_EQ(read_file(slot), before);
    fs::remove(slot + ".new");
    EXPECT_FALSE(snapshot_transfer(path("no/such/folder/x.snap").c_str(), false));
}

TEST_F(Snapshot, TheSlotsHaveTheirFilesAndPreviews)
{
    // Slots count from 0 and file names from 1, so slot 9 is file 10. Slot 10 is out of range and
    // gets an empty name.
    EXPECT_STREQ(snapshot_slot_file_name(0), "MemoryShot\\KorvoMemoryShot_1.Korvo");
    EXPECT_STREQ(snapshot_slot_file_name(9), "MemoryShot\\KorvoMemoryShot_10.Korvo");
    EXPECT_STREQ(snapshot_slot_file_name(10), "");

    // The first call removes a file that may be there, its result ignored; the second then must
    // find none.
    snapshot_erase_slot(9);
    EXPECT_FALSE(snapshot_erase_slot(9)) << "no file to erase";
    // A pattern that differs from pixel to pixel, so a shifted picture is noticed. Pixel 12345
    // gets 86415, cut to 16 bits: 20879.
    for (int i = 0; i < 400 * 300; ++i)
        g_capture_image[i] = static_cast<std::uint16_t>(i * 7);
    ASSERT_TRUE(snapshot_save_slot(9));
    EXPECT_TRUE(fs::exists("MemoryShot/KorvoMemoryShot_10.Korvo"));
    // Blanked so that the pixel checked below has to come from the slot's file.
    std::fill(std::begin(g_slot_preview), std::end(g_slot_preview), std::uint16_t{0});
    EXPECT_TRUE(snapshot_load_preview(9));
    EXPECT_EQ(g_slot_preview[12345], static_cast<std::uint16_t>(12345 * 7));
    EXPECT_TRUE(snapshot_load_slot(9));
    EXPECT_TRUE(snapshot_erase_slot(9));
    EXPECT_FALSE(snapshot_load_slot(9));

    // A slot file without a picture has no preview, and the last one stays.
    Bytes no_shot;
    for (const Chunk& c : chunks_of(state()))
        if (c.tag == "MAIN") {
            // state() leaves its file under this name, so the offsets of its chunks fit the bytes
            // read here. The MAIN chunk alone becomes a slot file without a picture.
            const Bytes s = read_file(path("state.snap"));
            no_shot.assign(s.begin() + c.at, s.begin() + c.at + 8 + c.length);
        }
    write_file("MemoryShot/KorvoMemoryShot_10.Korvo", no_shot);
    EXPECT_FALSE(snapshot_load_preview(9));
    EXPECT_EQ(g_slot_preview[12345], static_cast<std::uint16_t>(12345 * 7));
    // The slot file and the capture image would outlive this test, so both are cleared at its end.
    snapshot_erase_slot(9);
    std::fill(std::begin(g_capture_image), std::end(g_capture_image), std::uint16_t{0});
}

} // namespace
