// The frame mix: the buffers the frame's sound is made in, the low-pass
// filter and the clamp to 16 bits.
#pragma once

#include <cstdint>

// A frame mixes at most this many samples.
inline constexpr int mix_capacity = 4096;
extern std::int32_t g_mix_buffer[mix_capacity];
extern std::int16_t g_output_samples[mix_capacity];

// Filters n samples in place.
void mixer_low_pass(std::int32_t* buffer, std::int32_t n);
// destination[i] := source[i] limited to -32,768..32,767.
void mixer_clamp(const std::int32_t* source, std::int16_t* destination, std::int32_t n);
