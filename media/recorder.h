// The sound recorder: a WAV or YM6 recording in progress, fed once a frame
// by the frame driver.
#pragma once

#include <cstdint>

class SoundRecorder;

// The recording in progress, none when nothing is recorded.
extern SoundRecorder* g_active_recorder;

// The frame's samples (for WAV) or the sound chip's registers (for YM6).
void recorder_feed(const std::int16_t* samples, std::int32_t count);
