#include "machine/sched.h"

#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

#include "cpu/cpu.h"
#include "floppy/fdc.h"
#include "machine/acia.h"
#include "machine/memory.h"
#include "machine/mfp.h"
#include "machine/shifter.h"
#include "machine/video.h"
#include "media/snapshot_fields.h"

const std::int32_t g_line_jitter[line_jitter_size] = {0, 0, 0, 0, 4, 0, 4, 0, 0, 4, 0, 4, 0, 4, 0, 0, 4,
                                                      0, 4, 0, 4, 0, 0, 4, 0, 4, 0, 4, 0, 0, 4, 0, 4};

namespace {

// The jitter of line event k of this frame. The remainder is taken in 0-32
// whatever the sign of the difference.
[[gnu::always_inline]] inline std::int32_t line_jitter(std::int32_t line)
{
    const std::int64_t i = (static_cast<std::int64_t>(g_sched.frame_counter) - line) % line_jitter_size;
    return g_line_jitter[i < 0 ? i + line_jitter_size : i];
}

// The frame end is due once the odometer reaches the frame's length.
[[gnu::always_inline]] inline bool frame_due(SchedPass& pass)
{
    if (g_cpu_context.odometer >= frame_cycles) {
        pass.frame_due = true;
        return true;
    }
    sched_offer(pass, frame_cycles, event_frame_end);
    return false;
}

// The Timer B line event, at the end of every line's display: it counts
// the lines, and in event-count mode it is what Timer B counts. The last
// line's event of a frame is not offered: the next frame restarts them.
[[gnu::always_inline]] inline bool line_event(SchedPass& pass)
{
    if (g_cpu_context.odometer >= g_sched.line_event_next + line_jitter(g_sched.line_counter)) {
        g_sched.line_event_next += line_cycles;
        ++g_sched.line_counter;
        pass.line_event = true;
        if (g_sched.line_counter == 64)
            g_shifter.display_active = 1;
    }
    const std::int32_t t = g_sched.line_event_next + line_jitter(g_sched.line_counter);
    if (t < frame_cycles)
        sched_offer(pass, t, event_timer_b);
    return false;
}

// The VBL and the HBL: autovectored levels 4 and 2. One whose level is still
// pending at the CPU is lost.
[[gnu::always_inline]] inline bool blank(SchedPass& pass, std::int32_t& next, std::int32_t step, std::int32_t level, EventCode code)
{
    if (g_cpu_context.odometer >= next) {
        next += step;
        if (cpu_raise_interrupt(level, -1) == 0) {
            g_sched.last_event = code;
            return true;
        }
        return false;
    }
    sched_offer(pass, next, code);
    return false;
}

[[gnu::always_inline]] inline bool vbl(SchedPass& pass)
{
    return blank(pass, g_sched.vbl_next, frame_cycles, 4, event_vbl);
}

[[gnu::always_inline]] inline bool hbl(SchedPass& pass)
{
    return blank(pass, g_sched.hbl_next, line_cycles, 2, event_hbl);
}

std::int32_t first_line_event() { return 432 + line_jitter(0); }
std::int32_t first_vbl() { return 80; }

// A slot of the scheduler: a timed source of the machine, served in the
// order of this table, which is the priority of events that fall due
// together. A pass first hands the CPU the waiting interrupt of the slot's
// MFP channel, when it has one, then calls the chip's service, which carries
// out what is due at the odometer and offers its next time; true from
// either ends the pass (an interrupt was queued, or the frame is due). At
// the frame end the time that the chip keeps for its next event moves back
// with the odometer while the slot says that it carries over, or restarts
// from the slot's own time.
struct SchedSlot {
    const char* name;
    EventCode code;
    const MfpChannel* channel;  // or nullptr
    bool (*serve)(SchedPass& pass);
    std::int32_t* time;         // nullptr for the frame end, which stays
    bool (*carries_over)();     // nullptr: always
    std::int32_t (*restart)();  // nullptr: the time carries over
};

constexpr SchedSlot slots[] = {
    {"frame end", event_frame_end, nullptr, frame_due, nullptr, nullptr, nullptr},
    {"Timer B line event", event_timer_b, nullptr, line_event, &g_sched.line_event_next, nullptr, first_line_event},
    {"Timer B", event_timer_b, &mfp_channel_timer_b, mfp_serve_timer_b, &g_mfp.timer[mfp_timer_b].next,
     [] { return mfp_timer_delays(mfp_timer_b); }, nullptr},
    {"Timer A", event_timer_a, &mfp_channel_timer_a, mfp_serve_timer_a, &g_mfp.timer[mfp_timer_a].next,
     [] { return mfp_timer_delays(mfp_timer_a); }, nullptr},
    {"floppy controller", event_fdc, &mfp_channel_fdc, fdc_serve, &g_fdc.completion_time, fdc_action_waits, nullptr},
    {"keyboard tick", event_acia, &mfp_channel_acia, acia_serve_keyboard_tick, &g_acia.next, nullptr, nullptr},
    {"Timer C", event_timer_c, &mfp_channel_timer_c, mfp_serve_timer_c, &g_mfp.timer[mfp_timer_c].next,
     [] { return mfp_timer_delays(mfp_timer_c); }, nullptr},
    {"Timer D", event_timer_d, &mfp_channel_timer_d, mfp_serve_timer_d, &g_mfp.timer[mfp_timer_d].next,
     [] { return mfp_timer_delays(mfp_timer_d); }, nullptr},
    {"VBL", event_vbl, nullptr, vbl, &g_sched.vbl_next, nullptr, first_vbl},
    {"HBL", event_hbl, nullptr, hbl, &g_sched.hbl_next, nullptr, nullptr},
};

// One slot of a pass, its calls direct (the table is known when this is
// compiled): the waiting interrupt of its channel, then its service.
template <std::size_t I>
[[gnu::always_inline]] inline bool serve_slot(SchedPass& pass)
{
    constexpr const SchedSlot& slot = slots[I];
    if (slot.channel && mfp_deliver_pending(pass, *slot.channel, slot.code))
        return true;
    return slot.serve(pass);
}

template <std::size_t... I>
bool serve_slots(SchedPass& pass, std::index_sequence<I...>)
{
    return (serve_slot<I>(pass) || ...);
}

} // namespace

