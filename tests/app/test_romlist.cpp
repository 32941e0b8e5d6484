// The ROM list: image files told apart by their first bytes, one active TOS
// ROM and one active cartridge, the list kept in the settings, and the start
// that loads the active TOS ROM and plugs in the active cartridge.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/romlist.h"
#include "app/settings.h"
#include "app/settings_store.h"
#include "app/shell.h"
#include "host/headless/headless.h"
#include "machine/memory.h"
#include "own_folder.h"

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

// The image files are made in the test's own folder.
class RomList : public OwnFolder {
protected:
    // Writes the bytes into the working folder, replacing a file of that name, and hands the name
    // back so that the call can stand inside romlist_add. The temporary stream closes at the end
    // of its statement, so the data is on disk before the name is returned.
    static std::string file(const std::string& name, const Bytes& bytes)
    {
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
        return name;
    }

    // An image of `size` bytes that starts with `start`, the rest spelling
    // their own offsets.
    static Bytes image(const Bytes& start, std::size_t size)
    {
        // The pattern makes neighbouring bytes differ, so a header or cartridge copied from the
        // wrong offset shows up: offset 4 holds 4 * 13 + 1 = 53 and offset 5 holds 66.
        Bytes bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 13 + 1);
        // The smaller of the two lengths is copied, so a `start` longer than `size` is cut instead
        // of written past the end.
        std::copy_n(start.begin(), std::min(start.size(), size), bytes.begin());
        return bytes;
    }

    // A TOS ROM for $FC0000 whose reset PC is $FC0010.
    static Bytes tos_image(std::size_t size = 0x100)
    {
        // The 68000 reads its reset PC from offset 4, high byte first: 00 FC 00 10 is $FC0010. The
        // next four bytes, 00 FC 00 00, are the ROM's base address.
        return image({0x60, 0x2E, 0x00, 0x00, 0x00, 0xFC, 0x00, 0x10, 0x00, 0xFC, 0x00, 0x00}, size);
    }

};

TEST_F(RomList, ImagesAreToldApartByTheirFirstBytes)
{
    // One image and the verdict expected for it; a negative kind means that romlist_add must
    // return -1 and that nothing else is checked.
    struct Case {
        const char* shows;
        Bytes bytes;
        std::int32_t kind; // -1: refused
    };
    // The short entries mark how many bytes a verdict needs: two bytes of a known branch make a
    // TOS ROM, while a cartridge needs its four, so AB CD EF alone is refused.
    const Case cases[] = {
        {"a TOS ROM starting with BRA.S $2E", tos_image(), rom_tos},
        {"a TOS ROM starting with BRA.S $1E", image({0x60, 0x1E}, 0x40000), rom_tos},
        {"a TOS ROM of three bytes", {0x60, 0x2E, 0x77}, rom_tos},
        {"a diagnostic cartridge", image({0xFA, 0x52, 0x23, 0x5F}, 0x20000), rom_diagnostic_cartridge},
        {"an application cartridge", image({0xAB, 0xCD, 0xEF, 0x42}, 100), rom_application_cartridge},
        {"a cartridge header cut after three bytes", {0xAB, 0xCD, 0xEF}, -1},
        {"a single byte of BRA.S", {0x60}, -1},
        {"an empty file", {}, -1},
        {"another branch", image({0x60, 0x2C}, 64), -1},
        {"a floppy boot sector", image({0xE9, 0x00, 0x4E, 0x4E}, 512), -1},
    };
    // Each case gets a file name of its own, because a path that is already listed would be
    // refused for that reason and not for its bytes.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        const std::string path = file("image" + std::to_string(n++) + ".img", c.bytes);
        const std::int32_t id = romlist_add(path.c_str());
        if (c.kind < 0) {
            EXPECT_EQ(id, -1);
            continue;
        }
        ASSERT_GE(id, 0);
        EXPECT_EQ(romlist_kind(id), c.kind);
        EXPECT_STREQ(romlist_path(id), path.c_str());
        EXPECT_EQ(romlist_is_active(id), 0) << "a new entry is inactive";
        // The expected header starts as 64 zeros and takes at most 64 bytes of the image. The ROM
        // 60 2E 77 therefore expects those three bytes and then 61 zeros.
        Bytes header(64, 0);
        std::copy_n(c.bytes.begin(), std::min<std::size_t>(64, c.bytes.size()), header.begin());
        EXPECT_EQ(Bytes(romlist_header(id), romlist_header(id) + 64), header)
            << "the first 64 bytes as stored, zeros past a short file's end";
    }
    EXPECT_EQ(romlist_add("missing.img"), -1) << "a file that is not there";
    // The folder bears an image's name, so its refusal has to come from its not being a readable
    // file.
    fs::create_directory("folder.img");
    EXPECT_EQ(romlist_add("folder.img"), -1) << "a folder";
}

