// The drive's five noises, made before the program starts by integer
// synthesis (the same samples on every host). The running motor is the
// base of them all: a hum of the spindle motor and its harmonics, turning
// at five revolutions a second, with the rush of air over the disk. Its
// loop holds a whole number of cycles of every part, so its end runs into
// its start. The spin-up plays the motor accelerating into the loop's
// first sample, the step and the seek put the head's clicks over the
// motor's last samples before its loop starts, and the spin-down plays it
// slowing down into silence.
#include <cstdint>

#include "sound/drivenoise.h"

namespace {

constexpr std::uint32_t sample_rate = 44100;
constexpr std::uint32_t spin_up_length = 17420;
constexpr std::uint32_t motor_length = 43252;
constexpr std::uint32_t step_length = 2211;
constexpr std::uint32_t seek_length = 13539;
constexpr std::uint32_t spin_down_length = 13182;

std::int16_t spin_up_samples[spin_up_length];
std::int16_t motor_samples[motor_length];
std::int16_t step_samples[step_length];
std::int16_t seek_samples[seek_length];
std::int16_t spin_down_samples[spin_down_length];

// sin of a phase (2^32 a turn) x 32,768: a parabola over each half turn with
// one correction step, good to a fraction of a percent.
std::int32_t sine(std::uint32_t phase)
{
    const std::int32_t a = static_cast<std::int32_t>(phase) >> 16; // -pi..pi as -32,768..32,767
    const std::int32_t y = (4 * a * (32768 - (a < 0 ? -a : a))) >> 15;
    const std::int32_t y_abs = y < 0 ? -y : y;
    return y + ((7373 * ((y * y_abs >> 15) - y)) >> 15);
}

// The phase step of a tone of f Hz.
constexpr std::uint32_t tone_step(std::uint32_t hz)
{
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(hz) << 32) / sample_rate);
}

// A reproducible white noise, -32,768..32,767.
struct Noise {
    std::uint32_t state;
    std::int32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<std::int32_t>(state >> 16) - 32768;
    }
};

std::int16_t to_sample(std::int32_t v)
{
    return static_cast<std::int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// The motor's hum: cycles per loop and level of each part.
struct HumPart {
    std::uint32_t cycles;
    std::int32_t level;
    std::uint32_t phase;
};
constexpr HumPart hum_parts[] = {
    {49, 900, 0x00000000}, {98, 1500, 0x40000000}, {147, 500, 0x9E000000}, {196, 650, 0x21000000},
    {294, 300, 0xC4000000}, {392, 180, 0x5A000000}, {590, 220, 0x13000000},
};
constexpr std::uint32_t spindle_cycles = 5; // 300 revolutions a minute

// The phase of a part making `cycles` turns per loop, at loop sample i.
std::uint32_t loop_phase(std::uint32_t cycles, std::uint32_t i)
{
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(cycles) * i % motor_length << 32) / motor_length);
}

void make_motor()
{
    // The air noise, low-passed; its first stretch fades in from the noise
    // that would follow the loop's end, so that the end runs on into it.
    constexpr std::uint32_t fade = 2048;
    static std::int32_t air[motor_length + fade];
    Noise noise{0x2545F491};
    std::int32_t smooth = 0;
    for (std::int32_t& a : air) {
        smooth += (noise.next() / 24 - smooth) >> 2;
        a = smooth;
    }
    for (std::uint32_t i = 0; i < motor_length; ++i) {
        std::int32_t hum = 0;
        for (const HumPart& p : hum_parts)
            hum += p.level * sine(loop_phase(p.cycles, i) + p.phase) >> 15;
        // The spindle sways the hum's level a quarter up and down.
        hum = hum * (32768 + (sine(loop_phase(spindle_cycles, i)) >> 2)) >> 15;
        const std::int32_t a = i < fade ? static_cast<std::int32_t>((static_cast<std::int64_t>(air[i]) * i +
                                                                     static_cast<std::int64_t>(air[motor_length + i]) *
                                                                         (fade - i)) /
                                                                    fade)
                                        : air[i];
        motor_samples[i] = to_sample(hum + a);
    }
}

// The motor at a position of its loop in 1/65,536 samples, between samples
// by a straight line.
std::int32_t motor_at(std::uint64_t position)
{
    const std::uint32_t i = static_cast<std::uint32_t>(position >> 16) % motor_length;
    const std::int32_t f = static_cast<std::int32_t>(position & 0xFFFF);
    const std::int32_t a = motor_samples[i];
    const std::int32_t b = motor_samples[(i + 1) % motor_length];
    return a + static_cast<std::int32_t>((static_cast<std::int64_t>(b - a) * f) >> 16);
}

