#include "sound/ym2149.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "media/snapshot_fields.h"

namespace {

std::uint32_t selected_value()
{
    const std::int32_t r = g_ym.psg_selected;
    return r >= 0 && r <= 15 ? g_ym.psg_regs[r] : 0xFFu;
}

// The longest gap a record holds. A frame is far shorter; the bound keeps
// the replay's fixed-point time within 32 bits, whatever the cycle times.
constexpr std::int32_t psg_max_delta = 0xFFFFF;

} // namespace

void ym_port_select(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    g_ym.psg_selected = static_cast<std::int32_t>(value & 0xFF);
}

std::uint32_t ym_port_read_data(std::uint32_t, const MemoryRegion*, std::int32_t) { return selected_value(); }

std::uint32_t ym_port_read_data_word(std::uint32_t, const MemoryRegion*, std::int32_t)
{
    return selected_value() << 8 | 0xFF;
}

void ym_port_write(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t cycle_time)
{
    Ym2149& ym = g_ym;
    const std::int32_t r = ym.psg_selected;
    if (r < 0 || r > 15)
        return;
    ym.psg_regs[r] = static_cast<std::uint8_t>(value);
    if (ym.psg_event_cursor == 0)
        ym.unlisted_writes = 0;
    if (ym.psg_event_cursor >= psg_event_capacity) {
        ym.unlisted_writes |= 1u << r;
        return;
    }
    const std::int32_t delta = std::clamp(cycle_time - ym.psg_event_time, 0, psg_max_delta);
    ym.psg_events[ym.psg_event_cursor++] = {delta, r, static_cast<std::int32_t>(value & 0xFF)};
    ym.psg_event_time += delta;
}

std::uint32_t ym_port_read_select(std::uint32_t, const MemoryRegion*, std::int32_t)
{
    return static_cast<std::uint32_t>(g_ym.psg_selected) & 0xFF;
}

std::uint32_t ym_port_read_select_word(std::uint32_t, const MemoryRegion*, std::int32_t)
{
    return (static_cast<std::uint32_t>(g_ym.psg_selected) & 0xFF) << 8 | 0xFF;
}

constexpr IoPageHandlers g_psg_io = [] {
    IoPageHandlers page = io_unmapped_page();
    for (unsigned select = 0; select < 256; select += 4) {
        const unsigned data = select + 2;
        page.read_byte[select] = ym_port_read_data;
        page.write_byte[select] = ym_port_select;
        page.read_word[select >> 1] = ym_port_read_data_word;
        page.write_word[select >> 1] = io_word_high_byte<ym_port_select>;
        page.read_byte[data] = ym_port_read_select;
        page.write_byte[data] = ym_port_write;
        page.read_word[data >> 1] = ym_port_read_select_word;
        page.write_word[data >> 1] = io_word_high_byte<ym_port_write>;
    }
    return page;
}();



