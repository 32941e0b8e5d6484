// The floppy drive's noises: five recorded clips (motor spin-up, the
// running loop, a short step, a long seek, spin-down) that the controller
// starts and the frame mix adds.
#pragma once

#include <cstdint>

struct DriveNoiseClip {
    const std::int16_t* samples;
    std::int32_t length;
    std::int32_t position;
    DriveNoiseClip* next; // what plays when this clip ends; none ends the chain
};

// The clip playing now, none when the drive is silent.
extern DriveNoiseClip* g_current_clip;
// The motor spinning up, running (a loop), a short head step, a long seek
// and the motor stopping.
extern DriveNoiseClip g_clip_spin_up;
extern DriveNoiseClip g_clip_motor;
extern DriveNoiseClip g_clip_step;
extern DriveNoiseClip g_clip_seek;
extern DriveNoiseClip g_clip_spin_down;

// Plays a clip from its start; a clip that was playing is dropped.
void drivenoise_start(DriveNoiseClip* clip);
// Adds the playing clip chain to n samples.
void drivenoise_mix(std::int32_t* mix, std::int32_t n);
