#include "machine/sched.h"

#include <cstdio>
#include <cstring>

#include "app/osd.h"
#include "app/profile.h"
#include "app/settings.h"
#include "cpu/cpu.h"
#include "cpu/io.h"
#include "cpu/memory.h"
#include "floppy/fdc.h"
#include "host/host.h"
#include "machine/acia.h"
#include "machine/ikbd.h"
#include "machine/mfp.h"
#include "machine/shifter.h"
#include "machine/video.h"
#include "media/recorder.h"
#include "media/snapshot.h"
#include "sound/dmasound.h"
#include "sound/drivenoise.h"
#include "sound/mixer.h"
#include "sound/ym2149.h"

std::int32_t g_last_event = 0;
std::int32_t g_vbl_next = 80;
std::int32_t g_hbl_next = 16;
std::int32_t g_line_event_next = 432;
std::int32_t g_line_counter = 0;
std::int32_t g_frame_counter = 330;
std::int32_t g_acia_next = 10016;
const std::int32_t g_line_jitter[line_jitter_size] = {0, 0, 0, 0, 4, 0, 4, 0, 0, 4, 0, 4, 0, 4, 0, 0, 4,
                                                      0, 4, 0, 4, 0, 0, 4, 0, 4, 0, 4, 0, 0, 4, 0, 4};
std::int32_t g_mixed_samples = 0;
std::uint8_t g_interlace_field = 0;

