// The frame mix: the buffers the frame's sound is made in, the low-pass
// filter and the clamp to 16 bits.
#pragma once

#include <cstdint>

// A frame mixes at most this many samples.
inline constexpr int mix_capacity = 4096;
extern std::int32_t g_mix_buffer[mix_capacity];
extern std::int16_t g_output_samples[mix_capacity];

// What the mix carries from frame to frame: the filter's history, the last
// input sample of the stream so far and the one before it (0 at program
// start). The buffers above are made afresh in every frame.
struct Mixer {
    std::int32_t low_pass_prev1 = 0;
    std::int32_t low_pass_prev2 = 0;
};
extern Mixer g_mixer;

// Filters n samples in place: y[i] = (x[i-2] + 2 x[i-1] + x[i]) / 4,
// rounded down, from the input samples.
void mixer_low_pass(std::int32_t* buffer, std::int32_t n);
// destination[i] := source[i] limited to -32,768..32,767.
void mixer_clamp(const std::int32_t* source, std::int16_t* destination, std::int32_t n);
