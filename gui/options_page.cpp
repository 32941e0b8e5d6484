/*
 * Turns clicks on the options page into writes to the global settings, and ROM list entries into
 * the text of their rows. A click goes through optpage_command, which stores the new value at once
 * and hands back an OptionEffect telling the caller what to show or refresh; no window is touched
 * here. The ROM functions work on ids from the ROM list and read version, date and country
 * straight from the image's header bytes. Activating a ROM also resets the machine.
 */
#include "gui/options_page.h"

#include <cstdio>

#include "app/romlist.h"
#include "app/settings.h"
#include "gui/page_resource.h"
#include "gui/page_text.h"
#include "host/key_map.h"
#include "machine/machine.h"
#include "machine/sched.h"

const RomListColumn g_rom_list_columns[rom_column_count] = {
    {"Filename", 100}, {"Type", 80}, {"Base", 60}, {"Ver", 40}, {"Date", 70}, {"Country", 100}, {"Active", 60},
};

// Indexed by the kind of a ROM, so the order must follow those values; optpage_rom_text checks for
// 0 to 2 before it looks here.
const char* const g_rom_kind_names[3] = {"TOS ROM", "Diagnostic", "Application"};

// Indexed by the country code in a TOS header. The position of a name is its code, so entries
// cannot be sorted or dropped.
const char* const g_tos_country_names[tos_country_count] = {
    "USA",     "Germany", "France",       "United Kingdom", "Spain",   "Italy",          "Sweden",
    "Switzerland - French)", "Switzerland - German)", "Turkey", "Finland", "Norway", "Denmark",
    "Saudi Arabia", "Holland", "Czechoslovakia", "Hungary",
};