std::int32_t sched_next_event()
{
    g_sched.last_event = event_frame_end;
    SchedPass pass{mfp_in_service_level(), std::numeric_limits<std::int32_t>::max(), false, false};
    // The slots in turn; the pass ends at the first that queues an interrupt.
    if (serve_slots(pass, std::make_index_sequence<std::size(slots)>{}))
        return pass.frame_due ? -1 : 0;
    const std::int64_t cycles = static_cast<std::int64_t>(pass.nearest) - g_cpu_context.odometer + 3;
    return static_cast<std::int32_t>(cycles & ~std::int64_t{3});
}

void sched_rebase()
{
    g_cpu_context.odometer -= frame_cycles;
    for (const SchedSlot& slot : slots) {
        if (!slot.time)
            continue;
        if (slot.restart)
            *slot.time = slot.restart();
        else if (!slot.carries_over || slot.carries_over())
            *slot.time -= frame_cycles;
    }
}

void sched_copy_screen()
{
    std::memcpy(g_screen_shadow, g_ram_base + (g_shifter.video_frame_base & 0x3FFFFF), screen_shadow_size);
    g_screen_shadow_base = g_shifter.video_frame_base;
    bus_move_screen_window(g_shifter.video_frame_base);
}

namespace {

bool within_reach(std::int32_t t) { return t >= -frame_cycles && t <= 3 * frame_cycles; }

} // namespace

bool sched_save_chunk(SnapshotFile& file)
{
    return snapshot_save_fields(file, sched_fields<SnapshotWriter>, g_sched, g_acia);
}

// Times that do not lie within reach of the frame refuse the chunk, as
// they would hold the scheduler in one place for a very long time.
bool sched_load_chunk(SnapshotFile& file)
{
    const auto check = [](const Sched& sched, const Acia& acia) {
        return sched.last_event >= 0 && sched.last_event <= event_frame_end && sched.line_counter >= 0 &&
               sched.line_counter <= frame_lines && within_reach(acia.next) && within_reach(sched.vbl_next) &&
               within_reach(sched.hbl_next) && within_reach(sched.line_event_next);
    };
    return snapshot_load_fields(file, sched_fields<SnapshotReader>, check, g_sched, g_acia);
}