namespace {

// The motor keeps turning this long after a command has finished.
constexpr std::int32_t motor_run_on_cycles = 14400000;
constexpr std::int32_t keyboard_tick_cycles = 10016;

// The jitter of line event k of this frame. The remainder is taken in 0-32
// whatever the sign of the difference.
std::int32_t line_jitter(std::int32_t line)
{
    const std::int64_t i = (static_cast<std::int64_t>(g_frame_counter) - line) % line_jitter_size;
    return g_line_jitter[i < 0 ? i + line_jitter_size : i];
}

// An MFP channel (0-15) and its bit in the four interrupt registers: the A
// registers hold channels 8-15, the B registers 0-7.
struct MfpChannel {
    std::uint8_t enable, pending, in_service, mask, bit;
    std::int32_t number;
};

constexpr MfpChannel mfp_channel(std::int32_t c)
{
    return c >= 8 ? MfpChannel{mfp_iera, mfp_ipra, mfp_isra, mfp_imra, std::uint8_t(1u << (c - 8)), c}
                  : MfpChannel{mfp_ierb, mfp_iprb, mfp_isrb, mfp_imrb, std::uint8_t(1u << c), c};
}

constexpr MfpChannel channel_timer_a = mfp_channel(13);
constexpr MfpChannel channel_timer_b = mfp_channel(8);
constexpr MfpChannel channel_fdc = mfp_channel(7);
constexpr MfpChannel channel_acia = mfp_channel(6);
constexpr MfpChannel channel_timer_c = mfp_channel(5);
constexpr MfpChannel channel_timer_d = mfp_channel(4);

bool bit_set(std::uint8_t reg, std::uint8_t bit) { return (g_mfp_regs[reg] & bit) != 0; }

// The one pass of the scheduler: the in-service level that blocks the
// channels of the same or a lower number (1 + the highest channel in
// service, 0 for none) and the nearest event found so far.
struct Pass {
    std::int32_t in_service_level;
    std::int32_t nearest;
    bool line_event;
};

std::int32_t in_service_level()
{
    const std::uint32_t isr = static_cast<std::uint32_t>(g_mfp_regs[mfp_isra]) << 8 | g_mfp_regs[mfp_isrb];
    std::int32_t level = 0;
    for (std::uint32_t v = isr; v; v >>= 1)
        ++level;
    return level;
}

bool sr_mask_is_7() { return (g_cpu_context.sr & 0x0700) == 0x0700; }

// The CPU took the channel's level-6 request: the in-service bit under
// software end of interrupt, and the event it came from.
bool raise_channel(const MfpChannel& c, EventCode code)
{
    if (cpu_raise_interrupt(6, (g_mfp_regs[mfp_vr] & 0xF0) | c.number) != 0)
        return false;
    if (g_mfp_regs[mfp_vr] & 0x08)
        g_mfp_regs[c.in_service] |= c.bit;
    g_last_event = code;
    return true;
}

// A channel whose interrupt waits in its pending bit goes to the CPU when it
// is enabled, unmasked and not blocked by a channel in service; true when it
// was queued (the pass then ends). Every pass asks it for five channels,
// hundreds of passes a frame: it is inlined into the pass.
[[gnu::always_inline]] inline bool deliver_pending(const Pass& pass, const MfpChannel& c, EventCode code)
{
    if (!bit_set(c.enable, c.bit) || !bit_set(c.pending, c.bit) || !bit_set(c.mask, c.bit) ||
        pass.in_service_level > c.number)
        return false;
    if (!raise_channel(c, code))
        return false; // the level is still pending at the CPU: the bit waits
    g_mfp_regs[c.pending] &= static_cast<std::uint8_t>(~c.bit);
    return true;
}

// An enabled channel's event happened: to the CPU at once when it can take
// it, else into the pending bit. The timers' own expiries also wait while the
// CPU's interrupt mask is 7; true when it was queued.
bool signal(const Pass& pass, const MfpChannel& c, EventCode code, bool sr_test)
{
    if (bit_set(c.mask, c.bit) && pass.in_service_level <= c.number && !(sr_test && sr_mask_is_7()) &&
        raise_channel(c, code))
        return true;
    g_mfp_regs[c.pending] |= c.bit;
    return false;
}

void candidate(Pass& pass, std::int32_t time, EventCode code)
{
    if (time < pass.nearest) {
        pass.nearest = time;
        g_last_event = code;
    }
}

// A delay-mode timer: at its expiry the next one is a period later; true
// when the expiry's interrupt was queued.
bool run_timer(Pass& pass, MfpTimer& timer, const MfpChannel& c, EventCode code)
{
    if (g_cpu_context.odometer >= timer.next) {
        timer.next += timer.period;
        if (signal(pass, c, code, true))
            return true;
    }
    candidate(pass, timer.next, code);
    return false;
}

// The timers' run conditions, which the frame end's rebase shares. A
// control byte whose mode bits are 0 stops its timer, whatever its other
// bits hold.
bool timer_a_runs()
{
    const std::uint8_t tacr = g_mfp_regs[mfp_tacr];
    return bit_set(mfp_iera, 0x20) && (tacr & 0x0F) != 0 && (tacr & 0x18) == 0;
}

// Timer B counts display lines (event count) or delays.
bool timer_b_runs()
{
    const std::uint8_t tbcr = g_mfp_regs[mfp_tbcr];
    return bit_set(mfp_iera, 0x01) && (tbcr & 0x0F) != 0 && (tbcr & 0x10) == 0;
}

bool timer_b_delays() { return timer_b_runs() && (g_mfp_regs[mfp_tbcr] & 0x08) == 0; }

bool timer_c_runs()
{
    const std::uint8_t tcdcr = g_mfp_regs[mfp_tcdcr];
    return bit_set(mfp_ierb, 0x20) && (tcdcr & 0xF0) != 0 && (tcdcr & 0x80) == 0;
}

bool timer_d_runs()
{
    const std::uint8_t tcdcr = g_mfp_regs[mfp_tcdcr];
    return bit_set(mfp_ierb, 0x10) && (tcdcr & 0x0F) != 0 && (tcdcr & 0x08) == 0;
}

// The Timer B line event, at the end of every line's display: it counts
// the lines, and in event-count mode it is what Timer B counts.
void line_event(Pass& pass)
{
    const std::int32_t odometer = g_cpu_context.odometer;
    if (odometer >= g_line_event_next + line_jitter(g_line_counter)) {
        g_line_event_next += line_cycles;
        ++g_line_counter;
        pass.line_event = true;
        if (g_line_counter == 64)
            g_display_active = 1;
    }
    const std::int32_t t = g_line_event_next + line_jitter(g_line_counter);
    if (t < frame_cycles)
        candidate(pass, t, event_timer_b);
}

bool timer_b(Pass& pass)
{
    if (!timer_b_runs())
        return false;
    if (g_mfp_regs[mfp_tbcr] & 0x08) {
        // Event count: the displayed lines; the display ends after line 263
        // unless the bottom border is open.
        if (!g_display_active || !pass.line_event)
            return false;
        if (g_line_counter == 263 && !g_bottom_border_open)
            g_display_active = 0;
        if (--g_mfp_timer_b.event_count != 0)
            return false;
        g_mfp_timer_b.event_count = g_mfp_regs[mfp_tbdr];
        return signal(pass, channel_timer_b, event_timer_b, false);
    }
    return run_timer(pass, g_mfp_timer_b, channel_timer_b, event_timer_b);
}

// Timer A's waiting interrupt is dropped, not kept, while the CPU's mask is 7.
bool pending_timer_a(const Pass& pass)
{
    const MfpChannel& c = channel_timer_a;
    if (bit_set(c.enable, c.bit) && bit_set(c.pending, c.bit) && bit_set(c.mask, c.bit) &&
        pass.in_service_level <= c.number && sr_mask_is_7()) {
        g_mfp_regs[c.pending] &= static_cast<std::uint8_t>(~c.bit);
        return false;
    }
    return deliver_pending(pass, c, event_timer_a);
}

// The floppy controller's pending action, when its time has come.
bool floppy_action(Pass& pass)
{
    if (g_fdc.pending_action == 0)
        return false;
    if (g_cpu_context.odometer >= g_fdc.completion_time) {
        if (g_pending_dma_address != -1) {
            g_fdc.dma_address = g_pending_dma_address;
            g_pending_dma_address = -1;
        }
        switch (g_fdc.pending_action) {
        case 1: // the command finishes: status, interrupt line, then the motor runs on
            g_fdc.status = g_fdc.final_status;
            g_fdc.pending_action = 2;
            g_fdc.completion_time = g_cpu_context.odometer + motor_run_on_cycles;
            g_mfp_regs[mfp_gpip] &= static_cast<std::uint8_t>(~0x20);
            if (bit_set(mfp_ierb, channel_fdc.bit) && signal(pass, channel_fdc, event_fdc, false))
                return true;
            break;
        case 3:
            fdc_read_next_sector(g_fdc.completion_time);
            break;
        case 2: // the motor stops, sounding its spin-down from where it stands
            g_fdc.pending_action = 0;
            g_fdc.motor_on = 0;
            g_fdc.status = 0;
            g_current_clip = &g_clip_spin_down;
            g_mfp_regs[mfp_iprb] &= static_cast<std::uint8_t>(~channel_fdc.bit);
            break;
        default:
            break;
        }
    }
    candidate(pass, g_fdc.completion_time, event_fdc);
    return false;
}

// Every 10,016 cycles the keyboard processor's clock runs on, it scans the
// host's input, and a byte it has for the 68000 arrives in the keyboard
// ACIA.
bool keyboard_tick(Pass& pass)
{
    if (g_cpu_context.odometer >= g_acia_next) {
        g_acia_next += keyboard_tick_cycles;
        ikbd_run_clock(keyboard_tick_cycles);
        ikbd_scan_input();
        if (ikbd_has_byte()) {
            g_acia_regs[0] |= 0x81; // receive register full, interrupt request
            const std::uint8_t b = ikbd_pop_byte();
            g_acia_regs[2] = b;
            g_mfp_regs[mfp_gpip] &= static_cast<std::uint8_t>(~0x10);
            if (bit_set(mfp_ierb, channel_acia.bit) && signal(pass, channel_acia, event_acia, false))
                return true;
        }
    }
    candidate(pass, g_acia_next, event_acia);
    return false;
}

// The VBL and the HBL: autovectored levels 4 and 2. One whose level is still
// pending at the CPU is lost.
bool blank(Pass& pass, std::int32_t& next, std::int32_t step, std::int32_t level, EventCode code)
{
    if (g_cpu_context.odometer >= next) {
        next += step;
        if (cpu_raise_interrupt(level, -1) == 0) {
            g_last_event = code;
            return true;
        }
        return false;
    }
    candidate(pass, next, code);
    return false;
}

void frame_end();

} // namespace

