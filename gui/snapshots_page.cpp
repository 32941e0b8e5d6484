/*
 * Carries out the page's slot, screenshot and recorder actions and returns button states and
 * texts, without touching a window. The slot functions share nCurrentSlot, which
 * snappage_pick_slot sets and the load, overwrite and erase functions test before they act. The
 * recorder toggle keeps its on or off state in g_snappage_recording and the running recorder in
 * g_active_recorder, which it allocates when a recording starts and deletes when it stops.
 */
#include "gui/snapshots_page.h"

#include <cstdio>
#include <cstring>

#include "app/settings.h"
#include "machine/machine.h"
#include "machine/sched.h"
#include "media/recorder.h"
#include "media/shot.h"
#include "media/snapshot.h"
#include "sound/ym2149.h"

std::int32_t g_record_wav = 1;
std::int32_t g_wait_ym_write = 1;
std::uint8_t g_snappage_recording = 0;

namespace {

// Slots count from 0 in the code and from 1 in the messages: slot 0 is reported as 1, slot 9 as
// 10.
std::string slot_text(const char* format)
{
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<int>(nCurrentSlot + 1));
    return text;
}

// A path too long for the buffer is cut off in the message, with the terminator kept.
std::string path_text(const char* format, const std::string& path)
{
    char text[400];
    std::snprintf(text, sizeof text, format, path.c_str());
    return text;
}

void clear_slot_preview() { std::memset(shot_preview_buffer(), 0, sizeof g_slot_preview); }

bool slot_picked() { return nCurrentSlot >= 0 && nCurrentSlot <= 9; }

const char* start_label = "Start Recording";
const char* stop_label = "Stop Recording";
const char* recording_status = "SOUND is actually recording !";

} // namespace

std::string snappage_colour_title(std::uint32_t count)
{
    char text[64];
    // The ending also closes the bracket: 1 gives "(1 colour) :", while 0 and 16 give "(0 colours)
    // :" and "(16 colours) :".
    std::snprintf(text, sizeof text, "Screen Shot Preview (%u colour%s", static_cast<unsigned>(count),
                  count == 1 ? ") :" : "s) :");
    return text;
}

// Goes by the slot number alone; whether the slot holds a picture is found out only when it is
// picked.
SlotButtons snappage_opening_buttons()
{
    if (!slot_picked())
        return {false, false, false};
    return {true, true, true};
}

SlotButtons snappage_pick_slot(std::int32_t slot)
{
    // Set even when no picture loads, so that Overwrite can save into an empty slot.
    nCurrentSlot = slot;
    // A slot whose picture does not unpack whole must not show what an
    // earlier slot left in the preview.
    clear_slot_preview();
    if (snapshot_load_preview(slot))
        return {true, true, true};
    // A failed load may have unpacked part of a picture, so the buffer is cleared a second time.
    clear_slot_preview();
    return {true, false, false};
}

SlotOutcome snappage_load_slot()
{
    if (!slot_picked())
        return {SlotResult::nothing, ""};
    // The reset precedes the attempt, so a load that fails leaves a freshly reset machine, not the
    // one that was running.
    machine_reset(true);
    if (snapshot_load_slot(nCurrentSlot))
        return {SlotResult::done, ""};
    return {SlotResult::failed, slot_text("ERROR: Unable to load slot %d")};
}

SlotOutcome snappage_overwrite_slot()
{
    if (!slot_picked())
        return {SlotResult::nothing, ""};
    if (snapshot_save_slot(nCurrentSlot))
        return {SlotResult::done, slot_text("Slot %d has been overwritten.")};
    return {SlotResult::failed, slot_text("ERROR: Unable to owerwrite slot %d")};
}

SlotOutcome snappage_erase_slot()
{
    if (!slot_picked())
        return {SlotResult::nothing, ""};
    if (!snapshot_erase_slot(nCurrentSlot))
        return {SlotResult::failed, slot_text("ERROR: Unable to erase slot %d")};
    clear_slot_preview();
    return {SlotResult::done, ""};
}

std::string snappage_save_screenshot()
{
    std::string name;
    const bool saved = shot_save(name, g_screenshot_gif != 0);
    // The name that shot_save fills in is used for the failure text as well.
    return path_text(saved ? "%s saved." : "ERROR: Unable to create %s !", name);
}

RecorderTexts snappage_recorder_texts()
{
    if (g_snappage_recording)
        return {stop_label, recording_status};
    return {start_label, ""};
}

RecorderTexts snappage_toggle_recording()
{
    // Flipped first, so that the texts fetched next already describe the new state.
    g_snappage_recording ^= 1;
    RecorderTexts texts = snappage_recorder_texts();
    if (g_snappage_recording) {
        // Any recorder still active is stopped before g_active_recorder is pointed at the new one.
        recorder_stop_active();
        auto* recorder = new SoundRecorder;
        // The page always waits for the sound chip's first sound, whatever
        // its box shows.
        recorder_start(*recorder, g_record_wav ? nullptr : &g_ym, true);
        g_active_recorder = recorder;
        texts.status = path_text("Recording music file %s ...", recorder->path);
    } else if (SoundRecorder* recorder = g_active_recorder) {
        // Cleared before the stop and the delete, so the global never points at a deleted
        // recorder. If it was already null, this branch is skipped and the plain start label with
        // an empty status is returned.
        g_active_recorder = nullptr;
        // The status says what became of the file: a recording that never
        // began or could not be written leaves none.
        const std::int32_t state = recorder->state;
        const bool written = recorder_stop(*recorder);
        if (state == recorder_waiting)
            texts.status = "Recording canceled.";
        else if (state != recorder_recording)
            texts.status = path_text("ERROR: Unable to create %s !", recorder->path);
        else if (!written)
            texts.status = path_text("ERROR: Unable to write %s !", recorder->path);
        else
            texts.status = path_text("Music file %s saved.", recorder->path);
        // Comes last because the texts above still read the recorder's path.
        delete recorder;
    }
    return texts;
}
