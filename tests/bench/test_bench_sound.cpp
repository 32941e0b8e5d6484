// The bench gives DirectSound a device whose play cursor runs at 44,100
// samples a second: the emulation's pacing waits on that cursor.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

TEST(BenchSound, ALoopingBufferPlaysInRealTime)
{
    IDirectSound* sound = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &sound, nullptr), DS_OK) << "no sound device";
    ASSERT_EQ(sound->SetCooperativeLevel(GetDesktopWindow(), DSSCL_PRIORITY), DS_OK);

    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 44100;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = 44100 * 2;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS;
    // Two seconds of ring, so that a loaded host's late wake-up cannot hide a
    // whole turn of the cursor.
    constexpr DWORD ring = 2 * 44100 * 2;
    desc.dwBufferBytes = ring;
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    ASSERT_EQ(sound->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

    // Follow the cursor round the loop for half a second.
    DWORD last = 0, write = 0;
    buffer->GetCurrentPosition(&last, &write);
    const DWORD start = GetTickCount();
    std::uint64_t played = 0;
    while (GetTickCount() - start < 500) {
        Sleep(5);
        DWORD now = 0;
        buffer->GetCurrentPosition(&now, &write);
        played += (now + ring - last) % ring;
        last = now;
    }
    const double elapsed = (GetTickCount() - start) / 1000.0;
    const double rate = played / 2.0 / elapsed;
    EXPECT_GT(rate, 44100 * 0.75) << "samples a second";
    EXPECT_LT(rate, 44100 * 1.25) << "samples a second";

    buffer->Stop();
    buffer->Release();
    sound->Release();
}
