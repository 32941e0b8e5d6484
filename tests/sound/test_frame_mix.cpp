// The frame's mix as the frame end runs it on the machine: the sound
// chip, the drive's noise and the filter into the samples written to the
// sound output, and the frames that have no sound at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "app/settings.h"
#include "host/headless/headless.h"
#include "m68k/score_player.h"
#include "sound/drivenoise.h"
#include "tests/machine/rom_run.h"

namespace {

// The score player with an empty score: the machine idles and the chip is
// silent.
std::vector<std::uint8_t> idle_image()
{
    std::vector<std::uint8_t> image(k_m68k_score_player, k_m68k_score_player + k_m68k_score_player_size);
    image.insert(image.end(), {0, 0});
    return image;
}

TEST(FrameMix, TheFrameMixesTheCountItIsGivenOrNothingAtAll)
{
    struct Case {
        const char* behaviour;
        std::function<void()> settings;
        std::int32_t written;      // samples the frame writes to the output
        std::uint32_t motor_moved; // samples the running motor's noise moved on
    };
    const Case cases[] = {
        {"a 50 Hz frame mixes 882 samples", [] {}, 882, 882},
        {"the display's pacing mixes what the sound card played", [] { g_headless_samples_played = 4096; }, 4096,
         4096},
        {"a count of 0 is a frame without sound", [] { g_headless_samples_played = 0; }, 0, 0},
        {"a count of 4,097 is a frame without sound", [] { g_headless_samples_played = 4097; }, 0, 0},
        {"without drive noise the clip playing does not move on", [] { DiskSound = 0; }, 882, 0},
        {"nor with the fast floppy", [] { FastDisk = 1; }, 882, 0},
    };
    const std::vector<std::uint8_t> image = idle_image();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        const DriveNoise silent_drive = g_drivenoise;
        RomRun run(image);
        run.frames(2);
        ForceVBLSync = 1;
        bFullscreen = 1;
        c.settings();
        drivenoise_start(&g_drivenoise.motor);
        g_headless_sound.clear();
        run.frames(1);
        EXPECT_EQ(g_headless_sound.size(), static_cast<std::size_t>(c.written));
        EXPECT_EQ(g_drivenoise.motor.position, c.motor_moved % g_drivenoise.motor.length);
        if (c.written > 0 && c.motor_moved > 0) {
            // The idle chip is silent: the motor's hum, low-passed, is all
            // there is.
            EXPECT_TRUE(std::any_of(g_headless_sound.begin(), g_headless_sound.end(), [](std::int16_t s) { return s != 0; }));
        }
        g_drivenoise = silent_drive;
        ForceVBLSync = 0;
        bFullscreen = 0;
        DiskSound = 1;
        FastDisk = 0;
    }
}

} // namespace
