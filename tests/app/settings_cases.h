// What the settings tests share between the portable and the Windows tests:
// every key with its section, type and default as the settings file and the
// registry hold them, the values a round trip is tried with, and the odd
// profile-file values with what the Windows profile functions make of them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "app/romlist.h"
#include "app/settings.h"
#include "app/settings_store.h"

namespace settings_cases {

// Ties stored section and key names to the settings' global variables, so that tests can loop over
// one table instead of naming each setting. The round trip fills those globals, writes them
// through one store, spoils them, reads them back through a second store and then checks both the
// globals and the raw stored values through a third. Since it works on the program's own globals,
// it leaves them changed, and a caller has to restore them. The profile-file table stands apart
// from this path: it pairs file contents with the number and the text expected from them.
enum class Type { number, flag, text };

// Exactly one of number and text is set, and the loops tell the two kinds apart by testing text
// for null. The pointers lead to the live settings, so writing through a const Key still changes
// the program's state.
struct Key {
    const char* section;
    const char* key;
    Type type;
    std::int32_t* number;
    char* text;
    std::int32_t default_number; // what a missing key gives
};

inline Key number(const char* section, const char* key, std::int32_t* value, std::int32_t default_number)
{
    return {section, key, Type::number, value, nullptr, default_number};
}
// Differs from number() only in the type, which makes loaded() expect 0 or 1. A setting that comes
// back unchanged belongs under number() even if its name starts with b, as bConfirmQuit does.
inline Key flag(const char* section, const char* key, std::int32_t* value, std::int32_t default_number)
{
    return {section, key, Type::flag, value, nullptr, default_number};
}
// The 0 only fills the field; a text has no numeric default.
inline Key text(const char* section, const char* key, char* value) { return {section, key, Type::text, nullptr, value, 0}; }

inline const Key keys[] = {
    number("Graphics", "ForceVBLSync", &ForceVBLSync, 0),
    number("Graphics", "FrameSkip", &FrameSkip, 0),
    number("Graphics", "VideoDevice", &VideoDevice, 0),
    number("Graphics", "VideoAdapter", &VideoAdapter, 0),
    number("Graphics", "VideoRefresh", &VideoRefresh, 0),
    flag("Graphics", "bFullscreen", &bFullscreen, 0),
    flag("Graphics", "bAskFullscreen", &bAskFullscreen, 1),
    number("Graphics", "bConfirmQuit", &bConfirmQuit, 1),
    number("Graphics", "bForceDesktop", &bForceDesktop, 0),
    number("Graphics", "nCurrentSlot", &nCurrentSlot, 0),
    number("Machine", "RAMSize", &RAMSize, 2),
    number("Machine", "FastDisk", &FastDisk, 0),
    number("Machine", "YMSound", &YMSound, 1),
    number("Machine", "bDACSound", &bDacSound, 1),
    number("Machine", "bLowPass", &bLowPass, 1),
    number("Machine", "bProfile", &bProfile, 0),
    number("Machine", "bSoundDebug", &bSoundDebug, 0),
    number("Machine", "DiskSound", &DiskSound, 1),
    number("Machine", "Machine", &Machine, 0),
    number("Machine", "bDontShow", &bDontShow, 0),
    number("Machine", "bSoundStickyFocus", &bSoundStickyFocus, 0),
    number("Machine", "bDefautMemRun", &bDefautMemRun, 1),
    number("Machine", "bUseJoystick", &bUseJoystick, 0),
    number("Machine", "bArrowForJoystick", &bArrowForJoystick, 1),
    flag("Machine", "bUseTexture", &bUseTexture, 0),
    flag("Machine", "bUseTextureFiltering", &bUseTextureFiltering, 0),
    number("Machine", "g_softwareMode", &g_softwareMode, 1),
    text("Disks", "DriveA", DriveA),
    text("Disks", "DriveB", DriveB),
    text("Disks", "Directory", Directory),
    number("Disks", "AutoInsertDiskA", &AutoInsertDiskA, 1),
    number("Disks", "FloppyAProtected", &FloppyAProtected, 0),
    number("Disks", "AutoAskReset", &AutoAskReset, 1),
};

// What a loaded number becomes: flags are 0 or 1, the RAM size code keeps
// its two low bits, the snapshot slot is never restored.
inline std::int32_t loaded(const Key& k, std::int32_t stored)
{
    // The settings are recognised by address, not by key name. This test comes first because the
    // slot gives -1 whatever was stored.
    if (k.number == &nCurrentSlot)
        return -1;
    // A stored 6 (binary 110) gives 2, and -1 gives 3.
    if (k.number == &RAMSize)
        return stored & 3;
    return k.type == Type::flag ? stored != 0 : stored;
}

inline void set_every_setting(std::int32_t value, const std::string& text)
{
    for (const Key& k : keys) {
        // k.text is a plain pointer, so its own sizeof would be the pointer's size. DriveA's size
        // stands for all the text settings, which therefore must be at least as large. A longer
        // text is cut and still ends in a zero.
        if (k.text)
            std::snprintf(k.text, sizeof DriveA, "%s", text.c_str());
        else
            *k.number = value;
    }
}

struct Values {
    const char* shows;
    std::int32_t number;
    std::string text;
};

// The first path has 3 + 503 + 5 = 511 characters, which with the closing zero takes 512 bytes.
inline const Values round_trip_values[] = {
    {"the lowest numbers and a path of 511 characters", std::numeric_limits<std::int32_t>::min(),
     "C:\\" + std::string(503, 'd') + "\\a.st"},
    {"the highest numbers and a text with blanks, '=' and ';' inside", std::numeric_limits<std::int32_t>::max(),
     "C:\\My Disks\\a=b;c [1].st"},
    {"minus one and an empty text", -1, ""},
    {"zero and a one-letter text", 0, "x"},
    {"two, which a flag reads as one, and a plain path", 2, "A:\\GAMES\\DISK1.MSA"},
    {"a RAM size code of 6, read as 2", 6, "disk.st"},
};

// Every setting written through one store and read back through another
// on the same place: each comes back as the file or registry keeps it, under
// its own section and key.
inline void expect_round_trips(const std::function<std::unique_ptr<SettingsStore>()>& open_store)
{
    for (const Values& v : round_trip_values) {
        SCOPED_TRACE(v.shows);
        romlist_clear();
        set_every_setting(v.number, v.text);
        {
            // The block destroys this store before the next is opened, so the values have to come
            // back from the file or registry and not from the object that wrote them.
            const std::unique_ptr<SettingsStore> store = open_store();
            settings_write_all(*store);
            store->close();
        }
        // No row expects 12345 or this text, so a setting that the read leaves untouched fails the
        // comparison below.
        set_every_setting(12345, "not read");
        {
            const std::unique_ptr<SettingsStore> store = open_store();
            settings_read_all(*store);
            store->close();
        }
        // A third store looks at the raw values, which can differ from the loaded ones.
        const std::unique_ptr<SettingsStore> store = open_store();
        for (const Key& k : keys) {
            SCOPED_TRACE(k.key);
            EXPECT_TRUE(store->begin_section(k.section, false));
            if (k.text) {
                // Room for the longest text, 511 characters and its closing zero, so that the read
                // does not cut it.
                char stored[600];
                EXPECT_EQ(std::string(store->read_string(k.key, stored, sizeof stored, "missing")), v.text);
                EXPECT_EQ(std::string(k.text), v.text);
            } else {
                // The default 777 is in no row, so a missing key cannot pass for a stored one. The
                // stored number is the one written, before any narrowing: for 2, a flag has 2 here
                // and 1 in its variable.
                EXPECT_EQ(store->read_int(k.key, 777), v.number);
                EXPECT_EQ(*k.number, loaded(k, v.number));
            }
            store->end_section();
        }
        store->close();
    }
}

// A profile file and what the Windows profile functions read from it.
struct ProfileValue {
    const char* shows;
    const char* file;
    const char* section;
    const char* key;
    std::int32_t number;  // the profile-integer read with a default of 99
    const char* text;     // the profile-string read with a default of "dflt"
    // Rows that leave it out get 64. With 4, three characters and the closing zero fit, so
    // "abcdef" reads as "abc".
    std::int32_t size = 64; // the string read's buffer
};

// The two defaults tell a missing key from an empty one: both give 99 as a number, but only the
// missing key gives "dflt" as text. 4294967297 is 2^32 + 1 and wraps to 1. In the UTF-8 row the
// bracket ends the last hex escape; a hexadecimal digit in its place would be taken into it.
inline const ProfileValue profile_values[] = {
    {"a negative number", "[Main]\r\nKey=-1\r\n", "Main", "Key", -1, "-1"},
    {"a hexadecimal number", "[Main]\r\nKey=0x10\r\n", "Main", "Key", 16, "0x10"},
    {"blanks around a value", "[Main]\r\nKey=  12  \r\n", "Main", "Key", 12, "12"},
    {"tabs around a value", "[Main]\r\nKey=\t5\t\r\n", "Main", "Key", 5, "5"},
    {"letters after the digits", "[Main]\r\nKey=12abc\r\n", "Main", "Key", 12, "12abc"},
    {"a plus sign", "[Main]\r\nKey=+7\r\n", "Main", "Key", 7, "+7"},
    {"letters only, which read as 0", "[Main]\r\nKey=abc\r\n", "Main", "Key", 0, "abc"},
    {"a capital X, which is no hexadecimal prefix", "[Main]\r\nKey=0X10\r\n", "Main", "Key", 0, "0X10"},
    {"a number past 32 bits, which wraps", "[Main]\r\nKey=4294967297\r\n", "Main", "Key", 1, "4294967297"},
    {"the first of two equal keys", "[Main]\r\nKey=1\r\nKEY=2\r\n", "Main", "Key", 1, "1"},
    {"a value in double quotes", "[Main]\r\nKey=\"34\"\r\n", "Main", "Key", 34, "34"},
    {"a text in single quotes", "[Main]\r\nKey='a b'\r\n", "Main", "Key", 0, "a b"},
    {"quotes that do not match", "[Main]\r\nKey=\"12'\r\n", "Main", "Key", 0, "\"12'"},
    {"an empty value: the number's default, an empty text", "[Main]\r\nKey=\r\n", "Main", "Key", 99, ""},
    {"a line without an equals sign", "[Main]\r\nKey\r\n", "Main", "Key", 99, "dflt"},
    {"a missing key", "[Main]\r\nOther=5\r\n", "Main", "Key", 99, "dflt"},
    {"a missing section", "[Other]\r\nKey=5\r\n", "Main", "Key", 99, "dflt"},
    {"section and key in another letter case", "[machine]\r\nramsize=3\r\n", "Machine", "RAMSize", 3, "3"},
    {"blanks around the key and the section line", "  [Main]  \r\n  Key  =  8\r\n", "Main", "Key", 8, "8"},
    {"text after the section's bracket", "[Main] ; settings\r\nKey=9\r\n", "Main", "Key", 9, "9"},
    {"Unix line ends", "[Main]\nA=1\nKey=6\n", "Main", "Key", 6, "6"},
    {"no line end after the last value", "[Main]\r\nKey=42", "Main", "Key", 42, "42"},
    {"a key before the first section belongs to none", "Key=1\r\n[Main]\r\n", "Main", "Key", 99, "dflt"},
    {"a UTF-8 marker in front of the file", "\xEF\xBB\xBF[Main]\r\nKey=3\r\n", "Main", "Key", 3, "3"},
    {"a text cut to the buffer", "[Main]\r\nKey=abcdef\r\n", "Main", "Key", 0, "abc", 4},
};

} // namespace settings_cases
