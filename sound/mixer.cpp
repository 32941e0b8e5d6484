#include "sound/mixer.h"

#include <algorithm>

std::int32_t g_mix_buffer[mix_capacity] = {};
std::int16_t g_output_samples[mix_capacity] = {};

// Until the filter exists the samples pass unchanged.
void mixer_low_pass(std::int32_t*, std::int32_t) {}

void mixer_clamp(const std::int32_t* source, std::int16_t* destination, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
        destination[i] = static_cast<std::int16_t>(std::clamp(source[i], -32768, 32767));
}
