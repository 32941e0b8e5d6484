#include "sound/drivenoise.h"

#include <algorithm>

void drivenoise_start(DriveNoiseClip* clip)
{
    g_drivenoise.current = clip;
    if (clip)
        clip->position = 0;
}

void drivenoise_mix(std::int32_t* mix, std::int32_t n)
{
    std::uint32_t remaining = n > 0 ? static_cast<std::uint32_t>(n) : 0;
    // The first clip of a run of clips that ended without giving a sample:
    // meeting it again means the chain loops through empty clips only.
    const DriveNoiseClip* empty_from = nullptr;
    while (remaining > 0 && g_drivenoise.current) {
        DriveNoiseClip& clip = *g_drivenoise.current;
        const std::uint32_t left = clip.position < clip.length ? clip.length - clip.position : 0;
        const std::uint32_t take = std::min(remaining, left);
        const std::int16_t* from = clip.samples + clip.position;
        for (std::uint32_t i = 0; i < take; ++i)
            mix[i] += from[i];
        mix += take;
        remaining -= take;
        clip.position += take;
        if (clip.position < clip.length)
            break; // the frame ends inside the clip
        // The clip is over: its successor plays from its first sample on in
        // the same frame, also when it was cut short before.
        clip.position = 0;
        if (take > 0) {
            empty_from = nullptr;
        } else if (empty_from == &clip) {
            g_drivenoise.current = nullptr; // nothing in the chain can sound
            break;
        } else if (!empty_from) {
            empty_from = &clip;
        }
        g_drivenoise.current = clip.next;
        if (g_drivenoise.current)
            g_drivenoise.current->position = 0;
    }
}