std::int32_t sched_next_event()
{
    g_last_event = event_frame_end;
    if (g_cpu_context.odometer >= frame_cycles) {
        frame_end();
        return -1;
    }
    Pass pass{in_service_level(), frame_cycles, false};

    // The steps run in the order of priority of events that fall due
    // together; each returns at the first interrupt it queues.
    line_event(pass);
    if (deliver_pending(pass, channel_timer_b, event_timer_b) || timer_b(pass))
        return 0;
    if (pending_timer_a(pass) || (timer_a_runs() && run_timer(pass, g_mfp_timer_a, channel_timer_a, event_timer_a)))
        return 0;
    if (deliver_pending(pass, channel_fdc, event_fdc) || floppy_action(pass))
        return 0;
    if (deliver_pending(pass, channel_acia, event_acia) || keyboard_tick(pass))
        return 0;
    if (deliver_pending(pass, channel_timer_c, event_timer_c) ||
        (timer_c_runs() && run_timer(pass, g_mfp_timer_c, channel_timer_c, event_timer_c)))
        return 0;
    if (deliver_pending(pass, channel_timer_d, event_timer_d) ||
        (timer_d_runs() && run_timer(pass, g_mfp_timer_d, channel_timer_d, event_timer_d)))
        return 0;
    if (blank(pass, g_vbl_next, frame_cycles, 4, event_vbl))
        return 0;
    if (blank(pass, g_hbl_next, line_cycles, 2, event_hbl))
        return 0;
    const std::int64_t cycles = static_cast<std::int64_t>(pass.nearest) - g_cpu_context.odometer + 3;
    return static_cast<std::int32_t>(cycles & ~std::int64_t{3});
}

