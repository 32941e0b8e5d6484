/*
 * Feeds 16-bit sound into a circular buffer that the card plays endlessly, tracking how much is
 * still unplayed. audio_ring_write waits for room if asked, locks the span at write_offset, copies
 * the frame and advances. While it waits, audio_ring_observe turns the card's cursors into freed
 * space. A lost buffer is restored and the bookkeeping restarted from the card's own cursors.
 * Offsets are kept below audio_ring_bytes and queued at or below it.
 */
#include "host/audio_ring.h"

#include <cstring>

#include "host/host.h"

namespace {

// Bytes forward from one offset to the other, across the end of the ring if need be. The unsigned
// difference wraps at 2^32, so the ring size must be a power of two: with 4096, from 4000 to 100
// gives 196.
std::uint32_t ring_distance(std::uint32_t from, std::uint32_t to) { return (to - from) % audio_ring_bytes; }

// After the card lost its place (a wait that ran out, a restored buffer)
// nothing queued is trusted: the next frame goes where the card takes data
// next.
void start_over(AudioRing& ring, AudioRingBuffer& buffer)
{
    ring.queued = 0;
    std::uint32_t play = 0;
    std::uint32_t write = 0;
    // If the cursors cannot be read, the old offsets stay and only the queue is emptied.
    if (buffer.cursors(&play, &write)) {
        ring.play_cursor = play % audio_ring_bytes;
        ring.write_offset = write % audio_ring_bytes;
    }
}

bool wait_for_room(AudioRing& ring, AudioRingBuffer& buffer, std::uint32_t bytes)
{
    const std::uint32_t start = host_milliseconds();
    for (;;) {
        std::uint32_t play = 0;
        std::uint32_t write = 0;
        if (buffer.cursors(&play, &write))
            audio_ring_observe(ring, play, write);
        if (audio_ring_free(ring) >= bytes)
            return true;
        // The unsigned subtraction stays right when the millisecond counter wraps during the wait.
        if (host_milliseconds() - start >= audio_wait_limit_ms) {
            // The card does not take the sound: a buffer that was taken away
            // is given back and takes the frame; otherwise the frame is lost.
            const bool restored = buffer.lost() && buffer.restore();
            start_over(ring, buffer);
            return restored;
        }
        buffer.pause();
    }
}

void copy_frame(const std::int16_t* samples, std::uint32_t bytes, void* part1, std::uint32_t size1, void* part2,
                std::uint32_t size2)
{
    const auto* from = reinterpret_cast<const std::uint8_t*>(samples);
    // The parts are trimmed to the frame: 100 bytes into parts of 60 and 80 copy 60, then 40.
    size1 = size1 < bytes ? size1 : bytes;
    size2 = size2 < bytes - size1 ? size2 : bytes - size1;
    if (part1)
        std::memcpy(part1, from, size1);
    if (part2)
        std::memcpy(part2, from + size1, size2);
}

} // namespace

// Resets everything but the running total of bytes played.
void audio_ring_restart(AudioRing& ring)
{
    const std::uint32_t played = ring.played_total;
    ring = AudioRing{};
    ring.played_total = played;
}

void audio_ring_observe(AudioRing& ring, std::uint32_t play, std::uint32_t write)
{
    play %= audio_ring_bytes;
    write %= audio_ring_bytes;
    // Movement is known only modulo the ring, so a full lap between two calls would count as
    // nothing.
    const std::uint32_t played = ring_distance(ring.play_cursor, play);
    ring.play_cursor = play;
    ring.played_total += played;
    // The card has played all that was queued, so writing resumes at its write cursor. The bytes
    // between the cursors count as queued: with 500 queued, 600 played and the write cursor 200
    // ahead, queued becomes 200. An empty queue always lands here.
    if (played >= ring.queued) {
        ring.write_offset = write;
        ring.queued = ring_distance(play, write);
    } else {
        ring.queued -= played;
    }
}

std::uint32_t audio_ring_free(const AudioRing& ring)
{
    return ring.queued >= audio_ring_bytes ? 0 : audio_ring_bytes - ring.queued;
}

// Measures from last_play_cursor, separate from the cursor that audio_ring_observe moves, so
// neither disturbs the other. The first call after a failed reading returns 0 and only sets the
// starting point.
std::int32_t audio_ring_samples_played(AudioRing& ring, bool ok, std::uint32_t play)
{
    if (!ok) {
        ring.cursor_valid = 0;
        return 0;
    }
    play %= audio_ring_bytes;
    const std::uint32_t bytes = ring_distance(ring.last_play_cursor, play);
    const std::int32_t count = ring.cursor_valid ? static_cast<std::int32_t>(bytes / 2) : 0;
    ring.last_play_cursor = play;
    ring.cursor_valid = 1;
    return count;
}

bool audio_ring_write(AudioRing& ring, AudioRingBuffer& buffer, const std::int16_t* samples, std::uint32_t bytes,
                      bool wait)
{
    // A frame larger than the ring could never find room.
    if (bytes == 0 || bytes > audio_ring_bytes)
        return false;
    if (wait && !wait_for_room(ring, buffer, bytes))
        return false;
    // The second pass happens only after a successful restore, and locks at the offset start_over
    // has just set.
    for (int attempt = 0; attempt < 2; ++attempt) {
        void* part1 = nullptr;
        void* part2 = nullptr;
        std::uint32_t size1 = 0;
        std::uint32_t size2 = 0;
        switch (buffer.lock(ring.write_offset, bytes, &part1, &size1, &part2, &size2)) {
        case AudioRingBuffer::LockResult::ok:
            copy_frame(samples, bytes, part1, size1, part2, size2);
            buffer.unlock(part1, size1, part2, size2);
            ring.write_offset = (ring.write_offset + bytes) % audio_ring_bytes;
            // Without the wait nothing has checked for room, so the count is capped at a full
            // ring.
            ring.queued = ring.queued + bytes > audio_ring_bytes ? audio_ring_bytes : ring.queued + bytes;
            return true;
        case AudioRingBuffer::LockResult::lost:
            // Once per frame: a buffer that stays lost costs a frame, never
            // the program.
            if (attempt > 0 || !buffer.restore())
                return false;
            start_over(ring, buffer);
            break;
        case AudioRingBuffer::LockResult::failed:
            return false;
        }
    }
    return false;
}
