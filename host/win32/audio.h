// What korvo.exe's sound output tells the Windows program beyond
// host/host.h: the frame log of the pacing test reads it.
#pragma once

#include <cstdint>

// The samples the sound device has played since start-up, as the output's
// readings of its play cursor saw them.
std::uint32_t audio_samples_played_since_startup();