namespace {

// The envelope's shapes as four phases of 16 steps: the first two are the
// first pass, the last two repeat for as long as the shape runs. A phase
// goes from level 15 x from to level 15 x to.
struct EnvelopePhase {
    std::uint8_t from, to;
};
constexpr EnvelopePhase down{1, 0}, up{0, 1}, low{0, 0}, high{1, 1};
constexpr EnvelopePhase envelope_phases[16][4] = {
    {down, low, low, low},   {down, low, low, low}, {down, low, low, low},   {down, low, low, low},
    {up, low, low, low},     {up, low, low, low},   {up, low, low, low},     {up, low, low, low},
    {down, down, down, down}, {down, low, low, low}, {down, up, down, up},   {down, high, high, high},
    {up, up, up, up},        {up, high, high, high}, {up, down, up, down},  {up, low, low, low},
};

// The level of each step of each shape: the first pass, then the repeated
// half.
constexpr auto envelope_table = [] {
    std::array<std::array<std::uint8_t, 64>, 16> table{};
    for (int shape = 0; shape < 16; ++shape)
        for (int phase = 0; phase < 4; ++phase)
            for (int k = 0; k < 16; ++k) {
                const EnvelopePhase p = envelope_phases[shape][phase];
                table[shape][16 * phase + k] = static_cast<std::uint8_t>(p.from * 15 + k * (p.to - p.from));
            }
    return table;
}();

constexpr std::uint32_t all_off = 0xFFFF;

void ym_tone_step(Ym2149& ym, int channel)
{
    const std::int32_t period = ym.regs[2 * channel + 1] * 256 + ym.regs[2 * channel];
    if (period <= 5) {
        // Too fast to be heard: the output stays high and the level plays
        // as a constant.
        ym.tone_step[channel] = 0;
        ym.tone_phase[channel] = 0x80000000u;
        return;
    }
    ym.tone_step[channel] =
        static_cast<std::uint32_t>(double(ym.chip_clock) / (double(ym.rate) * period * 8) * 2147483648.0);
}

void ym_noise_step(Ym2149& ym)
{
    const std::int32_t period = ym.regs[6];
    if (period < 3) {
        // The noise stops with its output high: it gates nothing.
        ym.noise_step = 0;
        ym.noise_acc = 0;
        ym.noise_out = all_off;
        return;
    }
    ym.noise_step = static_cast<std::uint32_t>(double(ym.chip_clock) / (double(ym.rate) * period * 8) * 32768.0);
}

void ym_write_mixer(Ym2149& ym, std::uint32_t v)
{
    ym.regs[7] = static_cast<std::int32_t>(v & 0xFF);
    for (int c = 0; c < 3; ++c) {
        ym.tone_off[c] = v >> c & 1 ? all_off : 0;
        ym.noise_off[c] = v >> (c + 3) & 1 ? all_off : 0;
    }
}

void ym_write_volume(Ym2149& ym, int channel, std::uint32_t v)
{
    ym.regs[8 + channel] = static_cast<std::int32_t>(v & 0x1F);
    ym.fixed_level[channel] = g_ym_volume_table[v & 0xF];
    ym.level_source[channel] = v & 0x10 ? Ym2149::envelope : Ym2149::fixed;
}

void ym_write_envelope_period(Ym2149& ym)
{
    const std::int32_t period = ym.regs[12] * 256 + ym.regs[11];
    // A period of 0 holds the envelope on its step.
    ym.envelope_step = period == 0 ? 0
                                   : static_cast<std::uint32_t>(static_cast<std::uint64_t>(
                                         double(ym.chip_clock) / (double(period) * ym.rate * 512) * 4294967296.0));
}

void ym_write_envelope_shape(Ym2149& ym, std::uint32_t v)
{
    ym.regs[13] = static_cast<std::int32_t>(v & 0xF);
    ym.envelope_shape = v & 0xF;
    ym.envelope_pos = 0;
    ym.envelope_repeat = 0;
    ym.r13_written = 1;
}

// One register write as the chip takes it; the ports (14, 15) make no sound.
void ym_write_register(Ym2149& ym, std::int32_t reg, std::uint32_t v)
{
    switch (reg) {
    case 0: case 1: case 2: case 3: case 4: case 5:
        ym.regs[reg] = static_cast<std::int32_t>(v & (reg & 1 ? 0x0F : 0xFF));
        ym_tone_step(ym, reg / 2);
        break;
    case 6:
        ym.regs[6] = static_cast<std::int32_t>(v & 0x1F);
        ym_noise_step(ym);
        break;
    case 7: ym_write_mixer(ym, v); break;
    case 8: case 9: case 10: ym_write_volume(ym, reg - 8, v); break;
    case 11: case 12:
        ym.regs[reg] = static_cast<std::int32_t>(v & 0xFF);
        ym_write_envelope_period(ym);
        break;
    case 13: ym_write_envelope_shape(ym, v); break;
    default: break;
    }
}

// Output samples from the generators as they stand, which move on by one
// sample after each; no register changes in between. The three channels
// add up below zero: -0x8000 plus up to three full levels. The generators
// run in locals, which the stores into the output cannot touch.
void ym_next_samples(Ym2149& ym, std::int32_t* output, std::int32_t count)
{
    const std::uint8_t* const envelope = envelope_table[ym.envelope_shape].data();
    const std::uint32_t noise_step = ym.noise_step;
    const std::uint32_t envelope_step = ym.envelope_step;
    std::uint32_t noise_acc = ym.noise_acc;
    std::uint32_t noise_lfsr = ym.noise_lfsr;
    std::uint32_t noise_out = ym.noise_out;
    std::uint32_t envelope_pos = ym.envelope_pos;
    std::uint32_t envelope_repeat = ym.envelope_repeat;
    std::uint32_t envelope_level = ym.envelope_level;
    std::uint32_t phase[3], step[3], tone_off[3], noise_off[3], fixed_level[3];
    bool follows_envelope[3];
    for (int c = 0; c < 3; ++c) {
        phase[c] = ym.tone_phase[c];
        step[c] = ym.tone_step[c];
        tone_off[c] = ym.tone_off[c];
        noise_off[c] = ym.noise_off[c];
        fixed_level[c] = ym.fixed_level[c];
        follows_envelope[c] = ym.level_source[c] == Ym2149::envelope;
    }
    std::int32_t min_sample = ym.min_sample;
    std::int32_t max_sample = ym.max_sample;
    for (std::int32_t k = 0; k < count; ++k) {
        if (noise_acc >= 65536) {
            // The 17-bit noise register: the new bit is bit 0 XOR bit 2, fed
            // in at the top; the output flips whenever that bit is 0.
            const std::uint32_t bit = (noise_lfsr ^ noise_lfsr >> 2) & 1;
            noise_lfsr = noise_lfsr >> 1 | bit << 16;
            if (bit == 0)
                noise_out ^= all_off;
            noise_acc &= 0xFFFF;
        }
        envelope_level = g_ym_volume_table[envelope[32 * envelope_repeat + (envelope_pos >> 27)]];
        std::int32_t s = -0x8000;
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t tone = phase[c] & 0x80000000u ? 0xFFFFFFFFu : 0;
            const std::uint32_t level = follows_envelope[c] ? envelope_level : fixed_level[c];
            s += static_cast<std::int32_t>((tone | tone_off[c]) & (noise_out | noise_off[c]) & level);
            phase[c] += step[c];
        }
        noise_acc += noise_step;
        envelope_pos += envelope_step;
        if (envelope_repeat == 0 && envelope_pos < envelope_step)
            envelope_repeat = 1; // the first pass is over: the repeated half plays from now on
        min_sample = std::min(min_sample, s);
        max_sample = std::max(max_sample, s);
        output[k] = s;
    }
    for (int c = 0; c < 3; ++c)
        ym.tone_phase[c] = phase[c];
    ym.noise_acc = noise_acc;
    ym.noise_lfsr = noise_lfsr;
    ym.noise_out = noise_out;
    ym.envelope_pos = envelope_pos;
    ym.envelope_repeat = envelope_repeat;
    ym.envelope_level = envelope_level;
    ym.min_sample = min_sample;
    ym.max_sample = max_sample;
}

