#include "media/recorder.h"

#include <new>

#include "app/osd.h"
#include "app/paths.h"
#include "app/version.h"
#include "host/host.h"
#include "media/media_file.h"
#include "sound/ym2149.h"

SoundRecorder* g_active_recorder = nullptr;

namespace {

constexpr std::uint32_t sample_rate = 44100;
constexpr std::size_t frame_buffer_step = 262144;
constexpr std::int32_t samples_at_60 = sample_rate / 60;

// A player plays the file at the display's rate of most of its frames.
std::int32_t player_rate(const SoundRecorder& r) { return 2 * r.frames_at_60 > r.frames ? 60 : 50; }

void report(const char* format, const std::string& path)
{
    char text[400];
    std::snprintf(text, sizeof text, format, path.c_str());
    host_message_box(text, g_version_text, HostIcon::warning);
}

void remove_status_line(SoundRecorder& r)
{
    if (r.osd_slot != -1)
        osd_remove(r.osd_slot);
    r.osd_slot = -1;
}

// A WAV recording that cannot go on: its file is closed and removed, so no
// broken file is left, and the user is told.
void abandon_wav(SoundRecorder& r, const char* format)
{
    media_out_abandon(r.wav);
    remove_status_line(r);
    r.state = recorder_failed;
    report(format, r.path);
}

// The chip is heard when a tone or noise is enabled and a channel has a
// volume or follows the envelope.
bool audible(const std::uint8_t* regs)
{
    // A set bit among the low six of register 7 switches a tone or noise off: 0x3F is silence,
    // 0x3E leaves the tone of channel A on.
    return (regs[7] & 0x3F) != 0x3F && ((regs[8] | regs[9] | regs[10]) & 0x1F) != 0;
}

// One frame of registers appended; false when the buffer cannot grow.
bool append_frame(SoundRecorder& r, bool r13_written)
{
    // used counts this frame too, so the first frame (14 > 0) already reserves a step. The insert
    // below then has its room, which leaves reserve as the one call here that can run out of
    // memory.
    r.used += 14;
    if (r.used > r.capacity) {
        try {
            r.frame_buffer.reserve(r.capacity + frame_buffer_step);
        } catch (const std::bad_alloc&) {
            return false;
        }
        r.capacity += frame_buffer_step;
    }
    r.frame_buffer.insert(r.frame_buffer.end(), r.regs_last, r.regs_last + 14);
    // The format's mark for a frame without an envelope restart.
    if (!r13_written)
        r.frame_buffer.back() = 0xFF;
    return true;
}

// True when the frame was recorded; count is the frame's nominal number of
// samples, 735 for a frame of the 60 Hz display.
bool feed_ym(SoundRecorder& r, std::int32_t count)
{
    bool r13_written = false;
    ym_read_registers(r.regs_last, &r13_written);
    if (r.state == recorder_waiting) {
        if (!audible(r.regs_last))
            return false;
        remove_status_line(r);
        r.osd_slot = osd_add("", -1, 1);
        r.state = recorder_recording;
    }
    ++r.frames;
    if (count == samples_at_60)
        ++r.frames_at_60;
    if (!append_frame(r, r13_written)) {
        remove_status_line(r);
        r.capacity = 0;
        r.used = 0;
        r.frame_buffer = {};
        r.state = recorder_failed;
        osd_add("MEMORY ALLOC Error !!!", 2000, 1);
        return false;
    }
    return true;
}

// True unless the samples could not be written.
bool feed_wav(SoundRecorder& r, const std::int16_t* samples, std::int32_t count)
{
    if (!r.wav.file || media_out_write_samples(r.wav, samples, count))
        return true;
    abandon_wav(r, "ERROR: Unable to write %s !");
    return false;
}

bool finish_wav(SoundRecorder& r)
{
    if (!r.wav.file)
        return false;
    std::vector<std::uint8_t> header;
    wav_write_header(header, r.samples);
    media_out_rewrite_start(r.wav, header);
    const bool ok = media_out_finish(r.wav);
    if (!ok)
        report("ERROR: Unable to write %s !", r.path);
    return ok;
}

} // namespace

SoundRecorder* recorder_start(SoundRecorder& r, Ym2149* ym, bool wait)
{
    r.wait_for_ym = wait;
    r.ym = ym;
    r.frames = 0;
    r.frames_at_60 = 0;
    r.capacity = 0;
    r.used = 0;
    r.samples = 0;
    r.frame_buffer = {};
    r.wav = MediaOutFile{};
    r.last_second = -1;
    r.path = media_first_free_name("sound\\song_%03d%s", ym ? ".ym" : ".wav");

    if (ym && wait) {
        // Reading the registers now clears the chip's envelope-restart flag.
        ym_read_registers(r.regs_scratch, nullptr);
        r.osd_slot = osd_add("Waiting for YM Chip access...", -1, 1);
        r.state = recorder_waiting;
        return &r;
    }
    r.osd_slot = osd_add("", -1, 1);
    r.state = recorder_recording;
    if (!ym) {
        const std::vector<std::uint8_t> header_room(44, 0);
        if (!media_out_open(r.wav, shell_own_path(r.path.c_str())))
            abandon_wav(r, "ERROR: Unable to create %s !");
        else if (!media_out_write(r.wav, header_room.data(), header_room.size()))
            abandon_wav(r, "ERROR: Unable to write %s !");
    }
    return &r;
}

