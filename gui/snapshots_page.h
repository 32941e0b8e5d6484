// What the snapshots and recorders page decides, apart from its dialog:
// the slot picked and which of its buttons can act, the slot operations
// and the messages that report them, the screenshot and the recorder
// toggle with the texts they leave on the page. The dialog
// (gui/snapshots_dialog.cpp) shows the results.
#pragma once

#include <cstdint>
#include <string>

// The recording format: 1 WAV, 0 YM6. Not a stored setting.
extern std::int32_t g_record_wav;
// The "Wait YM write" box; nothing else reads it.
extern std::int32_t g_wait_ym_write;
// The page's recording toggle: the recording button's label and the
// status line follow it.
extern std::uint8_t g_snappage_recording;

// "Screen Shot Preview (N colours) :", in the singular for one colour.
std::string snappage_colour_title(std::uint32_t count);

// Which of the slot buttons can act.
struct SlotButtons {
    bool overwrite, load, erase;
};
// The buttons as the page opens: none while no slot is picked.
SlotButtons snappage_opening_buttons();
// The user picked a slot: it becomes "nCurrentSlot" and its picture is
// read into the slot preview, which stays black when the slot has none
// (nothing of an earlier picture is left in it).
SlotButtons snappage_pick_slot(std::int32_t slot);

// What a slot button did, and the message box that reports it (an empty
// text for none), captioned with the version text.
enum class SlotResult { nothing, done, failed };
struct SlotOutcome {
    SlotResult result;
    std::string message;
};
// A cold reset, then the slot loaded; on success the caller leaves the GUI
// for the running machine.
SlotOutcome snappage_load_slot();
SlotOutcome snappage_overwrite_slot();
// On success the slot preview is cleared to black.
SlotOutcome snappage_erase_slot();
// Writes a screenshot in the chosen format; the text the title shows then.
std::string snappage_save_screenshot();

// The recording button's label and the recording status.
struct RecorderTexts {
    const char* button;
    std::string status;
};
RecorderTexts snappage_recorder_texts();
// Starts a recording, or stops the one running and says what became of it.
RecorderTexts snappage_toggle_recording();