// The frame's samples are centred between its extremes.
void ym_remove_dc_offset(const Ym2149& ym, std::int32_t* output, std::int32_t n)
{
    const std::int32_t offset = (ym.min_sample + ym.max_sample) >> 1;
    for (std::int32_t i = 0; i < n; ++i)
        output[i] -= offset;
}

// The reset of the mixer and the volumes; phases, steps and the envelope
// stay as they are.
void ym_reset_chip(Ym2149& ym)
{
    ym.regs[7] = 0x7F;
    for (int c = 0; c < 3; ++c) {
        ym.regs[8 + c] = 0;
        ym.tone_off[c] = all_off;
        ym.noise_off[c] = all_off;
        ym.fixed_level[c] = g_ym_volume_table[0];
        ym.level_source[c] = Ym2149::fixed;
    }
    ym.noise_out = all_off;
    ym.noise_lfsr = 1;
    ym.reset_requested = false;
}

} // namespace

constinit Ym2149 g_ym;

void ym_render(const PsgEvent* events, std::int32_t* output, std::int32_t n)
{
    if (n <= 0)
        return;
    Ym2149& ym = g_ym;
    // The machine is reset between frames: the writes of the frame that
    // follows come after the reset and are heard.
    if (ym.reset_requested)
        ym_reset_chip(ym);
    ym.min_sample = 0x7FFF;
    ym.max_sample = -0x8000;
    // Whatever the count, the samples span one frame: 881 samples of the
    // nominal rate.
    ym.sample_step = static_cast<std::uint32_t>(n == 881 ? ym.cycles_per_sample : ym.cycles_per_sample * 881 / n);
    if (ym.sample_time >= ym.sample_step)
        ym.sample_time = 0;

    // Each write is applied before the sample whose span holds its cycle.
    const PsgEvent* event = events;
    std::uint32_t t = static_cast<std::uint32_t>(event->delta) << 12;
    for (std::int32_t i = 0; i < n;) {
        const std::uint32_t r = ym.sample_step - ym.sample_time;
        if (event->delta != psg_event_end && r > t) {
            ym_write_register(ym, event->reg, static_cast<std::uint32_t>(event->value));
            ym.sample_time += t;
            ++event;
            t = static_cast<std::uint32_t>(event->delta) << 12;
            continue;
        }
        // The samples up to the next write, the first of them r away and
        // each other a whole sample step on, made in one run.
        std::int32_t count = n - i;
        if (event->delta != psg_event_end && ym.sample_step != 0)
            count = static_cast<std::int32_t>(std::min<std::uint32_t>(static_cast<std::uint32_t>(count),
                                                                      1 + (t - r) / ym.sample_step));
        ym_next_samples(ym, output + i, count);
        i += count;
        t -= r + static_cast<std::uint32_t>(count - 1) * ym.sample_step;
        ym.sample_time = 0;
    }
    // The writes of the frame's last cycles, after the last sample's clock
    // position or past the frame's end, are heard from the next frame on.
    for (; event->delta != psg_event_end; ++event)
        ym_write_register(ym, event->reg, static_cast<std::uint32_t>(event->value));
    // A frame that filled the list: the writes it could not hold leave the
    // registers at their newest values.
    if (events == ym.psg_events && event == ym.psg_events + psg_event_capacity)
        for (std::int32_t reg = 0; reg < 14; ++reg)
            if (ym.unlisted_writes >> reg & 1)
                ym_write_register(ym, reg, ym.psg_regs[reg]);

    ym_remove_dc_offset(ym, output, n);
}