namespace {

// The frame's sound: the sound chip, the drive's noise and the DMA sound
// added up, filtered and clamped into g_output_samples.
void mix_chain(std::int32_t k)
{
    std::memset(g_mix_buffer, 0, sizeof(std::int32_t) * static_cast<std::size_t>(k));
    if (YMSound)
        ym_render(g_psg_events, g_mix_buffer, k);
    if (DiskSound && FastDisk == 0)
        drivenoise_mix(g_mix_buffer, k);
    if (bDacSound)
        dmasound_mix(g_mix_buffer, k);
    if (bLowPass)
        mixer_low_pass(g_mix_buffer, k);
    mixer_clamp(g_mix_buffer, g_output_samples, k);
}

void render_picture()
{
    std::int32_t pitch = 0;
    std::uint16_t* surface = display_lock_for_drawing(&pitch);
    if (!surface)
        return;
    // The interlaced output draws every other frame one host line lower.
    if (g_softwareMode == 2 && !bUseTexture) {
        if (g_interlace_field)
            surface += pitch / 2;
        g_interlace_field ^= 1;
    }
    video_render_frame(surface, g_screen_shadow, pitch);
    if (bSoundDebug)
        sched_draw_sound_scope(surface, pitch, g_mixed_samples);
    if (bProfile)
        osd_draw_all(surface, pitch / 2);
    display_end_frame();
}

// Mixes the frame's samples and hands them to the sound output; a recorder
// always gets the frame's nominal count, also when the display paces the
// run and the output takes what the sound card played.
void output_sound(std::int32_t nominal, std::int32_t n, bool wait)
{
    if (n <= 0 || n > mix_capacity)
        return; // a silent frame
    prof_start(g_profile_timer_sound);
    bool mixed = false;
    if (g_active_recorder) {
        mix_chain(nominal);
        g_mixed_samples = nominal;
        recorder_feed(g_output_samples, nominal);
        mixed = g_active_recorder && n == nominal;
    }
    if (!mixed) {
        mix_chain(n);
        g_mixed_samples = n;
    }
    prof_stop(g_profile_timer_sound);
    audio_write(g_output_samples, 2 * n, wait);
}

void show_profile()
{
    const float t = g_profile_timer_total.average_ms;
    const float g = g_profile_timer_graphics.average_ms;
    const float s = g_profile_timer_sound.average_ms;
    char text[96];
    std::snprintf(text, sizeof text, "T:%.02f C:%.02f G:%.02f S:%.02f", t, t - (g + s), g, s);
    osd_set_text(1, text);
}

// Every time that carries over into the next frame moves back by one frame
// with the odometer; the line events and the VBL restart from fixed times.
void rebase_times()
{
    g_cpu_context.odometer -= frame_cycles;
    if (timer_a_runs())
        g_mfp_timer_a.next -= frame_cycles;
    if (timer_b_delays())
        g_mfp_timer_b.next -= frame_cycles;
    if (timer_c_runs())
        g_mfp_timer_c.next -= frame_cycles;
    if (timer_d_runs())
        g_mfp_timer_d.next -= frame_cycles;
    if (g_fdc.pending_action != 0)
        g_fdc.completion_time -= frame_cycles;
    g_acia_next -= frame_cycles;
    g_hbl_next -= frame_cycles;
    g_vbl_next = 80;
}

// The next frame starts: its event lists empty, its screen memory copied for
// the renderer and watched for the 68000's writes.
void begin_frame()
{
    g_psg_event_cursor = g_psg_events;
    g_raster_event_cursor = g_raster_events;
    g_line_event_next = 432 + line_jitter(0);
    g_frame_counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(g_frame_counter) + 1);
    g_video_frame_base = g_video_base;
    g_psg_event_time = 0;
    g_display_active = 0;
    g_top_border_open = 0;
    g_bottom_border_open = 0;
    g_line_counter = 0;
    g_raster_event_time = 0;
    dmasound_begin_frame();
    sched_copy_screen();
    video_reset_line_windows();
}

