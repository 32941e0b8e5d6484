// The emulation's sound through DirectSound: a primary buffer in the
// emulation's format (44,100 Hz, mono, 16-bit) and an 8,192-byte looping
// secondary buffer that each frame's samples are written into. Waiting for
// room in it holds the emulation to real time. Without a sound device the
// program runs on silent: every call here then does nothing.
#include <windows.h>

#include <mmreg.h>
#include <dsound.h>

#include "app/settings.h"
#include "host/win32/audio.h"

#include "app/win32/main_window.h"
#include "host/audio_ring.h"
#include "host/host.h"
#include "media/recorder.h"

namespace {

struct AudioOutput {
    IDirectSoundBuffer* secondary = nullptr;
    IDirectSoundBuffer* primary = nullptr;
    IDirectSound* direct_sound = nullptr;
    std::uint8_t playing = 0; // started by audio_start and not stopped since
    std::uint8_t ready = 0;   // set-up succeeded
    AudioRing ring;
};

AudioOutput g_audio_output;

template <class T>
void release(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

WAVEFORMATEX emulation_format()
{
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 44100;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = 88200;
    return format;
}

// The secondary buffer as the ring sees it.
class SecondaryBuffer : public AudioRingBuffer {
public:
    bool cursors(std::uint32_t* play, std::uint32_t* write) override
    {
        DWORD p = 0;
        DWORD w = 0;
        if (FAILED(g_audio_output.secondary->GetCurrentPosition(&p, &w)))
            return false;
        *play = p;
        *write = w;
        return true;
    }

    LockResult lock(std::uint32_t offset, std::uint32_t bytes, void** part1, std::uint32_t* size1, void** part2,
                    std::uint32_t* size2) override
    {
        DWORD n1 = 0;
        DWORD n2 = 0;
        const HRESULT locked = g_audio_output.secondary->Lock(offset, bytes, part1, &n1, part2, &n2, 0);
        if (locked == DSERR_BUFFERLOST)
            return LockResult::lost;
        if (FAILED(locked))
            return LockResult::failed;
        *size1 = n1;
        *size2 = n2;
        return LockResult::ok;
    }

    void unlock(void* part1, std::uint32_t size1, void* part2, std::uint32_t size2) override
    {
        g_audio_output.secondary->Unlock(part1, size1, part2, size2);
    }

    bool lost() override
    {
        DWORD status = 0;
        return SUCCEEDED(g_audio_output.secondary->GetStatus(&status)) && (status & DSBSTATUS_BUFFERLOST);
    }

    bool restore() override
    {
        if (FAILED(g_audio_output.secondary->Restore()))
            return false;
        g_audio_output.secondary->Play(0, 0, DSBPLAY_LOOPING);
        return true;
    }

    // A millisecond off the processor (the system's timer runs at 1 ms
    // while the output is set up): a wait that spun would keep the sound
    // system's own mixing thread from the processor on a busy machine, and
    // the play cursor would then move late.
    void pause() override { Sleep(1); }
};

SecondaryBuffer g_secondary_ops;

// The whole ring silent, played again from its start.
void silence_and_rewind()
{
    IDirectSoundBuffer* buffer = g_audio_output.secondary;
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD size1 = 0;
    DWORD size2 = 0;
    if (SUCCEEDED(buffer->Lock(0, audio_ring_bytes, &part1, &size1, &part2, &size2, 0))) {
        ZeroMemory(part1, size1);
        if (part2)
            ZeroMemory(part2, size2);
        buffer->Unlock(part1, size1, part2, size2);
    }
    buffer->SetCurrentPosition(0);
}

// The set-up's failures, by their codes 0 to 4.
enum AudioError { error_no_device, error_level, error_no_primary, error_format, error_no_secondary };
const char* const g_error_texts[] = {
    "Unable to create Direct Sound device.",
    "Unable to set cooperative level.",
    "Unable to create primary audio buffer.",
    "Unable to set primary audio buffer format.",
    "Unable to create secondary audio buffer.",
};

// Start-up goes on without sound.
bool fail(int code)
{
    release(g_audio_output.primary);
    release(g_audio_output.direct_sound);
    MessageBoxA(g_main_window, g_error_texts[code], "Audio Error", MB_OK);
    return true;
}

} // namespace

bool audio_init()
{
    AudioOutput& out = g_audio_output;
    out.ready = 0;
    const DWORD flags = bSoundStickyFocus ? DSBCAPS_STICKYFOCUS : 0;
    if (FAILED(DirectSoundCreate(nullptr, &out.direct_sound, nullptr))) {
        out.direct_sound = nullptr;
        return fail(error_no_device);
    }
    if (FAILED(out.direct_sound->SetCooperativeLevel(g_main_window, DSSCL_EXCLUSIVE)))
        return fail(error_level);
    DSBUFFERDESC primary = {};
    primary.dwSize = sizeof primary;
    primary.dwFlags = flags | DSBCAPS_PRIMARYBUFFER;
    if (FAILED(out.direct_sound->CreateSoundBuffer(&primary, &out.primary, nullptr))) {
        out.primary = nullptr;
        return fail(error_no_primary);
    }
    WAVEFORMATEX format = emulation_format();
    if (FAILED(out.primary->SetFormat(&format)))
        return fail(error_format);
    DSBUFFERDESC secondary = {};
    secondary.dwSize = sizeof secondary;
    secondary.dwFlags = flags | DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLVOLUME;
    secondary.dwBufferBytes = audio_ring_bytes;
    secondary.lpwfxFormat = &format;
    if (FAILED(out.direct_sound->CreateSoundBuffer(&secondary, &out.secondary, nullptr))) {
        out.secondary = nullptr;
        return fail(error_no_secondary);
    }
    silence_and_rewind();
    out.secondary->Play(0, 0, DSBPLAY_LOOPING);
    out.ready = 1;
    timeBeginPeriod(1);
    return true;
}

void audio_shutdown()
{
    if (g_audio_output.ready)
        timeEndPeriod(1);
    release(g_audio_output.secondary);
    release(g_audio_output.primary);
    release(g_audio_output.direct_sound);
    g_audio_output.ready = 0;
    g_audio_output.playing = 0;
    // A recording still running is finished after the output is gone.
    recorder_stop_active();
}

void audio_start()
{
    AudioOutput& out = g_audio_output;
    if (!out.ready)
        return;
    silence_and_rewind();
    audio_ring_restart(out.ring);
    out.secondary->Play(0, 0, DSBPLAY_LOOPING);
    out.playing = 1;
}

void audio_stop()
{
    if (!g_audio_output.ready)
        return;
    g_audio_output.secondary->Stop();
    g_audio_output.playing = 0;
}

std::int32_t audio_samples_played()
{
    AudioOutput& out = g_audio_output;
    if (!out.ready)
        return 882;
    DWORD play = 0;
    DWORD write = 0;
    const bool ok = SUCCEEDED(out.secondary->GetCurrentPosition(&play, &write));
    return audio_ring_samples_played(out.ring, ok, play);
}

std::uint32_t audio_samples_played_since_startup() { return g_audio_output.ring.played_total / 2; }

void audio_write(const std::int16_t* samples, std::int32_t bytes, bool wait)
{
    AudioOutput& out = g_audio_output;
    if (!out.ready || bytes <= 0)
        return;
    audio_ring_write(out.ring, g_secondary_ops, samples, static_cast<std::uint32_t>(bytes), wait && out.playing);
}