void ym_request_reset() { g_ym.reset_requested = true; }

void ym_reset() { ym_reset_chip(g_ym); }

void ym_read_registers(std::uint8_t* destination, bool* r13_written)
{
    for (int r = 0; r < 14; ++r)
        destination[r] = static_cast<std::uint8_t>(g_ym.regs[r]);
    if (r13_written)
        *r13_written = g_ym.r13_written != 0;
    g_ym.r13_written = 0;
}

// Version 2 adds what the 68000 reads back, the sixteen registers as last
// written (the I/O ports among them) and the register selected, and
// whether a machine reset waits for the next frame to reset the chip.
// Saving, as a reading of the registers does, clears the R13 flag.
bool ym_save_state(SnapshotFile& file)
{
    SnapshotWriter writer{file};
    ym_fields(writer, g_ym);
    g_ym.r13_written = 0;
    return true;
}

// The loaded state replaces a reset that was waiting. A version-1 state
// leaves the 68000 reading the sound registers as the chip took them, and
// the ports and the selection as they are.
bool ym_load_state(SnapshotFile& file)
{
    const auto read = std::make_unique<Ym2149>(g_ym);
    SnapshotReader reader{file};
    ym_fields(reader, *read);
    if (file.failed)
        return false;
    if (!reader.since(2)) {
        std::copy(std::begin(read->regs), std::end(read->regs), read->psg_regs.begin());
        read->reset_requested = false;
    }
    for (std::int32_t reg = 0; reg < 14; ++reg)
        ym_write_register(g_ym, reg, static_cast<std::uint32_t>(read->regs[reg]));
    g_ym.psg_regs = read->psg_regs;
    g_ym.psg_selected = read->psg_selected & 0xFF;
    g_ym.reset_requested = read->reset_requested;
    return true;
}

void ym_io_reset()
{
    g_ym.psg_regs[7] = 0xFF;
    g_ym.psg_regs[8] = 0;
    g_ym.psg_regs[9] = 0;
    g_ym.psg_regs[10] = 0;
}