constexpr std::uint64_t loop_span = static_cast<std::uint64_t>(motor_length) << 16;

// The motor speeds up from 15 % to full speed and from a tenth of its level
// to the full level, arriving at its loop's start as the clip ends: the
// positions are laid back from there.
void make_spin_up()
{
    std::uint64_t position = loop_span * 64; // any whole number of loops ahead
    for (std::uint32_t i = spin_up_length; i-- > 0;) {
        const std::uint64_t speed = 9830 + 55706ull * (i + 1) / spin_up_length;
        position -= speed;
        const std::int64_t level = 3277 + 29491ll * i / (spin_up_length - 1);
        spin_up_samples[i] = to_sample(static_cast<std::int32_t>(motor_at(position % loop_span) * level >> 15));
    }
}

// From the loop's start the motor slows down to a stop, fading out.
void make_spin_down()
{
    std::uint64_t position = 0;
    for (std::uint32_t i = 0; i < spin_down_length; ++i) {
        const std::int64_t left = spin_down_length - i; // what remains of the clip
        const std::int64_t level = 32768 * left / spin_down_length * left / spin_down_length;
        spin_down_samples[i] = to_sample(static_cast<std::int32_t>(motor_at(position % loop_span) * level >> 15));
        position += static_cast<std::uint64_t>(65536 * left / spin_down_length);
    }
}

// One head click: a knock of the head carriage ringing at two pitches with
// a short burst of noise, dying away with the given decay (x/65,536 a
// sample).
struct Click {
    std::uint32_t start;
    std::int32_t level;
    std::uint32_t low_hz, high_hz;
    std::int32_t decay;
};

void add_click(std::int32_t* out, std::uint32_t length, const Click& c, Noise& noise)
{
    std::int64_t envelope = static_cast<std::int64_t>(c.level) << 16;
    std::uint32_t low = 0, high = 0;
    for (std::uint32_t i = c.start; i < length && envelope > 65536; ++i) {
        const std::int32_t e = static_cast<std::int32_t>(envelope >> 16);
        const std::int32_t ring = sine(low) + (sine(high) * 3 >> 2) + (noise.next() >> 1);
        out[i] += static_cast<std::int32_t>(static_cast<std::int64_t>(ring) * e >> 16);
        low += tone_step(c.low_hz);
        high += tone_step(c.high_hz);
        envelope = envelope * c.decay >> 16;
    }
}

// The motor's last samples before its loop starts, as the bed of a head
// noise of `length` samples that hands over to the motor.
void lay_motor_bed(std::int32_t* out, std::uint32_t length)
{
    for (std::uint32_t i = 0; i < length; ++i)
        out[i] = motor_samples[(i + motor_length - length % motor_length) % motor_length];
}

// A single step of the head: one sharp click.
void make_step()
{
    static std::int32_t mix[step_length];
    lay_motor_bed(mix, step_length);
    Noise noise{0x9E3779B9};
    add_click(mix, step_length, {24, 6500, 1480, 3100, 65180}, noise);
    for (std::uint32_t i = 0; i < step_length; ++i)
        step_samples[i] = to_sample(mix[i]);
}

// A long seek: the head stepping every 3 ms over 80 tracks, then settling.
void make_seek()
{
    static std::int32_t mix[seek_length];
    lay_motor_bed(mix, seek_length);
    Noise noise{0x6C8E9CF5};
    constexpr std::uint32_t step_interval = sample_rate * 3 / 1000;
    for (std::uint32_t k = 0; k < 80; ++k) {
        const std::int32_t level = 3200 + (static_cast<std::int32_t>(noise.state >> 20) & 0x3FF);
        add_click(mix, seek_length, {24 + k * step_interval, level, 1900, 3500, 63300}, noise);
    }
    add_click(mix, seek_length, {24 + 80 * step_interval + 400, 4200, 1200, 2600, 65000}, noise);
    for (std::uint32_t i = 0; i < seek_length; ++i)
        seek_samples[i] = to_sample(mix[i]);
}

bool make_clips()
{
    make_motor();
    make_spin_up();
    make_spin_down();
    make_step();
    make_seek();
    return true;
}

[[maybe_unused]] const bool clips_made = make_clips();

} // namespace

constinit DriveNoise g_drivenoise = {
    {spin_up_samples, spin_up_length, 0, &g_drivenoise.motor},
    {motor_samples, motor_length, 0, &g_drivenoise.motor},
    {step_samples, step_length, 0, &g_drivenoise.motor},
    {seek_samples, seek_length, 0, &g_drivenoise.motor},
    {spin_down_samples, spin_down_length, 0, nullptr},
    nullptr,
};
