#include "sound/drivenoise.h"

DriveNoiseClip* g_current_clip = nullptr;
DriveNoiseClip g_clip_spin_down = {nullptr, 0, 0, nullptr};

void drivenoise_start(DriveNoiseClip* clip)
{
    g_current_clip = clip;
    if (clip)
        clip->position = 0;
}

// Until the clips exist the drive is silent.
void drivenoise_mix(std::int32_t*, std::int32_t) {}
