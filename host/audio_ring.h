// The sound output's ring: the 8,192-byte looping buffer that each frame's
// samples are written into ahead of the sound card's play cursor. Waiting
// until the ring has room for a frame is what holds the emulation to real
// time. The arithmetic is kept here, apart from DirectSound, so that it runs
// against a stand-in buffer as well as against the card's.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t audio_ring_bytes = 8192;
// How long a frame waits for room at most: far more than the 93 ms the whole
// ring plays for, so only a play cursor that does not move reaches it.
inline constexpr std::uint32_t audio_wait_limit_ms = 200;

// What the ring needs of the looping buffer it writes into.
class AudioRingBuffer {
public:
    virtual ~AudioRingBuffer() = default;
    // The play cursor and the write cursor (where the card has taken the
    // data up to); false when they cannot be read.
    virtual bool cursors(std::uint32_t* play, std::uint32_t* write) = 0;
    enum class LockResult { ok, lost, failed };
    // Locks `bytes` from `offset`: one part, or two when the span wraps (the
    // second from the ring's start).
    virtual LockResult lock(std::uint32_t offset, std::uint32_t bytes, void** part1, std::uint32_t* size1,
                            void** part2, std::uint32_t* size2) = 0;
    virtual void unlock(void* part1, std::uint32_t size1, void* part2, std::uint32_t size2) = 0;
    // The buffer's memory was taken away (another program took the card).
    virtual bool lost() = 0;
    // Gets the buffer back and plays it again; false when it stays lost.
    virtual bool restore() = 0;
    // Lets the card's own work go on between two readings of the cursors
    // (the frame waits for it).
    virtual void pause() = 0;
};

// Where the ring stands. Full and empty are told apart by the bytes queued:
// a write offset that meets the play cursor is a full ring after a write and
// an empty one after the card caught up.
struct AudioRing {
    std::uint32_t write_offset = 0;      // where the next frame's bytes go
    std::uint32_t queued = 0;            // bytes written that the card has not played
    std::uint32_t play_cursor = 0;       // the play cursor read last
    std::uint8_t cursor_valid = 0;       // last_play_cursor holds a reading
    std::uint32_t last_play_cursor = 0;  // the play cursor at the previous samples count
    // The bytes the card played since start-up, as the readings saw them (a
    // reading more than the ring's length after the one before misses whole
    // turns of it).
    std::uint32_t played_total = 0;
};

// The ring as the card starts playing it from its start; what it played
// so far stays counted.
void audio_ring_restart(AudioRing& ring);
// Takes a reading of the cursors: what the card played since the last one
// leaves the queue. When it played everything queued (it ran dry), the next
// frame goes where the card takes data next, so it is heard at once.
void audio_ring_observe(AudioRing& ring, std::uint32_t play, std::uint32_t write);
// The bytes a frame may take now.
std::uint32_t audio_ring_free(const AudioRing& ring);
// The samples the card played since the previous count, from the play
// cursor read now (ok false when it could not be read): 0 for the first
// count after a restart or a failed reading.
std::int32_t audio_ring_samples_played(AudioRing& ring, bool ok, std::uint32_t play);
// Writes one frame of samples into the ring; with wait, first waits until
// the ring has room for them, for audio_wait_limit_ms at most. A lost buffer
// is restored; a frame that cannot be written (a buffer that stays lost,
// another lock error, a wait that ran out) is dropped, and after a wait that
// ran out the ring starts again at the card's cursors. True when the frame
// was written.
bool audio_ring_write(AudioRing& ring, AudioRingBuffer& buffer, const std::int16_t* samples, std::uint32_t bytes,
                      bool wait);