TEST_F(RomList, TheFreeTosImageIsATosRom)
{
    // The image lies outside the test's folder and may be absent on a given machine; the test is
    // then reported as skipped, not failed.
    if (!fs::exists(KORVO_ETOS_ROM))
        GTEST_SKIP() << "no test ROM at " << KORVO_ETOS_ROM;
    const std::int32_t id = romlist_add(KORVO_ETOS_ROM);
    ASSERT_GE(id, 0);
    EXPECT_EQ(romlist_kind(id), rom_tos);
    std::ifstream rom(KORVO_ETOS_ROM, std::ios::binary);
    // The file's own first 64 bytes are the reference, so the comparison holds for whichever image
    // the macro names.
    Bytes header(64);
    rom.read(reinterpret_cast<char*>(header.data()), 64);
    EXPECT_EQ(Bytes(romlist_header(id), romlist_header(id) + 64), header);
    // The base is stored high byte first, 00 E0 00 00, so offsets 8 and 9 hold 0x00 and 0xE0.
    EXPECT_EQ(header[8], 0x00) << "its base, $E00000, at offset 8";
    EXPECT_EQ(header[9], 0xE0);
}

// An id names an entry for as long as it is listed, while a position counts from the newest. The
// steps build on each other, so adding or moving a romlist_add changes the ids expected below it.
TEST_F(RomList, EntriesKeepTheirIdsAndTheNewestComesFirst)
{
    const std::string a = file("a.img", tos_image());
    const std::string b = file("b.img", tos_image());
    const std::string c = file("c.img", tos_image());
    EXPECT_EQ(romlist_add(a.c_str()), 0);
    EXPECT_EQ(romlist_add(b.c_str()), 1);
    EXPECT_EQ(romlist_add(c.c_str()), 2);
    EXPECT_EQ(romlist_add("A.IMG"), -1) << "the same path in other letters is listed already";
    // The refused A.IMG used up no id, so this entry gets 3 and not 4. Paths are compared as text
    // without regard to case, not resolved to the file behind them.
    EXPECT_EQ(romlist_add("./a.img"), 3) << "the same file through another path is a new entry";
    romlist_remove(1);
    // No entry has id 42; the count of 3 below shows that removing it took nothing away.
    romlist_remove(42);
    EXPECT_EQ(romlist_count(), 3);
    // With ids 0 to 3 given and 1 removed, positions 0, 1 and 2 hold ids 3, 2 and 0. The positions
    // just outside, 3 and -1, give -1.
    EXPECT_EQ(romlist_id_at(0), 3) << "the newest";
    EXPECT_EQ(romlist_id_at(1), 2);
    EXPECT_EQ(romlist_id_at(2), 0);
    EXPECT_EQ(romlist_id_at(3), -1);
    EXPECT_EQ(romlist_id_at(-1), -1);
    EXPECT_EQ(romlist_path(1), nullptr);
    EXPECT_EQ(romlist_kind(1), -1);
    EXPECT_EQ(romlist_header(1), nullptr);
    // The path may come back once its entry is removed, but it gets a fresh id, so the old id 1
    // cannot come to mean another entry.
    EXPECT_EQ(romlist_add(b.c_str()), 4) << "ids are never given twice";
    romlist_clear();
    EXPECT_EQ(romlist_count(), 0);
    EXPECT_EQ(romlist_add(b.c_str()), 0) << "a cleared list counts from 0 again";
}

