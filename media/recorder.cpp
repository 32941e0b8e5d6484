#include "media/recorder.h"

SoundRecorder* g_active_recorder = nullptr;

// Until recordings exist there is nothing to feed.
void recorder_feed(const std::int16_t*, std::int32_t) {}
