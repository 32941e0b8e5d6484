// The options page's decisions: the setting each control writes and what
// follows it (notes, the machine switched at once, controls enabled), the
// frame-skip arrows held to 0-9, the ROM list's column texts from the
// image headers, the warnings of an addition, and the activation of an
// entry, which says so when its TOS image does not load.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/romlist.h"
#include "app/settings.h"
#include "gui/options_page.h"
#include "gui/page_resource.h"
#include "host/input.h"
#include "host/key_map.h"
#include "m68k/ym_tune.h"
#include "tests/app/own_folder.h"
#include "tests/keyboard/behaviour_name.h"
#include "tests/machine/rom_run.h"
#include "tests/media/media_folder.h"

namespace {

namespace fs = std::filesystem;

using Header = std::vector<std::uint8_t>;

// The first 64 bytes of a TOS image: BRA.S, the version, the reset PC (at
// the base + $30, inside these bytes), the base address, the date in BCD
// and the configuration word (country << 1 | PAL).
Header tos_header(std::uint8_t major, std::uint8_t minor, std::uint32_t base, std::uint32_t date_bcd,
                  std::uint16_t config)
{
    // What is not written below stays zero, so a case differs from another just in the fields
    // passed in.
    Header h(64, 0);
    h[0] = 0x60;
    // The branch lands at 2 + $2E = $30 from the start, matching the reset PC written below.
    h[1] = 0x2E;
    h[2] = major;
    h[3] = minor;
    // Each long is stored big-endian, highest byte first. The date $11201985 becomes 11 20 19 85:
    // month, day and a four-digit year.
    for (int i = 0; i < 4; ++i) {
        h[4 + i] = static_cast<std::uint8_t>((base + 0x30) >> (24 - 8 * i));
        h[8 + i] = static_cast<std::uint8_t>(base >> (24 - 8 * i));
        h[0x18 + i] = static_cast<std::uint8_t>(date_bcd >> (24 - 8 * i));
    }
    // Country 1 with PAL is 1 << 1 | 1 = 3, stored as 00 03; the page shows it as "Germany (PAL)".
    h[0x1C] = static_cast<std::uint8_t>(config >> 8);
    h[0x1D] = static_cast<std::uint8_t>(config);
    return h;
}

// A cartridge is told by the long at its start: $FA52235F is stored as FA 52 23 5F and listed as
// "Diagnostic", $ABCDEF42 as "Application". The rest stays zero, as the page shows no version,
// date or country for a cartridge.
Header cartridge_header(std::uint32_t magic)
{
    Header h(64, 0);
    for (int i = 0; i < 4; ++i)
        h[i] = static_cast<std::uint8_t>(magic >> (24 - 8 * i));
    return h;
}

// The header is the whole file. It is closed before the absolute path is returned, so the caller
// can add or remove it at once. Writing the same name again replaces the file, though the ROM list
// would still refuse its path as listed already.
std::string write_image(const std::string& name, const Header& header)
{
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(header.data()),
                                                 static_cast<std::streamsize>(header.size()));
    return (fs::current_path() / name).string();
}

class OptionsPage : public OwnFolder {};

