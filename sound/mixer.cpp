#include "sound/mixer.h"

#include <algorithm>

std::int32_t g_mix_buffer[mix_capacity] = {};
std::int16_t g_output_samples[mix_capacity] = {};

Mixer g_mixer;

void mixer_low_pass(std::int32_t* x, std::int32_t n)
{
    // The two inputs before the current one ride along, so that every
    // output is made from the input and not from samples already filtered.
    std::int64_t before = g_mixer.low_pass_prev2;
    std::int64_t last = g_mixer.low_pass_prev1;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int64_t input = x[i];
        x[i] = static_cast<std::int32_t>((before + 2 * last + input) >> 2);
        before = last;
        last = input;
    }
    g_mixer.low_pass_prev2 = static_cast<std::int32_t>(before);
    g_mixer.low_pass_prev1 = static_cast<std::int32_t>(last);
}

void mixer_clamp(const std::int32_t* source, std::int16_t* destination, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
        destination[i] = static_cast<std::int16_t>(std::clamp(source[i], -32768, 32767));
}
