// The settings in Korvo.ini and in the registry: every key read and written
// under its section, the file read as the Windows profile functions read it,
// and which store a start and an exit use.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/romlist.h"
#include "app/settings.h"
#include "app/settings_store.h"
#include "host/headless/headless.h"
#include "host/host.h"
#include "own_folder.h"
#include "settings_cases.h"

namespace {

namespace fs = std::filesystem;
using namespace settings_cases;

// The same settings are taken through two stores, an ini file and the headless registry, both
// reached through the SettingsStore interface. Some tests open a store directly and check its
// sections and values; the others change the global settings, call settings_save or settings_load,
// and look at the globals or at the file's text. Tables shared through settings_cases.h supply the
// keys and the sample files. Globals are set to other values before most loads, so that a load
// which did nothing would be noticed.
class Settings : public OwnFolder {
protected:
    static void write_file(const fs::path& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }

    // The store is handed over already open and belongs to the caller.
    static std::unique_ptr<SettingsStore> ini(const char* path)
    {
        auto store = std::make_unique<IniSettingsStore>();
        store->open(path);
        return store;
    }

    static std::unique_ptr<SettingsStore> registry()
    {
        std::unique_ptr<SettingsStore> store = host_registry_settings_store();
        store->open("SOFTWARE\\Korvo");
        return store;
    }

    static void expect_defaults()
    {
        // An entry of the table points either at a text or at a number. Numbers are compared
        // through loaded(), as a load need not give back the plain value: nCurrentSlot always
        // comes back as -1.
        for (const Key& k : keys) {
            if (k.text)
                EXPECT_STREQ(k.text, "") << k.key;
            else
                EXPECT_EQ(*k.number, loaded(k, k.default_number)) << k.key;
        }
        EXPECT_EQ(romlist_count(), 0);
    }
};

TEST_F(Settings, EverySettingRoundTripsThroughTheSettingsFile)
{
    expect_round_trips([] { return ini("Korvo.ini"); });
}

TEST_F(Settings, EverySettingRoundTripsThroughTheHeadlessRegistry)
{
    expect_round_trips(registry);
}

TEST_F(Settings, TheSettingsFileIsReadAsTheWindowsProfileFunctionsReadIt)
{
    int n = 0;
    for (const ProfileValue& v : profile_values) {
        SCOPED_TRACE(v.shows);
        const std::string path = "case" + std::to_string(n++) + ".ini";
        write_file(path, v.file);
        const std::unique_ptr<SettingsStore> store = ini(path.c_str());
        EXPECT_TRUE(store->begin_section(v.section, false));
        // 99 and "dflt" are the fallbacks passed in, so a result equal to them shows that the
        // store found no usable value.
        EXPECT_EQ(store->read_int(v.key, 99), v.number);
        char text[64];
        EXPECT_STREQ(store->read_string(v.key, text, v.size, "dflt"), v.text);
        store->close();
        EXPECT_EQ(read_file(path), v.file) << "reading leaves the file as it was";
    }
}

TEST_F(Settings, WritingASectionReplacesItAndKeepsTheOthers)
{
    // Section names ignore case, so [Machine] and [MACHINE] are both dropped, OldKey and RAMSize
    // with them. The new section goes to the end, and the comment line and [Mine] are kept.
    write_file("Korvo.ini", "; written by hand\r\n[Machine]\r\nbDacSound=0\r\nOldKey=5\r\n[Mine]\r\nKeep=yes\r\n"
                            "[MACHINE]\r\nRAMSize=1\r\n");
    {
        const std::unique_ptr<SettingsStore> store = ini("Korvo.ini");
        store->begin_section("Machine", true);
        store->write_int("bDACSound", 0);
        store->write_string("Text", "  leading blanks are dropped");
        store->end_section();
        store->close();
    }
    EXPECT_EQ(read_file("Korvo.ini"), "; written by hand\r\n\r\n[Mine]\r\nKeep=yes\r\n\r\n[Machine]\r\nbDACSound=0\r\n"
                                      "Text=leading blanks are dropped\r\n");
}

TEST_F(Settings, AnOldDacSoundKeyIsReadAndWrittenBackUnderItsNewName)
{
    write_file("Korvo.ini", "[Machine]\r\nbDacSound=0\r\nRAMSize=3\r\n[Graphics]\r\nnCurrentSlot=4\r\n");
    settings_load();
    EXPECT_EQ(bDacSound, 0);
    EXPECT_EQ(RAMSize, 3);
    EXPECT_EQ(nCurrentSlot, -1) << "the selected snapshot slot is never restored";
    nCurrentSlot = 2;
    settings_save();
    const std::string file = read_file("Korvo.ini");
    EXPECT_NE(file.find("bDACSound=0\r\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("bDacSound"), std::string::npos) << file;
    EXPECT_NE(file.find("RAMSize=3\r\n"), std::string::npos) << "a RAM size code of 3 is kept as it was";
    EXPECT_NE(file.find("nCurrentSlot=2\r\n"), std::string::npos) << "the slot selected in this run is written";
    // Sections in their order, each with its keys in theirs.
    std::size_t at = 0;
    // Each search starts where the last match was found, so a line that is present but too early
    // in the file still counts as missing.
    for (const char* line : {"[ROMS]\r\nCount=0\r\n", "[Graphics]\r\nForceVBLSync=", "bForceDesktop=", "[Machine]\r\nRAMSize=",
                             "g_softwareMode=", "bDefautMemRun=", "[Disks]\r\nDriveA=", "AutoAskReset="}) {
        at = file.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << " in order in\n" << file;
    }
}

TEST_F(Settings, AStartReadsTheFileWhenThereIsOneElseTheRegistry)
{
    set_every_setting(3, "E:\\disk.st");
    settings_save();
    ASSERT_TRUE(fs::exists("Korvo.ini")) << "saving writes the file";
    ASSERT_TRUE(g_headless_registry.count("software\\korvo\\machine")) << "and the registry";

    // Other values are put in the globals, so the 3 expected below can only come from the store.
    set_every_setting(1, "other");
    settings_load();
    EXPECT_EQ(FrameSkip, 3) << "from the file";

    fs::remove("Korvo.ini");
    set_every_setting(1, "other");
    settings_load();
    for (const Key& k : keys) {
        if (k.text)
            EXPECT_STREQ(k.text, "E:\\disk.st") << k.key << " from the registry";
        else
            EXPECT_EQ(*k.number, loaded(k, 3)) << k.key << " from the registry";
    }

    // An empty file still counts as a file: the defaults apply although the registry holds the
    // values saved above, so the two stores are not mixed.
    write_file("Korvo.ini", "");
    settings_load();
    expect_defaults();
}

TEST_F(Settings, NoFileAndNoRegistryGiveEveryDefault)
{
    set_every_setting(1, "other");
    settings_load();
    expect_defaults();
}

TEST_F(Settings, ARegistryThatCannotBeWrittenStillLetsTheFileBeSaved)
{
    g_headless_registry_fails = true;
    FrameSkip = 4;
    settings_save();
    EXPECT_NE(read_file("Korvo.ini").find("FrameSkip=4"), std::string::npos);
    EXPECT_TRUE(g_headless_registry.empty());
    // With the file gone the load has to turn to the registry. That fails as well, so FrameSkip
    // becomes the default 0 and does not keep the 1 set here.
    fs::remove("Korvo.ini");
    FrameSkip = 1;
    settings_load();
    EXPECT_EQ(FrameSkip, 0) << "a registry that cannot be opened gives the defaults";
}

} // namespace