TEST_F(OptionsPage, TheRomListsColumnsShowWhatEachImagesHeaderSays)
{
    // The country is the configuration word without its low bit: 16 << 1 | 1 = 33 gives code 16,
    // Hungary, with PAL; 17 << 1 = 34 gives code 17, which has no name, with NTSC; $FFFF gives
    // code 32767, far past the table, with PAL. The version's minor byte is shown as hex digits,
    // so $62 reads "1.62" and 6 reads "2.6".
    const struct {
        const char* behaviour;
        Header header;
        const char* columns[6]; // Type, Base, Ver, Date, Country, Active
    } cases[] = {
        {"TOS 1.00 of 1985 for Germany, PAL", tos_header(1, 0, 0xFC0000, 0x11201985, 1 << 1 | 1),
         {"TOS ROM", "$FC0000", "1.0", "20/11/1985", "Germany (PAL)", ""}},
        {"TOS 1.62 for the USA, NTSC", tos_header(1, 0x62, 0xE00000, 0x01011990, 0),
         {"TOS ROM", "$E00000", "1.62", "1/1/1990", "USA (NTSC)", ""}},
        {"the last country the table names", tos_header(2, 6, 0xE00000, 0x03172024, 16 << 1 | 1),
         {"TOS ROM", "$E00000", "2.6", "17/3/2024", "Hungary (PAL)", ""}},
        {"the first code past the table", tos_header(1, 4, 0xFC0000, 0x04061989, 17 << 1),
         {"TOS ROM", "$FC0000", "1.4", "6/4/1989", "Unknown (NTSC)", ""}},
        {"the largest code", tos_header(1, 4, 0xFC0000, 0x04061989, 0xFFFF),
         {"TOS ROM", "$FC0000", "1.4", "6/4/1989", "Unknown (PAL)", ""}},
        {"a diagnostic cartridge", cartridge_header(0xFA52235F), {"Diagnostic", "$FA0000", "", "", "", ""}},
        {"an application cartridge", cartridge_header(0xABCDEF42), {"Application", "$FA0000", "", "", "", ""}},
    };
    // Numbers the files, since a path that is in the list already would be refused and give no id.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        const std::string path = write_image("image" + std::to_string(n++) + ".img", c.header);
        const std::int32_t id = romlist_add(path.c_str());
        // A refused image has a negative id, and the checks below would then say nothing about the
        // columns.
        ASSERT_GE(id, 0);
        // Its file's name: what follows the last backslash, the whole path
        // without one (the native tree's paths have none).
        const std::size_t slash = path.rfind('\\');
        EXPECT_EQ(optpage_rom_text(id, 0), slash == std::string::npos ? path : path.substr(slash + 1));
        // Column 0, the name, was checked above; the expected texts start with column 1, hence the
        // index one lower.
        for (int column = 1; column < rom_column_count; ++column)
            EXPECT_EQ(optpage_rom_text(id, column), c.columns[column - 1]) << g_rom_list_columns[column].title;
        // A new entry starts inactive, which the empty last column has just shown, so one toggle
        // makes it active.
        romlist_toggle(id);
        EXPECT_EQ(optpage_rom_text(id, 6), "Yes") << "once active";
    }
    EXPECT_EQ(optpage_rom_text(12345, 1), "") << "an id of no entry";
}

