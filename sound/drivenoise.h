// The floppy drive's noises: five clips of 44,100 Hz mono samples (motor
// spin-up, the running motor, a short head step, a long seek, spin-down)
// that the floppy controller starts and the frame mix adds. A clip that
// ends hands over to the clip that follows it, from that clip's first
// sample, within the same frame.
#pragma once

#include <cstdint>

struct DriveNoiseClip {
    const std::int16_t* samples;
    std::uint32_t length;   // in samples
    std::uint32_t position; // the next sample to mix
    DriveNoiseClip* next;   // what plays when this clip ends; none ends the chain
};

// The drive's noises: the clips, each where it stands, and what follows
// each (spin-up, step and seek go on into the running motor, which loops;
// spin-down ends in silence); and the clip playing now, none when the
// drive is silent.
struct DriveNoise {
    DriveNoiseClip spin_up;
    DriveNoiseClip motor;
    DriveNoiseClip step;   // a head move of at most 5 tracks
    DriveNoiseClip seek;   // a head move of more than 5 tracks
    DriveNoiseClip spin_down;
    DriveNoiseClip* current = nullptr;
};
extern DriveNoise g_drivenoise;

// Plays a clip from its start; a clip that was playing is dropped.
void drivenoise_start(DriveNoiseClip* clip);
// Adds the playing clip chain to n samples of the mix buffer.
void drivenoise_mix(std::int32_t* mix, std::int32_t n);
