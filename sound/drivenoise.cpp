#include "sound/drivenoise.h"

DriveNoiseClip* g_current_clip = nullptr;
// Until the recordings exist the clips are empty.
DriveNoiseClip g_clip_motor = {nullptr, 0, 0, &g_clip_motor};
DriveNoiseClip g_clip_spin_up = {nullptr, 0, 0, &g_clip_motor};
DriveNoiseClip g_clip_step = {nullptr, 0, 0, &g_clip_motor};
DriveNoiseClip g_clip_seek = {nullptr, 0, 0, &g_clip_motor};
DriveNoiseClip g_clip_spin_down = {nullptr, 0, 0, nullptr};

void drivenoise_start(DriveNoiseClip* clip)
{
    g_current_clip = clip;
    if (clip)
        clip->position = 0;
}

// Until the clips exist the drive is silent.
void drivenoise_mix(std::int32_t*, std::int32_t) {}
