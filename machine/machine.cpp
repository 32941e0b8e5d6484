/*
 * Runs the emulated machine by steps and by frames. machine_step asks the scheduler for the next
 * event, then services an interrupt, runs the CPU or calls the caller's end_frame.
 * machine_end_frame closes the frame's raster and sound event lists, draws and mixes from them,
 * and only then rewinds them for the next frame, because drawing and mixing still read them. The
 * callbacks in MachineFrameHost are optional: each is tested for null before its call.
 */
#include "machine/machine.h"

#include <cstring>

#include "cpu/cpu.h"
#include "machine/config.h"
#include "machine/ikbd.h"
#include "machine/io.h"
#include "machine/memory.h"
#include "machine/sched.h"
#include "machine/shifter.h"
#include "machine/video.h"
#include "sound/dmasound.h"
#include "sound/drivenoise.h"
#include "sound/mixer.h"
#include "sound/ym2149.h"

MachineConfig g_machine_config;
void (*g_machine_notice)(std::int32_t line, const char* text) = nullptr;
std::int32_t g_mixed_samples = 0;
std::uint8_t g_interlace_field = 0;

namespace {

void mark(const MachineFrameHost& host, MachineFrameMark m)
{
    if (host.mark)
        host.mark(m);
}

// The frame's sound: the sound chip, the drive's noise and the DMA sound
// added up, filtered and clamped into g_output_samples.
void mix_chain(std::int32_t k)
{
    std::memset(g_mix_buffer, 0, sizeof(std::int32_t) * static_cast<std::size_t>(k));
    const MachineConfig& c = g_machine_config;
    if (c.ym_sound)
        ym_render(g_ym.psg_events, g_mix_buffer, k);
    if (c.drive_noise && !c.fast_disk)
        drivenoise_mix(g_mix_buffer, k);
    if (c.dma_sound)
        dmasound_mix(g_mix_buffer, k);
    if (c.low_pass)
        mixer_low_pass(g_mix_buffer, k);
    mixer_clamp(g_mix_buffer, g_output_samples, k);
}

void render_picture(const MachineFrameHost& host)
{
    std::int32_t pitch = 0;
    std::uint16_t* surface = host.lock_picture ? host.lock_picture(&pitch) : nullptr;
    if (!surface)
        return;
    // The interlaced output draws every other frame one host line lower.
    if (g_machine_config.render_mode == 2 && !g_machine_config.texture) {
        // The pitch counts bytes while the surface points to 16-bit pixels, so pitch / 2 moves
        // down exactly one line. The field flips only after a successful lock, so a frame without
        // a surface does not use up a turn.
        if (g_interlace_field)
            surface += pitch / 2;
        g_interlace_field ^= 1;
    }
    video_render_frame(surface, g_screen_shadow, pitch);
    if (g_machine_config.sound_scope)
        sched_draw_sound_scope(surface, pitch, g_mixed_samples);
    if (host.picture_drawn)
        host.picture_drawn(surface, pitch);
}

bool recording(const MachineFrameHost& host) { return host.recording && host.recording(); }

// Mixes the frame's samples for the sound output; a recorder always gets
// the frame's nominal count, also when the display paces the run and the
// output takes what the sound card played.
std::int32_t mix_sound(const MachineFrameHost& host, std::int32_t nominal, std::int32_t n)
{
    // On this path g_mixed_samples keeps its earlier count and a recorder gets nothing for the
    // frame.
    if (n <= 0 || n > mix_capacity)
        return 0; // a silent frame
    mark(host, MachineFrameMark::mix_begins);
    bool mixed = false;
    if (recording(host)) {
        mix_chain(nominal);
        g_mixed_samples = nominal;
        if (host.record)
            host.record(g_output_samples, nominal);
        // One mix serves both recorder and output when the counts match. With 882 nominal and 900
        // wanted, the recorder gets 882 samples, then the chain runs again for 900 and overwrites
        // g_output_samples.
        mixed = recording(host) && n == nominal;
    }
    if (!mixed) {
        mix_chain(n);
        g_mixed_samples = n;
    }
    mark(host, MachineFrameMark::mix_ends);
    return n;
}

// The next frame starts: its event lists empty, its screen memory copied for
// the renderer and watched for the 68000's writes.
void begin_frame()
{
    // Adding as unsigned lets the counter wrap after 2,147,483,647, where a signed increment would
    // be undefined.
    g_sched.frame_counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(g_sched.frame_counter) + 1);
    machine_start_event_lists();
    g_shifter.display_active = 0;
    g_shifter.top_border_open = 0;
    g_shifter.bottom_border_open = 0;
    g_sched.line_counter = 0;
    dmasound_begin_frame();
    sched_copy_screen();
    video_reset_line_windows();
}

} // namespace