void frame_end()
{
    prof_start(g_profile_timer_graphics);
    g_raster_event_cursor->delta = 0x7FFFFFFF;
    render_picture();
    prof_stop(g_profile_timer_graphics);
    display_present();

    g_psg_event_cursor->delta = 0x7FFFFF;
    const std::int32_t nominal = g_frame_is_50hz ? 882 : 735;
    std::int32_t n = nominal;
    bool wait = true;
    if (ForceVBLSync && bFullscreen) {
        n = audio_samples_played();
        wait = false;
    }
    dmasound_end_frame();
    prof_stop(g_profile_timer_total);
    output_sound(nominal, n, wait);
    prof_start(g_profile_timer_total);

    input_poll_joystick();
    if (bProfile)
        show_profile();
    rebase_times();
    begin_frame();
}

} // namespace

void sched_copy_screen()
{
    std::memcpy(g_screen_shadow, g_ram_base + (g_video_frame_base & 0x3FFFFF), screen_shadow_size);
    g_screen_shadow_base = g_video_frame_base;
    bus_move_screen_window(g_video_frame_base);
}

void machine_reset(bool cold)
{
    if (cold) { // power on: the reset vectors at 0-7 stay
        std::memset(g_ram_base + 8, 0, memory_ram_size - 8);
        ikbd_set_clock_from_host();
    }
    cpu_reset();
    io_reset();
    ym_request_reset();
    dmasound_reset();
    video_reset_line_offset();
}

void sched_draw_sound_scope(std::uint16_t* surface, std::int32_t pitch, std::int32_t count)
{
    if (count < 8)
        return;
    auto* bytes = reinterpret_cast<std::uint8_t*>(surface);
    auto pixel = [&](std::int32_t line, std::int32_t x) -> std::uint16_t* {
        return reinterpret_cast<std::uint16_t*>(bytes + static_cast<std::ptrdiff_t>(line) * pitch) + x;
    };
    const std::uint32_t step = static_cast<std::uint32_t>((static_cast<std::int64_t>(count) * 65536) / 400);
    std::uint32_t pos = 0;
    for (std::int32_t x = 0; x < 400; ++x) {
        const std::int32_t a = static_cast<std::int8_t>(g_output_samples[pos >> 16] >> 8);
        pos += step;
        const std::int32_t b = static_cast<std::int8_t>(g_output_samples[(pos >> 16) % mix_capacity] >> 8);
        pixel(298, 2 * x)[0] = pixel(298, 2 * x)[1] = 0xFF00;
        const std::int32_t from = 44 + 2 * (127 - a);
        const std::int32_t to = 44 + 2 * (127 - b);
        const std::int32_t dir = to >= from ? 2 : -2;
        for (std::int32_t line = from, i = 0; i <= (a > b ? a - b : b - a); ++i, line += dir)
            pixel(line, 2 * x)[0] = pixel(line, 2 * x)[1] = 0xFFFF;
    }
}

namespace {

// The word of the chunk that nothing uses, carried from load to save.
std::int32_t g_sched_reserved = 0;

bool within_reach(std::int32_t t) { return t >= -frame_cycles && t <= 3 * frame_cycles; }

} // namespace

bool sched_save_chunk(SnapshotFile& file)
{
    snapshot_write_int(file, 1);
    snapshot_write_int(file, g_last_event);
    snapshot_write_int(file, g_acia_next);
    snapshot_write_int(file, g_vbl_next);
    snapshot_write_int(file, g_line_counter);
    snapshot_write_int(file, g_sched_reserved);
    snapshot_write_int(file, g_hbl_next);
    snapshot_write_int(file, g_line_event_next);
    snapshot_write_int(file, g_frame_counter);
    return true;
}

// Times that do not lie within reach of the frame refuse the chunk, as
// they would hold the scheduler in one place for a very long time.
bool sched_load_chunk(SnapshotFile& file)
{
    snapshot_read_int(file);
    std::int32_t v[8];
    for (std::int32_t& field : v)
        field = snapshot_read_int(file);
    const auto [last, acia, vbl, line, reserved, hbl, line_event, frame] = v;
    if (file.failed || last < 0 || last > event_frame_end || line < 0 || line > frame_lines ||
        !within_reach(acia) || !within_reach(vbl) || !within_reach(hbl) || !within_reach(line_event))
        return false;
    g_last_event = last;
    g_acia_next = acia;
    g_vbl_next = vbl;
    g_line_counter = line;
    g_sched_reserved = reserved;
    g_hbl_next = hbl;
    g_line_event_next = line_event;
    g_frame_counter = frame;
    return true;
}