void recorder_feed(const std::int16_t* samples, std::int32_t count)
{
    if (!g_active_recorder)
        return;
    SoundRecorder& r = *g_active_recorder;
    if (r.state == recorder_failed)
        return;
    if (!(r.ym ? feed_ym(r, count) : feed_wav(r, samples, count)))
        return;
    const std::int32_t t = static_cast<std::int32_t>(r.samples / sample_rate);
    if (t != r.last_second) {
        char text[64];
        std::snprintf(text, sizeof text, "Recording %s file. (%d:%02d)", r.ym ? "YM" : "WAV", t / 60, t % 60);
        if (r.osd_slot != -1)
            osd_set_text(r.osd_slot, text);
        r.last_second = t;
    }
    r.samples += static_cast<std::uint32_t>(count);
}

bool recorder_stop(SoundRecorder& r)
{
    remove_status_line(r);
    if (r.state == recorder_waiting) {
        osd_add("Recording canceled.", 1000, 0);
        return true;
    }
    if (r.state != recorder_recording)
        return false;
    bool written = false;
    if (r.ym) {
        written = ym6_write(r.path, r.frame_buffer.data(), r.frames, player_rate(r));
        r.frame_buffer = {};
        r.capacity = 0;
        r.used = 0;
        if (!written)
            report("ERROR: Unable to create %s !", r.path);
    } else {
        written = finish_wav(r);
    }
    if (written) {
        char text[400];
        std::snprintf(text, sizeof text, "%s is saved.", r.path.c_str());
        osd_add(text, 2000, 0);
    }
    r.state = recorder_failed;
    return written;
}

void recorder_stop_active()
{
    if (!g_active_recorder)
        return;
    SoundRecorder* r = g_active_recorder;
    // Cleared before the stop, so that recorder_feed finds no recorder while messages are shown or
    // after the delete. The recorder must have been made with new.
    g_active_recorder = nullptr;
    recorder_stop(*r);
    delete r;
}

void wav_write_header(std::vector<std::uint8_t>& file, std::uint32_t n)
{
    auto tag = [&](const char* t) { file.insert(file.end(), t, t + 4); };
    tag("RIFF");
    // The file size less its first 8 bytes: 88,236 for 44,100 samples.
    media_put_le32(file, 36 + 2 * n);
    tag("WAVE");
    tag("fmt ");
    media_put_le32(file, 16);
    media_put_le16(file, 1); // PCM
    media_put_le16(file, 1); // one channel
    media_put_le32(file, sample_rate);
    media_put_le32(file, 2 * sample_rate);
    media_put_le16(file, 2);  // block align
    media_put_le16(file, 16); // bits per sample
    tag("data");
    media_put_le32(file, 2 * n);
}

bool ym6_write(const std::string& path, const std::uint8_t* frames, std::int32_t n, std::int32_t rate)
{
    std::vector<std::uint8_t> file;
    auto text = [&](const std::string& t) { file.insert(file.end(), t.c_str(), t.c_str() + t.size() + 1); };
    const std::uint32_t count = n > 0 ? static_cast<std::uint32_t>(n) : 0;
    for (const char c : std::string("YM6!LeOnArD!"))
        file.push_back(static_cast<std::uint8_t>(c));
    media_put_be32(file, count);
    media_put_be32(file, 1);       // interleaved register data
    media_put_be16(file, 0);       // no digidrums
    media_put_be32(file, 2000000); // the chip's clock
    media_put_be16(file, static_cast<std::uint16_t>(rate)); // player frame rate
    media_put_be32(file, 0);       // loop frame
    media_put_be16(file, 0);       // no additional data
    text(path);
    text("Unknown.");
    text(std::string("Generated with ") + g_version_text);
    std::vector<std::uint8_t> plane(count);
    for (int reg = 0; reg < 14; ++reg) {
        for (std::uint32_t j = 0; j < count; ++j)
            plane[j] = frames[j * 14 + reg];
        file.insert(file.end(), plane.begin(), plane.end());
    }
    file.insert(file.end(), 2 * static_cast<std::size_t>(count), 0); // the ports, registers 14 and 15
    for (const char c : std::string("End!"))
        file.push_back(static_cast<std::uint8_t>(c));
    return media_write_file(path, file);
}