MachineStepEnd machine_step(MachineStepMode mode, void (*end_frame)(), const std::uint8_t* stop_on_event)
{
    // The answer is -1 at the frame's end, 0 when an interrupt is due, and otherwise the cycles
    // until the next event.
    const std::int32_t e = sched_next_event();
    // No 68000 instruction takes fewer than 4 cycles, so a single instruction uses up this budget.
    std::int32_t budget = 4;
    switch (mode) {
    case MachineStepMode::slice:
        if (e == -1) {
            end_frame();
            return MachineStepEnd::frame_ended;
        }
        if (e == 0)
            return MachineStepEnd::interrupt;
        // An event already past (a timer shorter than the last instruction)
        // still runs one instruction, so the odometer never goes back.
        if (e > 0)
            budget = e;
        break;
    case MachineStepMode::instruction:
        if (e == 0) {
            cpu_service_interrupt_now();
            return MachineStepEnd::interrupt;
        }
        // Unlike in the other two modes, the frame's end does not return here: one instruction
        // still runs in the same step.
        if (e == -1)
            end_frame();
        break;
    case MachineStepMode::debug_instruction:
        if (e == -1) {
            end_frame();
            return MachineStepEnd::frame_ended;
        }
        if (e == 0) {
            cpu_service_interrupt_now();
            // A stop returns before cpu_execute. Without one, a frame end that has now come due is
            // handled first, and the step goes on to run an instruction.
            if (stop_on_event && stop_on_event[g_sched.last_event])
                return MachineStepEnd::stopped_at_interrupt;
            if (sched_next_event() == -1)
                end_frame();
        }
        break;
    }
    return cpu_execute(budget) == cpu_exit_budget_used ? MachineStepEnd::ran : MachineStepEnd::crashed;
}

// Both counts come to 44,100 samples a second: 882 x 50 and 735 x 60.
std::int32_t machine_frame_samples() { return g_shifter.frame_is_50hz ? 882 : 735; }

std::int32_t machine_end_frame(const MachineFrameHost& host)
{
    mark(host, MachineFrameMark::picture_begins);
    // The end marker must be in place before drawing, so that the list stops at this frame's last
    // event and not in entries left by an earlier one.
    g_shifter.raster_event_cursor->delta = raster_event_end;
    render_picture(host);
    mark(host, MachineFrameMark::picture_ends);

    g_ym.psg_events[g_ym.psg_event_cursor].delta = psg_event_end;
    const std::int32_t nominal = machine_frame_samples();
    const std::int32_t n = host.samples_wanted ? host.samples_wanted(nominal) : nominal;
    dmasound_end_frame();
    mark(host, MachineFrameMark::sound_ready);
    const std::int32_t written = mix_sound(host, nominal, n);

    sched_rebase();
    begin_frame();
    return written;
}

void machine_start_event_lists()
{
    g_ym.psg_event_cursor = 0;
    g_ym.psg_event_time = 0;
    g_shifter.raster_event_cursor = g_raster_events;
    g_shifter.raster_event_time = 0;
    // Keeps the base as it stands at the start of the frame, apart from later changes to
    // video_base.
    g_shifter.video_frame_base = g_shifter.video_base;
}

void machine_reset(bool cold)
{
    if (cold) { // power on: the reset vectors at 0-7 stay
        // At reset a 68000 loads its stack pointer from 0-3 and its program counter from 4-7, so
        // cpu_reset below depends on those bytes surviving.
        std::memset(g_ram_base + 8, 0, memory_ram_size - 8);
        ikbd_set_clock_from_host();
    }
    cpu_reset();
    io_reset();
    ym_request_reset();
    dmasound_reset();
    video_reset_line_offset();
}

void machine_notice(std::int32_t line, const char* text)
{
    if (g_machine_notice)
        g_machine_notice(line, text);
}

void sched_draw_sound_scope(std::uint16_t* surface, std::int32_t pitch, std::int32_t count)
{
    if (count < 8)
        return;
    auto* bytes = reinterpret_cast<std::uint8_t*>(surface);
    auto pixel = [&](std::int32_t line, std::int32_t x) -> std::uint16_t* {
        return reinterpret_cast<std::uint16_t*>(bytes + static_cast<std::ptrdiff_t>(line) * pitch) + x;
    };
    // A 16.16 fixed-point step spreads count samples over 400 columns: 882 gives 144,506, about
    // 2.2 samples a column. The product is taken in 64 bits because it would overflow 32 from a
    // count of 32,768.
    const std::uint32_t step = static_cast<std::uint32_t>((static_cast<std::int64_t>(count) * 65536) / 400);
    std::uint32_t pos = 0;
    for (std::int32_t x = 0; x < 400; ++x) {
        const std::int32_t a = static_cast<std::int8_t>(g_output_samples[pos >> 16] >> 8);
        pos += step;
        // After the last step the index can reach count itself; the remainder keeps it inside the
        // buffer when count equals mix_capacity.
        const std::int32_t b = static_cast<std::int8_t>(g_output_samples[(pos >> 16) % mix_capacity] >> 8);
        pixel(298, 2 * x)[0] = pixel(298, 2 * x)[1] = 0xFF00;
        const std::int32_t from = 44 + 2 * (127 - a);
        const std::int32_t to = 44 + 2 * (127 - b);
        const std::int32_t dir = to >= from ? 2 : -2;
        for (std::int32_t line = from, i = 0; i <= (a > b ? a - b : b - a); ++i, line += dir)
            pixel(line, 2 * x)[0] = pixel(line, 2 * x)[1] = 0xFFFF;
    }
}
