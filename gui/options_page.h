// What the options page decides, apart from its dialog: the setting each
// box, radio and combo writes and what follows (a note, a machine change
// at once, controls to enable), the frame-skip arrows, and the ROM list's
// rows with their columns, additions and activation. The dialog
// (gui/options_dialog.cpp) shows the results.
#pragma once

#include <cstdint>
#include <string>

#include "app/romlist.h"

// A message box the page shows: its text, caption and whether it carries
// the warning icon.
struct OptionMessage {
    const char* text;
    const char* caption;
    bool warning;
};

inline constexpr OptionMessage optpage_restart_note = {"You must restart Korvo to validate that change.",
                                                       "Korvo Message", false};
inline constexpr OptionMessage optpage_tos_warning = {
    "Korvo prefer TOS 1.00 version. If you encounter problems, please use a TOS 1.00 instead.", "TOS Warning !",
    true};
inline constexpr OptionMessage optpage_activate_note = {
    "Don't forget to activate the new ROM by clicking on the Set-Active button", "Note", true};
inline constexpr OptionMessage optpage_select_note = {
    "Please select a line in the ROM-List before clicking on the SET-Active button.", "Note", true};

// What the dialog does after a box, radio or button of the settings
// changed its setting.
struct OptionEffect {
    OptionMessage before = {};    // shown first, when it has a text
    bool restart_note = false;    // then the restart note
    bool render_controls = false; // the rendering radios and the filtering box set again
    bool frame_skip = false;      // the frame-skip field and arrows follow "ForceVBLSync"
    std::int32_t dac = -1;        // "STE DAC" enabled (1) or disabled (0); -1 unchanged
};
// The control of that id was clicked and now shows ticked or not. The
// GPU radio only acts while the texture path is ready (the radios then
// show what is in use again).
OptionEffect optpage_command(int id, bool ticked, bool texture_ready);
// An adapter or a refresh rate chosen in the combos: true when the
// setting changed, which takes a restart.
bool optpage_choose_adapter(std::int32_t index);
bool optpage_choose_refresh(std::int32_t rate);
// The frame-skip arrows moved by delta: "FrameSkip" := FrameSkip - delta,
// held to 0-9; the new value.
std::int32_t optpage_step_frame_skip(std::int32_t delta);

// The ROM list view's columns.
struct RomListColumn {
    const char* title;
    int width; // pixels
};
inline constexpr int rom_column_count = 7;
extern const RomListColumn g_rom_list_columns[rom_column_count];
extern const char* const g_rom_kind_names[3];
inline constexpr int tos_country_count = 17;
extern const char* const g_tos_country_names[tos_country_count];
// The text of a column of an entry's row: the file name for column 0,
// then its kind, base, version, date, country and whether it is active.
std::string optpage_rom_text(std::int32_t id, int column);

// An image file added to the ROM list: its id (-1 when the list refused
// it) and whether it is anything but TOS 1.00, which earns the warning.
struct RomAdded {
    std::int32_t id;
    bool tos_warning;
};
RomAdded optpage_add_rom(const char* path);
// Makes an entry the active one: a TOS ROM is loaded first, then the
// machine is reset cold and the entry toggled. A TOS ROM that did not
// load gives the message that says why (empty when it loaded).
std::string optpage_set_active(std::int32_t id);
inline constexpr const char* optpage_load_error_caption = romlist_error_caption;