// The six cases share one list and their order counts: the second tos206 is refused because the
// first one was accepted.
TEST_F(OptionsPage, AnAddedImageEarnsTheTosWarningUnlessItIsTos100)
{
    const std::string tos100 = write_image("tos100.img", tos_header(1, 0, 0xFC0000, 0x11201985, 0));
    const std::string tos206 = write_image("tos206.img", tos_header(2, 6, 0xE00000, 0x03172024, 0));
    const std::string cartridge = write_image("cart.img", cartridge_header(0xABCDEF42));
    // As long as the image files are, so its length cannot be what gets it refused.
    const std::string text = write_image("notes.txt", Header(64, 'x'));
    // An open-file dialog with several files picked answers with the folder first; a real folder
    // stands for that answer here.
    fs::create_directory("picked");
    const struct {
        const char* behaviour;
        std::string path;
        bool added;
        bool warning;
    } cases[] = {
        {"TOS 1.00 only earns the note", tos100, true, false},
        {"another TOS version earns the warning", tos206, true, true},
        {"a cartridge earns the warning too", cartridge, true, true},
        {"an image listed already is refused", tos206, false, false},
        {"a file of another kind is refused", text, false, false},
        {"several files picked name their folder, which is refused", (fs::current_path() / "picked").string(), false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // A refusal shows as a negative id, and then no warning is expected either: there is no
        // new entry to warn about.
        const RomAdded added = optpage_add_rom(c.path.c_str());
        EXPECT_EQ(added.id >= 0, c.added);
        EXPECT_EQ(added.tos_warning, c.warning);
    }
    // Three of the six additions were accepted; a refusal must not leave an entry behind.
    EXPECT_EQ(romlist_count(), 3);
}

// One command given to the page and all that should follow from it. The setting is reached through
// a pointer, so one test body serves every control in the table.
struct CommandCase {
    const char* behaviour;
    int id;
    // The state of the box or radio as handed to the command, which becomes 1 or 0 in the settings
    // of the boxes. A radio is passed as ticked and writes its own code instead.
    bool ticked;
    // Whether the GPU path can be used; the one row with false is the GPU radio that must not take
    // effect.
    bool texture_ready;
    std::int32_t* setting;
    std::int32_t before; // the setting's value first
    // Differs from the value before in all rows but the refused GPU one, so a command that writes
    // nothing fails the test.
    std::int32_t after;
    const char* message; // the message shown first, none for none
    bool restart_note;
    // Set for the CPU and GPU radios, also when GPU is refused: the page then has to show the
    // radios as the setting really stands.
    bool render_controls;
    bool frame_skip;
    // What happens to the STE DAC box: 0 disables it, 1 enables it and -1 leaves it as it is. Just
    // the two machine radios give something other than -1.
    std::int32_t dac;
};

// Boxes appear with ticked true or false so that their setting has to change from its first value.
// The desktop box stands here both ways because its message belongs to ticking alone, while the
// restart note comes with both.
const CommandCase command_cases[] = {
    {"STFM switches the machine at once and disables the STE DAC", IDC_OPT_STFM, true, true, &Machine, 1, 0, nullptr,
     false, false, false, 0},
    {"STE warns, then switches the machine at once and enables the STE DAC", IDC_OPT_STE, true, true, &Machine, 0, 1,
     "Korvo STE mode is far to be perfect. Use STFM mode with TOS 1.0 if you encounter compatibility problem.",
     false, false, false, 1},
    {"1MB is RAM code 1", IDC_OPT_RAM_1MB, true, true, &RAMSize, 0, 1, nullptr, false, false, false, -1},
    {"4MB is RAM code 3", IDC_OPT_RAM_4MB, true, true, &RAMSize, 0, 3, nullptr, false, false, false, -1},
    {"Ultra Fast is drive speed 1", IDC_OPT_ULTRA_FAST, true, true, &FastDisk, 0, 1, nullptr, false, false, false,
     -1},
    {"the YM2149 box", IDC_OPT_YM, false, true, &YMSound, 1, 0, nullptr, false, false, false, -1},
    {"the STE DAC box", IDC_OPT_DAC, true, true, &bDacSound, 0, 1, nullptr, false, false, false, -1},
    {"the drive noise box", IDC_OPT_DISK_SOUND, false, true, &DiskSound, 1, 0, nullptr, false, false, false, -1},
    {"the low-pass box", IDC_OPT_LOW_PASS, false, true, &bLowPass, 1, 0, nullptr, false, false, false, -1},
    {"the profiling box", IDC_OPT_PROFILE, true, true, &bProfile, 0, 1, nullptr, false, false, false, -1},
    {"the sound output box", IDC_OPT_SOUND_DEBUG, true, true, &bSoundDebug, 0, 1, nullptr, false, false, false, -1},
    {"the PC joystick box", IDC_OPT_JOYSTICK, true, true, &bUseJoystick, 0, 1, nullptr, false, false, false, -1},
    {"the default snapshot box", IDC_OPT_DEFAULT_SNAPSHOT, true, true, &bDefautMemRun, 0, 1, nullptr, false, false,
     false, -1},
    {"the quit question box", IDC_OPT_CONFIRM_QUIT, false, true, &bConfirmQuit, 1, 0, nullptr, false, false, false,
     -1},
    {"the full-screen question box", IDC_OPT_ASK_FULLSCREEN, true, true, &bAskFullscreen, 0, 1, nullptr, false,
     false, false, -1},
    {"filtering ticked", IDC_OPT_FILTERING, true, true, &bUseTextureFiltering, 0, 1, nullptr, false, false, false,
     -1},
    {"keeping the sound without the focus takes a restart", IDC_OPT_STICKY_SOUND, true, true, &bSoundStickyFocus, 0,
     1, nullptr, true, false, false, -1},
    {"full screen takes a restart", IDC_OPT_FULLSCREEN, true, true, &bFullscreen, 0, 1, nullptr, true, false, false,
     -1},
    {"the desktop resolution ticked says where it applies, then takes a restart", IDC_OPT_DESKTOP, true, true,
     &bForceDesktop, 0, 1, "The screen will be streched to the desktop resolution only in GPU mode. (not CPU)", true,
     false, false, -1},
    {"the desktop resolution cleared only takes a restart", IDC_OPT_DESKTOP, false, true, &bForceDesktop, 1, 0,
     nullptr, true, false, false, -1},
    {"CPU rendering", IDC_OPT_CPU_RENDER, true, true, &bUseTexture, 1, 0, nullptr, false, true, false, -1},
    {"GPU rendering with the texture path ready", IDC_OPT_GPU_RENDER, true, true, &bUseTexture, 0, 1, nullptr, false,
     true, false, -1},
    {"GPU rendering without the texture path only puts the radios back", IDC_OPT_GPU_RENDER, true, false,
     &bUseTexture, 0, 0, nullptr, false, true, false, -1},
    {"Blend is render mode 3", IDC_OPT_BLEND, true, true, &g_softwareMode, 0, 3, nullptr, false, false, false, -1},
    {"the video sync box brings the frame-skip controls along", IDC_OPT_VBL_SYNC, true, true, &ForceVBLSync, 0, 1,
     nullptr, false, false, true, -1},
};

class OptionsCommand : public OwnFolder, public ::testing::WithParamInterface<CommandCase> {};

// The setting is put to its first value right before the command, so the rows do not depend on
// each other or on their order.
TEST_P(OptionsCommand, WritesItsSettingAndSaysWhatFollows)
{
    const CommandCase& c = GetParam();
    *c.setting = c.before;
    const OptionEffect effect = optpage_command(c.id, c.ticked, c.texture_ready);
    EXPECT_EQ(*c.setting, c.after);
    // A missing text is compared as an empty one on both sides, so a row without a message passes
    // just when the command gives none.
    EXPECT_STREQ(effect.before.text ? effect.before.text : "", c.message ? c.message : "");
    EXPECT_EQ(effect.restart_note, c.restart_note);
    EXPECT_EQ(effect.render_controls, c.render_controls);
    EXPECT_EQ(effect.frame_skip, c.frame_skip);
    EXPECT_EQ(effect.dac, c.dac);
}

// The last argument names each instance; googletest requires these names to be unique within the
// suite.
INSTANTIATE_TEST_SUITE_P(Options, OptionsCommand, ::testing::ValuesIn(command_cases), BehaviourName{});

TEST_F(OptionsPage, TheRamRadiosApplyTheirSizeAtOnce)
{
    // The sizes are what the machine gets, not what the label says: the 4MB radio is expected to
    // give 2048 * 1024 bytes, the same as the 2MB one, although its RAM code is 3.
    const struct {
        int id;
        std::uint32_t bytes;
    } cases[] = {{IDC_OPT_RAM_512K, 512 * 1024}, {IDC_OPT_RAM_2MB, 2048 * 1024}, {IDC_OPT_RAM_4MB, 2048 * 1024}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        optpage_command(c.id, true, true);
        EXPECT_EQ(g_ram_size, c.bytes);
    }
}

// The second half undoes the first, so the key map is checked in both directions: an entry of 0
// keeps the up key from the ST's keyboard, and $48 is the ST's code for it.
TEST_F(OptionsPage, TheArrowKeysBoxHandsTheCursorKeysToTheJoystickOrBack)
{
    optpage_command(IDC_OPT_ARROWS, true, true);
    EXPECT_EQ(bArrowForJoystick, 1);
    EXPECT_EQ(g_key_map[key_up], 0) << "the up key is the joystick's";
    optpage_command(IDC_OPT_ARROWS, false, true);
    EXPECT_EQ(bArrowForJoystick, 0);
    EXPECT_EQ(g_key_map[key_up], 0x48) << "the up key is the ST's again";
}

TEST_F(OptionsPage, TheFrameSkipArrowsNeverLeaveZeroToNine)
{
    // The new value is from - delta, held to 0-9: 3 moved by 1 gives 2, 5 moved by -3 gives 8. The
    // last two cases take the extremes of an int: 4 - INT_MIN does not fit in 32 bits, so the step
    // must reach 9 without a plain 32-bit subtraction.
    const struct {
        std::int32_t from, delta, to;
    } cases[] = {
        {0, -1, 1}, {3, 1, 2}, {0, 1, 0}, {9, -1, 9}, {5, -3, 8}, {4, INT_MIN, 9}, {4, INT_MAX, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " moved by " + std::to_string(c.delta));
        FrameSkip = c.from;
        // The step both returns the new value and stores it in FrameSkip; the two must agree, as
        // the page shows one and the settings save the other.
        EXPECT_EQ(optpage_step_frame_skip(c.delta), c.to);
        EXPECT_EQ(FrameSkip, c.to);
    }
}

// Both functions answer whether the choice differs from the setting. Picking the current entry
// again must give false, or the user would be told to restart for nothing.
TEST_F(OptionsPage, AnAdapterOrRateTakesARestartOnlyWhenItChanges)
{
    // The settings are globals, so they get known values first; adapter 0 and rate 60 are then the
    // choices that change nothing.
    VideoAdapter = 0;
    VideoRefresh = 60;
    EXPECT_FALSE(optpage_choose_adapter(0));
    EXPECT_TRUE(optpage_choose_adapter(1));
    EXPECT_EQ(VideoAdapter, 1);
    EXPECT_FALSE(optpage_choose_refresh(60));
    EXPECT_TRUE(optpage_choose_refresh(75));
    EXPECT_EQ(VideoRefresh, 75);
}

// Set Active on a started machine.
class OptionsActivation : public ::testing::Test {
protected:
    // The ROM list is global and outlives the test, so its entries are dropped here, before the
    // members and the files they name go away.
    ~OptionsActivation() override { romlist_clear(); }
    // Declared before the machine and so built before it and destroyed after it: the folder is
    // there as long as the machine runs.
    MediaFolder folder;
    // The machine starts from the built-in tune, not from a TOS file, so the first activation has
    // a change of image to show. The span merely points at the tune's array.
    RomRun run{std::span(k_m68k_ym_tune, k_m68k_ym_tune_size)};
};

// The cases run on one machine, one after the other. The first loads tos.img, and the cartridge
// case at the end must still find that image in place.
TEST_F(OptionsActivation, AnEntryMadeActiveResetsTheMachineColdAndSaysWhenItsTosDidNotLoad)
{
    const std::string tos = write_image("tos.img", tos_header(1, 0, 0xFC0000, 0x11201985, 0));
    const std::string gone = write_image("gone.img", tos_header(1, 2, 0xFC0000, 0x11201985, 0));
    const std::string cartridge = write_image("cart.img", cartridge_header(0xABCDEF42));
    // Kept as a copy, because the activations below change the path in the machine.
    const std::string loaded_before = g_rom_path;
    const struct {
        const char* behaviour;
        std::string path;
        bool remove_file;
        std::string rom_path_after; // the TOS image in the machine afterwards
        std::string message;
    } cases[] = {
        {"a TOS image is loaded", tos, false, tos, ""},
        {"a TOS image that cannot be read says so", gone, true, tos, "ERROR: " + gone + " cannot be read."},
        {"a cartridge is not loaded before the next start", cartridge, false, tos, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.behaviour);
        const std::int32_t id = optpage_add_rom(c.path.c_str()).id;
        ASSERT_GE(id, 0);
        // Removed only once it is listed: a file that is missing from the start could not be added
        // and would never reach the activation.
        if (c.remove_file)
            fs::remove(c.path);
        // The mark is set again for each case, as the reset of the case before has cleared it. All
        // three must reset the machine, also the failed load and the cartridge.
        g_ram_base[0x20000] = 0x5A;
        EXPECT_EQ(optpage_set_active(id), c.message);
        EXPECT_EQ(g_ram_base[0x20000], 0) << "the RAM is cleared";
        // Activation and loading are separate: a TOS image that cannot be read keeps its mark in
        // the list and the message alone tells of the failure.
        EXPECT_TRUE(romlist_is_active(id)) << "the entry is active all the same";
        // After a failed load the path in the machine is left unchecked; the cartridge case looks
        // at it again.
        if (c.message.empty()) {
            EXPECT_EQ(g_rom_path, c.rom_path_after);
        }
    }
    // Had the machine held this path from the start, the first case would have proved nothing
    // about loading.
    EXPECT_NE(loaded_before, tos);
}

} // namespace
