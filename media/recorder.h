// The sound recorder: the machine's sound written to a file while it runs,
// either the mixed output as a WAV file (mono, 16-bit, 44,100 Hz) or the
// sound chip's registers once a frame as a YM6 music file. The snapshots
// page makes a recorder, starts it and makes it the active one; the frame
// driver feeds the active one once a frame; the page, or the sound
// output's shut-down, stops and deletes it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "media/media_file.h"

struct Ym2149;

enum RecorderState : std::int32_t {
    recorder_waiting = 0,   // a YM recording waiting for the chip's first sound
    recorder_recording = 1,
    recorder_failed = 2,    // failed, or finished by the stop: nothing more is recorded
};

struct SoundRecorder {
    std::int32_t osd_slot = -1;    // the recording's status line, -1 for none
    std::int32_t last_second = -1; // the recording time last shown
    std::uint8_t wait_for_ym = 0;  // start only when the sound chip makes a sound
    std::string path;              // "sound\song_%03d.wav" or ".ym"
    std::int32_t state = recorder_waiting;
    std::uint32_t samples = 0;     // samples fed since the recording began
    MediaOutFile wav;              // the WAV file being written, beside its name
    Ym2149* ym = nullptr;          // the chip of a YM recording, none for WAV
    std::int32_t frames = 0;       // YM frames collected
    std::int32_t frames_at_60 = 0; // of them, frames of the 60 Hz display (735 samples)
    std::uint8_t regs_scratch[14] = {};
    std::uint8_t regs_last[14] = {};
    // The YM frames, R0-R13 of each, grown in steps of 256 KB.
    std::vector<std::uint8_t> frame_buffer;
    std::size_t capacity = 0;
    std::size_t used = 0;
};

// The recording in progress, none when nothing is recorded.
extern SoundRecorder* g_active_recorder;

// Prepares and starts a recording: of the chip's registers when ym is
// given, else of the output as WAV; with wait a YM recording begins at the
// first frame in which the chip is audible. A WAV file that cannot be
// created is reported at once and the recorder fails.
SoundRecorder* recorder_start(SoundRecorder& recorder, Ym2149* ym, bool wait);
// The frame's output samples, with the frame's nominal count, to the
// active recorder (the frame driver, once a frame).
void recorder_feed(const std::int16_t* samples, std::int32_t count);
// Finishes the recording: writes the YM6 file, or completes the WAV
// header and closes the file. False when the file could not be written
// (reported in a message box, and no file is left); the caller then
// deletes the recorder.
bool recorder_stop(SoundRecorder& recorder);
// Stops and deletes the active recorder, if any (the sound output's
// shut-down on both hosts).
void recorder_stop_active();

// Writes a YM6 file of n frames of 14 registers each, to be played at
// rate frames a second (50 or 60); false when it cannot be created or
// written (no file is left then).
bool ym6_write(const std::string& path, const std::uint8_t* frames, std::int32_t n, std::int32_t rate);
// The 44-byte header of a WAV file of n samples.
void wav_write_header(std::vector<std::uint8_t>& file, std::uint32_t n);