TEST_F(RomList, OneTosRomAndOneCartridgeAreActive)
{
    // The ids are taken from romlist_add before the table is built, since the steps below name
    // entries by them.
    const std::int32_t tos1 = romlist_add(file("tos1.img", tos_image()).c_str());
    const std::int32_t tos2 = romlist_add(file("tos2.img", tos_image()).c_str());
    const std::int32_t diag = romlist_add(file("diag.img", image({0xFA, 0x52, 0x23, 0x5F}, 64)).c_str());
    const std::int32_t app = romlist_add(file("app.img", image({0xAB, 0xCD, 0xEF, 0x42}, 64)).c_str());
    // One toggle and the active pair expected after it, with -1 for none. find_active takes 0 for
    // the TOS ROM and 1 for the cartridge.
    struct Step {
        const char* shows;
        std::int32_t toggled;
        std::int32_t tos, cartridge; // find_active afterwards
    };
    // Each step starts from the state the one before left, so their order matters. The two kinds
    // differ in one point: toggling the active TOS ROM keeps it, toggling the active cartridge
    // switches it off. The first step toggles id -1, which no entry has, to look at the untouched
    // list.
    const Step steps[] = {
        {"nothing is active at first", -1, -1, -1},
        {"a TOS ROM becomes active", tos1, tos1, -1},
        {"toggling the active TOS ROM leaves it active", tos1, tos1, -1},
        {"another TOS ROM replaces it", tos2, tos2, -1},
        {"a cartridge becomes active beside the TOS ROM", diag, tos2, diag},
        {"the other cartridge replaces it", app, tos2, app},
        {"toggling the active cartridge switches it off", app, tos2, -1},
        {"an id no entry has changes nothing", 99, tos2, -1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.shows);
        romlist_toggle(s.toggled);
        EXPECT_EQ(romlist_find_active(0), s.tos);
        EXPECT_EQ(romlist_find_active(1), s.cartridge);
        // Every entry is checked in both directions, so an old ROM left active beside its
        // replacement fails even when find_active returns the right id. A -1 in the step matches
        // no entry, as ids start at 0.
        for (const std::int32_t id : {tos1, tos2, diag, app})
            EXPECT_EQ(romlist_is_active(id), id == s.tos || id == s.cartridge) << "entry " << id;
    }
    // tos2 is still the active TOS ROM after the last step, and tos1 stays listed, so the -1 also
    // shows that no other ROM steps in for it.
    romlist_remove(tos2);
    EXPECT_EQ(romlist_find_active(0), -1) << "removing the active TOS ROM leaves none";
}

TEST_F(RomList, TheListComesBackFromTheSettingsInItsOrder)
{
    // first.img gets id 0 and ends up last in the list, since each later entry goes in front of
    // it.
    const std::int32_t first = romlist_add(file("first.img", tos_image()).c_str());
    romlist_add(file("second.img", image({0xAB, 0xCD, 0xEF, 0x42}, 64)).c_str());
    romlist_add(file("third.img", tos_image()).c_str());
    romlist_toggle(first);
    // Position 1 is second.img, the cartridge, so one entry of each kind is active when the
    // settings are saved.
    romlist_toggle(romlist_id_at(1));
    settings_save();
    const std::string saved = read_file("Korvo.ini");
    // The number in ROMn is the position from the newest, and the entries are written from the
    // oldest down to ROM0. Adding them in that order while loading puts each in front of the one
    // before, which restores the list.
    EXPECT_NE(saved.find("[ROMS]\r\nCount=3\r\nROM2=first.img\r\nActive2=1\r\nROM1=second.img\r\nActive1=1\r\n"
                         "ROM0=third.img\r\nActive0=0\r\n"),
              std::string::npos)
        << saved;

    // The file has to be tried first, because the second round deletes it to make the load fall
    // back on the registry.
    for (const bool from_file : {true, false}) {
        SCOPED_TRACE(from_file ? "from the file" : "from the registry");
        if (!from_file)
            fs::remove("Korvo.ini");
        // The list is emptied before each load, so the three entries and their ids can only come
        // from the settings.
        romlist_clear();
        settings_load();
        ASSERT_EQ(romlist_count(), 3);
        EXPECT_STREQ(romlist_path(romlist_id_at(0)), "third.img");
        EXPECT_STREQ(romlist_path(romlist_id_at(1)), "second.img");
        EXPECT_STREQ(romlist_path(romlist_id_at(2)), "first.img");
        EXPECT_STREQ(romlist_path(romlist_find_active(0)), "first.img");
        EXPECT_STREQ(romlist_path(romlist_find_active(1)), "second.img");
        // The oldest entry, ROM2, is added first and so gets id 0, although it stands last.
        EXPECT_EQ(romlist_id_at(2), 0) << "ids given anew in load order";
    }
}