namespace {

// The boxes that only write their setting.
struct PlainBox {
    int id;
    std::int32_t* setting;
};

// A box listed here is finished by the loop in optpage_command and never reaches its switch. One
// that needs a note or a further call must have a case there instead.
const PlainBox plain_boxes[] = {
    {IDC_OPT_YM, &YMSound},
    {IDC_OPT_DISK_SOUND, &DiskSound},
    {IDC_OPT_DAC, &bDacSound},
    {IDC_OPT_LOW_PASS, &bLowPass},
    {IDC_OPT_PROFILE, &bProfile},
    {IDC_OPT_SOUND_DEBUG, &bSoundDebug},
    {IDC_OPT_JOYSTICK, &bUseJoystick},
    {IDC_OPT_DEFAULT_SNAPSHOT, &bDefautMemRun},
    {IDC_OPT_CONFIRM_QUIT, &bConfirmQuit},
    {IDC_OPT_FILTERING, &bUseTextureFiltering},
    {IDC_OPT_ASK_FULLSCREEN, &bAskFullscreen},
};

// Must keep the order of g_rom_list_columns, since the column number picks both the title and the
// text.
enum RomColumn { column_file, column_type, column_base, column_version, column_date, column_country, column_active };

// Reads n bytes, highest first, whatever the byte order of the host: 00 FC 00 00 gives 0xFC0000.
// More than four bytes would push the first ones out of the result.
std::uint32_t big_endian(const std::uint8_t* p, int n)
{
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | p[i];
    return v;
}

// The format may use fewer than four values; printf ignores the surplus arguments. Four full
// 8-digit numbers with their separators still fit the buffer.
std::string hex_text(const char* format, unsigned a, unsigned b = 0, unsigned c = 0, unsigned d = 0)
{
    char text[48];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

} // namespace

OptionEffect optpage_command(int id, bool ticked, bool texture_ready)
{
    OptionEffect effect;
    const std::int32_t state = ticked ? 1 : 0;
    for (const PlainBox& box : plain_boxes) {
        if (box.id == id) {
            *box.setting = state;
            // The effect still has its defaults here, so the caller shows no message and leaves
            // the DAC control alone (-1).
            return effect;
        }
    }
    switch (id) {
    case IDC_OPT_STFM:
        Machine = 0;
        effect.dac = 0;
        break;
    case IDC_OPT_STE:
        effect.before = {"Korvo STE mode is far to be perfect. Use STFM mode with TOS 1.0 if you encounter "
                         "compatibility problem.",
                         "Warning !", true};
        Machine = 1;
        effect.dac = 1;
        break;
    case IDC_OPT_RAM_512K:
    case IDC_OPT_RAM_1MB:
    case IDC_OPT_RAM_2MB:
    case IDC_OPT_RAM_4MB:
        // The radio ids must be consecutive, because their distance from the first is the stored
        // value: 512K gives 0 and 4MB gives 3. FastDisk and g_softwareMode below are derived the
        // same way.
        RAMSize = id - IDC_OPT_RAM_512K;
        settings_apply_ram_size(RAMSize);
        break;
    case IDC_OPT_REAL_TIME:
    case IDC_OPT_ULTRA_FAST:
        FastDisk = id - IDC_OPT_REAL_TIME;
        break;
    case IDC_OPT_ARROWS:
        bArrowForJoystick = state;
        input_apply_arrow_keys();
        break;
    case IDC_OPT_STICKY_SOUND:
        bSoundStickyFocus = state;
        effect.restart_note = true;
        break;
    case IDC_OPT_CPU_RENDER:
        bUseTexture = 0;
        effect.render_controls = true;
        break;
    case IDC_OPT_GPU_RENDER:
        // Without the texture path the radios go back to what is in use.
        if (texture_ready)
            bUseTexture = 1;
        effect.render_controls = true;
        break;
    case IDC_OPT_NORMAL:
    case IDC_OPT_HALF:
    case IDC_OPT_INTERLACE:
    case IDC_OPT_BLEND:
        g_softwareMode = id - IDC_OPT_NORMAL;
        break;
    case IDC_OPT_VBL_SYNC:
        ForceVBLSync = state;
        effect.frame_skip = true;
        break;
    case IDC_OPT_FULLSCREEN:
        bFullscreen = state;
        effect.restart_note = true;
        break;
    case IDC_OPT_DESKTOP:
        bForceDesktop = state;
        // The message comes only when the box is ticked, while the restart note follows in both
        // directions.
        if (ticked)
            effect.before = {"The screen will be streched to the desktop resolution only in GPU mode. (not CPU)",
                             "Korvo Message", false};
        effect.restart_note = true;
        break;
    default:
        break;
    }
    return effect;
}

bool optpage_choose_adapter(std::int32_t index)
{
    // Choosing the current entry again reports no change, so it does not ask for a restart.
    if (index == VideoAdapter)
        return false;
    VideoAdapter = index;
    return true;
}

bool optpage_choose_refresh(std::int32_t rate)
{
    if (rate == VideoRefresh)
        return false;
    VideoRefresh = rate;
    return true;
}

std::int32_t optpage_step_frame_skip(std::int32_t delta)
{
    // The sum is done in 64 bits so that an extreme delta cannot overflow before the clamp. With
    // FrameSkip at 3, a delta of 1 gives 2 and a delta of -1 gives 4; at 9, a delta of -1 stays at
    // 9.
    const std::int64_t value = static_cast<std::int64_t>(FrameSkip) - delta;
    FrameSkip = static_cast<std::int32_t>(value < 0 ? 0 : value > 9 ? 9 : value);
    return FrameSkip;
}

std::string optpage_rom_text(std::int32_t id, int column)
{
    // An id without a header gives an empty text in every column, and the cases below can then
    // read the header freely.
    const std::uint8_t* header = romlist_header(id);
    if (!header)
        return "";
    const std::int32_t kind = romlist_kind(id);
    const bool tos = kind == rom_tos;
    switch (column) {
    case column_file:
        return gui_file_part(romlist_path(id));
    case column_type:
        return kind >= 0 && kind < 3 ? g_rom_kind_names[kind] : "";
    case column_base:
        // Only a TOS ROM has its base read from the header, four bytes from offset 8; the other
        // kinds show a fixed one.
        return tos ? hex_text("$%X", big_endian(header + 8, 4)) : "$FA0000";
    case column_version:
        return tos ? hex_text("%X.%X", header[2], header[3]) : "";
    case column_date:
        // The bytes hold decimal digits in hex form, so %X prints them as they read: 04 22 19 87
        // from offset 0x18 becomes "22/4/1987".
        return tos ? hex_text("%X/%X/%X%X", header[0x19], header[0x18], header[0x1A], header[0x1B]) : "";
    case column_country: {
        if (!tos)
            return "";
        // The lowest bit is the video standard and the bits above it the country: 3 splits into
        // code 1 and PAL, which shows "Germany (PAL)".
        const std::uint32_t config = big_endian(header + 0x1C, 2);
        const std::uint32_t code = config >> 1;
        // The code has fifteen bits; the table names the first seventeen.
        const std::string country = code < tos_country_count ? g_tos_country_names[code] : "Unknown";
        return country + ((config & 1) ? " (PAL)" : " (NTSC)");
    }
    case column_active:
        return romlist_is_active(id) ? "Yes" : "";
    default:
        return "";
    }
}

RomAdded optpage_add_rom(const char* path)
{
    const std::int32_t id = romlist_add(path);
    if (id < 0)
        return {id, false};
    const std::uint8_t* header = romlist_header(id);
    // Only major 1 with minor 0 escapes the warning.
    return {id, header[2] != 1 || header[3] != 0};
}

std::string optpage_set_active(std::int32_t id)
{
    std::string failure;
    // The load is tried only for a TOS ROM, so for other kinds the returned message stays empty.
    // It comes before the cold reset.
    if (romlist_kind(id) == rom_tos && !romlist_load_tos(romlist_path(id)))
        failure = romlist_tos_error(romlist_path(id));
    machine_reset(true);
    romlist_toggle(id);
    return failure;
}
