// The settings stores against Windows itself: the profile-file reader gives
// what the system's profile functions give for the same file, and every
// setting round-trips through the registry.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "app/settings_store.h"
#include "app/win32/registry_store.h"
#include "settings_cases.h"

namespace {

using namespace settings_cases;

// The registry tests keep everything below this key of HKEY_LOCAL_MACHINE, and the fixture deletes
// the whole tree before and after each test. So it must never name a key that holds real settings,
// and the tests need the right to write there.
const char* const test_key = "SOFTWARE\\KorvoTest";

std::string temp_file(const std::string& name)
{
    // GetTempPathA ends the folder with a backslash, so the name is appended as it is.
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    return std::string(folder) + name;
}

TEST(ProfileFile, TheStoreReadsEveryOddValueAsTheProfileFunctionsDo)
{
    int n = 0;
    for (const ProfileValue& v : profile_values) {
        SCOPED_TRACE(v.shows);
        // A file of its own for every case: the system keeps what it read of
        // a file and may not see it rewritten within the same second.
        const std::string path = temp_file("korvo_profile_" + std::to_string(GetCurrentProcessId()) + "_" +
                                           std::to_string(n++) + ".ini");
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(v.file, file);
        std::fclose(file);

        // The function returns an unsigned number; the cast lets a negative value compare with the
        // table's signed one. The default 99 is the same on both sides, so a missing value
        // compares equal too.
        const std::int32_t system_number =
            static_cast<std::int32_t>(GetPrivateProfileIntA(v.section, v.key, 99, path.c_str()));
        char system_text[64] = {};
        // v.size limits the system and the store alike, so it must not exceed the 64 bytes of
        // either buffer.
        GetPrivateProfileStringA(v.section, v.key, "dflt", system_text, static_cast<DWORD>(v.size), path.c_str());
        // The table is held against the system first and the store against the system after it, so
        // a failure shows whether the table's expectation or the store is off.
        EXPECT_EQ(system_number, v.number) << "the system's number";
        EXPECT_STREQ(system_text, v.text) << "the system's text";

        IniSettingsStore store;
        store.open(path.c_str());
        store.begin_section(v.section, false);
        char text[64] = {};
        EXPECT_EQ(store.read_int(v.key, 99), system_number);
        EXPECT_STREQ(store.read_string(v.key, text, v.size, "dflt"), system_text);
        store.close();
        DeleteFileA(path.c_str());
    }
}

// The tree is deleted in the constructor as well, so values left by a run that died half way
// cannot reach a test. The results are ignored because a missing key is the usual case.
class Registry : public ::testing::Test {
protected:
    Registry() { RegDeleteTreeA(HKEY_LOCAL_MACHINE, test_key); }
    ~Registry() override
    {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, test_key);
        romlist_clear();
    }

    static void set_value(const char* key, DWORD type, const void* data, DWORD size)
    {
        HKEY section = nullptr;
        // This creates the section or opens the one already there, so successive calls add values
        // to the same key. A failed assertion leaves only this helper, and the test goes on.
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string(test_key) + "\\Main").c_str(), 0, nullptr, 0,
                                  KEY_WRITE, nullptr, &section, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(section, key, 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(section);
    }
};

TEST_F(Registry, EverySettingRoundTripsThroughTheRegistry)
{
    expect_round_trips([] {
        auto store = std::make_unique<RegistrySettingsStore>();
        store->open(test_key);
        return store;
    });
}

TEST_F(Registry, ValuesOfAnotherTypeOrSizeGiveTheDefault)
{
    const DWORD seven = 7;
    // As large as a DWORD and holding 1 in its byte order, so only the type tells it from a
    // number.
    const BYTE four_bytes[4] = {1, 0, 0, 0};
    // The size passed for a text is stored as given: \"path\" counts 5 bytes with its terminator,
    // while these 3 bytes go in without one.
    const char unterminated[] = {'a', 'b', 'c'};
    const std::string long_text(100, 'x');
    set_value("Text", REG_SZ, "path", 5);
    set_value("Number", REG_DWORD, &seven, sizeof seven);
    set_value("Binary", REG_BINARY, four_bytes, sizeof four_bytes);
    set_value("Unterminated", REG_SZ, unterminated, sizeof unterminated);
    set_value("Long", REG_SZ, long_text.c_str(), static_cast<DWORD>(long_text.size() + 1));

    RegistrySettingsStore store;
    store.open(test_key);
    // set_value wrote to \"Main\"; registry key names ignore letter case.
    ASSERT_TRUE(store.begin_section("main", false)) << "a section in another letter case";
    char text[32];
    struct Case {
        const char* shows;
        const char* key;
        std::int32_t number;
        const char* text;
    };
    // Each value is read both as a number and as a text, so a row shows 99 or \"dflt\" for the
    // reading that its type or size rules out.
    const Case cases[] = {
        {"a text: no number, the text", "Text", 99, "path"},
        {"a number: the number, no text", "Number", 7, "dflt"},
        {"bytes of a number's size are no number", "Binary", 99, "dflt"},
        {"a text without its terminator is ended", "Unterminated", 99, "abc"},
        {"a text longer than the buffer is not cut", "Long", 99, "dflt"},
        {"a missing value", "Missing", 99, "dflt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(store.read_int(c.key, 99), c.number);
        EXPECT_STREQ(store.read_string(c.key, text, sizeof text, "dflt"), c.text);
    }
    store.end_section();
    EXPECT_FALSE(store.begin_section("NoSuchSection", false));
    // \"Number\" still holds 7 in \"Main\", so 99 also shows that the read does not fall back on
    // the section opened before.
    EXPECT_EQ(store.read_int("Number", 99), 99) << "a section that could not be opened gives defaults";
    store.close();
}

} // namespace