TEST_F(RomList, BadRomSettingsAreRefusedOrGiveTheDefaults)
{
    file("tos.img", tos_image());
    file("cart.img", image({0xAB, 0xCD, 0xEF, 0x42}, 64));
    // A path of 255 characters fits an entry, one of 256 does not; both name
    // files that exist, and the longer one cut to 255 characters names the
    // other.
    std::string dots;
    // 124 times two characters are 248; "tos.img" adds 7 for 255 and "tos.img2" adds 8 for 256.
    for (int i = 0; i < 124; ++i)
        dots += "./";
    const std::string fits = dots + "tos.img";
    const std::string too_long = dots + "tos.img2";
    // With this file present, the longer path is refused for its length and not because nothing is
    // there.
    file("tos.img2", tos_image());
    ASSERT_EQ(fits.size(), 255u);
    ASSERT_EQ(too_long.size(), 256u);

    // An empty active_tos or active_cartridge means that no entry of that kind may be active.
    struct Case {
        const char* shows;
        std::string roms; // the "ROMS" section's lines
        std::vector<std::string> listed; // from the head
        std::string active_tos, active_cartridge;
    };
    // Loading runs from the highest number down. In the case listed twice, ROM2 adds cart.img,
    // ROM1 adds tos.img and makes it active, and ROM0 is then refused as a duplicate, leaving
    // tos.img active at the head. In the missing-file case the flag of ROM1 must not pass to
    // cart.img.
    const Case cases[] = {
        {"a huge count reads the entries there are", "Count=2147483647\r\nROM0=tos.img\r\nActive0=1\r\n", {"tos.img"},
         "tos.img", ""},
        {"a negative count lists nothing", "Count=-3\r\nROM0=tos.img\r\n", {}, "", ""},
        {"a count that is no number lists nothing", "Count=two\r\nROM0=tos.img\r\nROM1=cart.img\r\n", {}, "", ""},
        {"a path listed twice is listed once",
         "Count=3\r\nROM0=tos.img\r\nROM1=tos.img\r\nActive1=1\r\nROM2=cart.img\r\n", {"tos.img", "cart.img"},
         "tos.img", ""},
        {"a missing file is skipped and its active flag with it",
         "Count=2\r\nROM0=cart.img\r\nROM1=gone.img\r\nActive1=1\r\n", {"cart.img"}, "", ""},
        {"an active flag that is no number leaves the entry inactive", "Count=1\r\nROM0=cart.img\r\nActive0=yes\r\n",
         {"cart.img"}, "", ""},
        {"a path of 255 characters is listed", "Count=1\r\nROM0=" + fits + "\r\nActive0=1\r\n", {fits}, fits, ""},
        {"a longer path is refused, not cut to another file's name", "Count=1\r\nROM0=" + too_long + "\r\nActive0=1\r\n",
         {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // The file is rewritten whole for each case, so no line of the previous case remains; the
        // stream closes before settings_load reads it.
        std::ofstream("Korvo.ini", std::ios::binary) << "[ROMS]\r\n" << c.roms;
        romlist_clear();
        settings_load();
        // The count has to match before the loop turns positions into paths, since a position past
        // the end has no path.
        ASSERT_EQ(romlist_count(), static_cast<std::int32_t>(c.listed.size()));
        for (std::size_t i = 0; i < c.listed.size(); ++i)
            EXPECT_EQ(romlist_path(romlist_id_at(static_cast<std::int32_t>(i))), c.listed[i]);
        const std::int32_t tos = romlist_find_active(0);
        const std::int32_t cartridge = romlist_find_active(1);
        // No active entry is turned into an empty string, so both outcomes compare with the same
        // field.
        EXPECT_EQ(tos < 0 ? "" : romlist_path(tos), c.active_tos);
        EXPECT_EQ(cartridge < 0 ? "" : romlist_path(cartridge), c.active_cartridge);
    }
    EXPECT_EQ(romlist_add(too_long.c_str()), -1) << "the same limit when a path is added";
}

TEST_F(RomList, TheRegistryGivesDefaultsForValuesOfTheWrongType)
{
    // The file exists and is a valid ROM, so an empty list is due to the values' types or length
    // and not to the image.
    file("tos.img", tos_image());
    // A reference into the registry of the headless host: assigning to it changes what
    // settings_load finds. No Korvo.ini is written in this test.
    HeadlessRegistryKey& roms = g_headless_registry["SOFTWARE\\Korvo\\ROMS"];
    struct Case {
        const char* shows;
        HeadlessRegistryKey values;
        std::int32_t count;
    };
    // Each value is a flag for a number, the number, and the text. The last case lists its ROM,
    // which shows that the key is read at all, and has only its active flag in the wrong type.
    const Case cases[] = {
        {"a count kept as text", {{"Count", {false, 0, "1"}}, {"ROM0", {false, 0, "tos.img"}}}, 0},
        {"a path kept as a number", {{"Count", {true, 1, {}}}, {"ROM0", {true, 7, {}}}}, 0},
        {"a path longer than the buffer",
         {{"Count", {true, 1, {}}}, {"ROM0", {false, 0, std::string(600, 'x')}}}, 0},
        {"the right types but an active flag kept as text",
         {{"Count", {true, 1, {}}}, {"ROM0", {false, 0, "tos.img"}}, {"Active0", {false, 0, "1"}}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // The whole key is replaced, so no value of the case before is left in it.
        roms = c.values;
        romlist_clear();
        settings_load();
        EXPECT_EQ(romlist_count(), c.count);
        EXPECT_EQ(romlist_find_active(0), -1);
    }
}

// The start of the machine with a Korvo.ini naming a TOS ROM and a
// cartridge, and the exit that writes the list back.
TEST_F(RomList, AStartLoadsTheActiveTosRomAndPlugsInTheActiveCartridge)
{
    file("tos.img", tos_image(0x1000));
    // 200 KB are 204,800 bytes, more than the 131,072 of the cartridge area, so the load has to
    // stop at the area's end.
    Bytes big = image({0xAB, 0xCD, 0xEF, 0x42}, 200 * 1024);
    // These are the last two bytes that fit, offsets 0x1FFFE and 0x1FFFF; finding 0x1234 at
    // $FBFFFE shows that the area is filled right to its end.
    big[0x1FFFE] = 0x12;
    big[0x1FFFF] = 0x34;
    struct Case {
        const char* shows;
        Bytes cartridge; // empty: none listed
        bool cut_to_three_bytes; // after the list took it, before the start loads it
        std::uint16_t first_words[3];
        std::uint16_t last_word; // at $FBFFFE
    };
    // The third word of the big cartridge is the image's pattern at offsets 4 and 5: 53 and 66
    // give 0x3542. With three bytes, EF fills the high half of the second word and the low half
    // keeps its FF, giving 0xEFFF.
    const Case cases[] = {
        {"no cartridge: the area reads all ones", {}, false, {0xFFFF, 0xFFFF, 0xFFFF}, 0xFFFF},
        {"a cartridge of 200 KB fills the 128 KB area", big, false, {0xABCD, 0xEF42, (4 * 13 + 1) << 8 | (5 * 13 + 1)},
         0x1234},
        {"a cartridge of 3 bytes sets the first word and the high byte of the second",
         image({0xAB, 0xCD, 0xEF, 0x42}, 64), true, {0xABCD, 0xEFFF, 0xFFFF}, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // The full-screen question is switched off here; the empty message list after the start
        // and the saved file both check that this setting is kept.
        std::string ini = "[Graphics]\r\nbAskFullscreen=0\r\n[ROMS]\r\nCount=" +
                          std::string(c.cartridge.empty() ? "1" : "2") + "\r\nROM0=tos.img\r\nActive0=1\r\n";
        if (!c.cartridge.empty())
            ini += "ROM1=" + file("cart.img", c.cartridge) + "\r\nActive1=1\r\n";
        std::ofstream("Korvo.ini", std::ios::binary) << ini;
        // Entries of the previous round would otherwise be in the list when the start reads the
        // new file.
        romlist_clear();

        ShellSession session;
        session.keep_default_snapshot = false;
        // A three-byte cartridge is refused when it is listed, so the list first takes a whole
        // 64-byte file, and this hook cuts it before its contents are loaded.
        if (c.cut_to_three_bytes)
            session.override_settings = [] { file("cart.img", {0xAB, 0xCD, 0xEF}); };
        int exit_code = 0;
        ASSERT_TRUE(shell_startup("", session, &exit_code));
        EXPECT_TRUE(g_headless_messages.empty()) << "no full-screen question";
        EXPECT_EQ(g_rom_loaded, 1);
        EXPECT_STREQ(g_rom_path, "tos.img");
        EXPECT_EQ(g_cpu_context.pc, 0xFC0010u) << "the machine starts in the active TOS ROM";
        // The area is read as the host's 16-bit words: file bytes AB CD must come out as 0xABCD,
        // the first byte of each pair being the high one.
        const auto* cart = reinterpret_cast<const std::uint16_t*>(g_cartridge_base);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(cart[i], c.first_words[i]) << "word " << i;
        // Word 0xFFFF lies at byte offset 0x1FFFE, the last word of the 128 KB.
        EXPECT_EQ(cart[0xFFFF], c.last_word);
        // The shutdown writes the settings, so it has to come before Korvo.ini is read back.
        shell_shutdown();

        const std::string saved = read_file("Korvo.ini");
        EXPECT_NE(saved.find("ROM0=tos.img\r\nActive0=1\r\n"), std::string::npos) << saved;
        EXPECT_NE(saved.find("bAskFullscreen=0\r\n"), std::string::npos) << saved;
    }
}

} // namespace
