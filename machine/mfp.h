// The MC68901 multi-function peripheral: its register page $FFFA00-$FFFAFF
// (the 24 registers at the odd addresses $FFFA01-$FFFA2F) and its four
// timers. The dispatch charges 4 wait cycles for every access to the page.
#pragma once

#include <cstdint>

#include "cpu/cpu.h"
#include "machine/clock.h"
#include "machine/io_page.h"

// The registers' offsets in the page.
enum MfpRegister : std::uint8_t {
    mfp_gpip = 0x01,
    mfp_aer = 0x03,
    mfp_ddr = 0x05,
    mfp_iera = 0x07,
    mfp_ierb = 0x09,
    mfp_ipra = 0x0B,
    mfp_iprb = 0x0D,
    mfp_isra = 0x0F,
    mfp_isrb = 0x11,
    mfp_imra = 0x13,
    mfp_imrb = 0x15,
    mfp_vr = 0x17,
    mfp_tacr = 0x19,
    mfp_tbcr = 0x1B,
    mfp_tcdcr = 0x1D,
    mfp_tadr = 0x1F,
    mfp_tbdr = 0x21,
    mfp_tcdr = 0x23,
    mfp_tddr = 0x25,
    mfp_scr = 0x27,
    mfp_ucr = 0x29,
    mfp_rsr = 0x2B,
    mfp_tsr = 0x2D,
    mfp_udr = 0x2F,
};

// One timer kept in CPU cycles. A timer runs only while its enable bit and
// its control register allow it; at each expiry the scheduler adds the
// period to next.
struct MfpTimer {
    std::int32_t period = 0;      // cycles per full count; 0 when stopped
    std::int32_t tick = 1;        // cycles per prescaler step; 1 when stopped
    std::int32_t next = 0;        // cycle time of the next expiry; 0 when stopped, -1 after the I/O reset
    std::uint8_t event_count = 0; // timer B: display lines left to count
};

// The timers.
enum MfpTimerIndex : std::uint8_t { mfp_timer_a, mfp_timer_b, mfp_timer_c, mfp_timer_d };

// At power-on the registers read 0 and everything around them all ones;
// GPIP shows the keyboard and floppy interrupt lines (bits 4 and 5) high,
// as nothing asserts them yet.
constexpr IoShadowPage mfp_power_on_page()
{
    IoShadowPage page{};
    for (unsigned i = 0; i < page.size(); ++i)
        page[i] = (i <= mfp_udr && (i & 1)) ? 0x00 : 0xFF;
    page[mfp_gpip] = 0x30;
    return page;
}

// The chip: its register page in ST byte order, each register at its odd
// offset, and its four timers by MfpTimerIndex. Its interrupt delivery
// keeps nothing beside the registers: what is pending, in service or
// masked is theirs.
struct Mfp {
    IoShadowPage regs = mfp_power_on_page();
    MfpTimer timer[4] = {};
};

extern Mfp g_mfp;

// The clocks: the CPU's and the MFP's, whose ratio turns the MFP's
// prescaler steps into CPU cycles.
inline constexpr std::int64_t g_cpu_clock_hz = 8021247;
inline constexpr std::int64_t g_mfp_clock_hz = 2457600;
// The prescaler divisors by control value (0 is never used), and for timers
// C and D the CPU cycles of one prescaler step, each p x 8,021,247 /
// 2,457,600 rounded down.
extern const std::int32_t g_mfp_prescale[8];
extern const std::int32_t g_mfp_prescale_cycles[8];

extern const IoPageHandlers g_mfp_io;

// Read handlers: the byte at the register's odd address; at the even
// address below it a word, the shadow byte of the even offset over the
// register's byte.
std::uint32_t mfp_read_gpip(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
std::uint32_t mfp_read_tadr(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
std::uint32_t mfp_read_tbdr(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
std::uint32_t mfp_read_tcdr(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
std::uint32_t mfp_read_tddr(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
std::uint32_t mfp_read_byte(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
std::uint32_t mfp_read_word(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);

// Write handlers: the register at the odd address takes the byte, or the
// low byte of a word written at the even address below it.
void mfp_write_register(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);
// GPIP keeps the levels of its input lines: the byte reaches only the pins
// that the data direction register makes outputs.
void mfp_write_gpip(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);
void mfp_write_iera(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);
void mfp_write_ierb(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);
void mfp_write_pending(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);
void mfp_write_vr(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);
void mfp_write_tacr(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);
void mfp_write_tbcr(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);
void mfp_write_tcdcr(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);
void mfp_write_tadr(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);
void mfp_write_tbdr(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);
void mfp_write_tcdr(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);
void mfp_write_tddr(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);

// What the IERB, TCDCR, TCDR and TDDR writes do once the byte is known.
void mfp_apply_ierb(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);
void mfp_apply_tcdcr(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);
void mfp_apply_tcdr(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);
void mfp_apply_tddr(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);

// An interrupt channel (0-15) and its bit in the four interrupt registers:
// the A registers hold channels 8-15, the B registers 0-7. Timer A's
// waiting interrupt is dropped, not kept, while the CPU's interrupt mask is
// 7; every other channel's waits.
struct MfpChannel {
    std::uint8_t enable, pending, in_service, mask, bit;
    std::int32_t number;
    bool lost_under_mask_7;
};

constexpr MfpChannel mfp_channel(std::int32_t c, bool lost_under_mask_7 = false)
{
    return c >= 8 ? MfpChannel{mfp_iera, mfp_ipra, mfp_isra, mfp_imra, std::uint8_t(1u << (c - 8)), c, lost_under_mask_7}
                  : MfpChannel{mfp_ierb, mfp_iprb, mfp_isrb, mfp_imrb, std::uint8_t(1u << c), c, lost_under_mask_7};
}

// The channels the machine's chips raise.
inline constexpr MfpChannel mfp_channel_timer_a = mfp_channel(13, true);
inline constexpr MfpChannel mfp_channel_timer_b = mfp_channel(8);
inline constexpr MfpChannel mfp_channel_fdc = mfp_channel(7);  // GPIP 5, the floppy controller
inline constexpr MfpChannel mfp_channel_acia = mfp_channel(6); // GPIP 4, the keyboard ACIA
inline constexpr MfpChannel mfp_channel_timer_c = mfp_channel(5);
inline constexpr MfpChannel mfp_channel_timer_d = mfp_channel(4);

// The in-service level that blocks the channels of the same or a lower
// number: 1 + the highest channel in service, 0 for none.
inline std::int32_t mfp_in_service_level()
{
    const std::uint32_t isr = static_cast<std::uint32_t>(g_mfp.regs[mfp_isra]) << 8 | g_mfp.regs[mfp_isrb];
    std::int32_t level = 0;
    for (std::uint32_t v = isr; v; v >>= 1)
        ++level;
    return level;
}

// The CPU took the channel's level-6 request: the in-service bit under
// software end of interrupt, and g_sched.last_event names the event it came
// from.
bool mfp_raise_channel(const MfpChannel& c, EventCode code);

inline bool mfp_bit_set(std::uint8_t reg, std::uint8_t bit) { return (g_mfp.regs[reg] & bit) != 0; }

// A channel whose interrupt waits in its pending bit goes to the CPU when it
// is enabled, unmasked and not blocked by a channel in service; true when it
// was queued (the pass then ends). Every pass asks it for five channels,
// hundreds of passes a frame: it is inlined into the pass.
[[gnu::always_inline]] inline bool mfp_deliver_pending(const SchedPass& pass, const MfpChannel& c, EventCode code)
{
    if (!mfp_bit_set(c.enable, c.bit) || !mfp_bit_set(c.pending, c.bit) || !mfp_bit_set(c.mask, c.bit) ||
        pass.in_service_level > c.number)
        return false;
    if (c.lost_under_mask_7 && (g_cpu_context.sr & 0x0700) == 0x0700) {
        g_mfp.regs[c.pending] &= static_cast<std::uint8_t>(~c.bit);
        return false;
    }
    if (!mfp_raise_channel(c, code))
        return false; // the level is still pending at the CPU: the bit waits
    g_mfp.regs[c.pending] &= static_cast<std::uint8_t>(~c.bit);
    return true;
}

// A chip's interrupt line (GPIP 4 or 5) fell: an enabled channel goes to
// the CPU at once when it can take it, else into its pending bit; a
// disabled one records nothing. True when it was queued.
bool mfp_raise_input(const SchedPass& pass, const MfpChannel& c, EventCode code);

// The channel's waiting interrupt is withdrawn.
inline void mfp_clear_pending(const MfpChannel& c) { g_mfp.regs[c.pending] &= static_cast<std::uint8_t>(~c.bit); }

// How a timer runs by its enable bit and its control register: the rule the
// scheduler's slots, the frame end's rebase, the restarts of timers A and
// B and the snapshot's checks share. A control byte whose mode bits are 0
// stops its timer whatever its other bits hold; timer A's event count and
// pulse width modes do not run it; timer B's event count and pulse width
// modes count display lines; timers C and D stop while bit 7 (C) or bit 3
// (D) of their control register is set.
enum class MfpTimerMode : std::uint8_t { stopped, delay, counts_lines };

inline MfpTimerMode mfp_timer_mode(const IoShadowPage& regs, MfpTimerIndex timer)
{
    const auto mode = [](bool runs) { return runs ? MfpTimerMode::delay : MfpTimerMode::stopped; };
    const std::uint8_t tcdcr = regs[mfp_tcdcr];
    switch (timer) {
    case mfp_timer_a: {
        const std::uint8_t tacr = regs[mfp_tacr];
        return mode((regs[mfp_iera] & 0x20) && (tacr & 0x0F) != 0 && (tacr & 0x18) == 0);
    }
    case mfp_timer_b: {
        const std::uint8_t tbcr = regs[mfp_tbcr];
        if (!(regs[mfp_iera] & 0x01) || (tbcr & 0x0F) == 0 || (tbcr & 0x10) != 0)
            return MfpTimerMode::stopped;
        return (tbcr & 0x08) ? MfpTimerMode::counts_lines : MfpTimerMode::delay;
    }
    case mfp_timer_c:
        return mode((regs[mfp_ierb] & 0x20) && (tcdcr & 0xF0) != 0 && (tcdcr & 0x80) == 0);
    case mfp_timer_d:
        return mode((regs[mfp_ierb] & 0x10) && (tcdcr & 0x0F) != 0 && (tcdcr & 0x08) == 0);
    }
    return MfpTimerMode::stopped;
}

// The timer's expiry time moves with the frame: it runs in delay mode.
inline bool mfp_timer_delays(MfpTimerIndex timer) { return mfp_timer_mode(g_mfp.regs, timer) == MfpTimerMode::delay; }

// A delay-mode timer's expiry: the next one a period later, and its
// interrupt signalled; true when it was queued.
bool mfp_expire(const SchedPass& pass, MfpTimer& timer, const MfpChannel& c, EventCode code);
// Timer B in event count mode counts the line event that the pass saw,
// while the display is active; the display ends after line 263 unless the
// bottom border is open. True when its interrupt was queued.
bool mfp_count_line(const SchedPass& pass);

// The scheduler's slots of the four timers: each carries out its expiry
// when it is due (or timer B's count of a line) and offers its next one;
// true when the interrupt was queued. They are served in every pass,
// hundreds of times a frame: the test of whether anything is due is
// inlined into the pass, the expiry is not.
[[gnu::always_inline]] inline bool mfp_run_timer(SchedPass& pass, MfpTimerIndex index, MfpTimer& timer,
                                                 const MfpChannel& c, EventCode code)
{
    if (mfp_timer_mode(g_mfp.regs, index) != MfpTimerMode::delay)
        return false;
    if (g_cpu_context.odometer >= timer.next && mfp_expire(pass, timer, c, code))
        return true;
    sched_offer(pass, timer.next, code);
    return false;
}

inline bool mfp_serve_timer_a(SchedPass& pass)
{
    return mfp_run_timer(pass, mfp_timer_a, g_mfp.timer[mfp_timer_a], mfp_channel_timer_a, event_timer_a);
}

// In event count mode timer B offers no time.
inline bool mfp_serve_timer_b(SchedPass& pass)
{
    if (mfp_timer_mode(g_mfp.regs, mfp_timer_b) == MfpTimerMode::counts_lines)
        return mfp_count_line(pass);
    return mfp_run_timer(pass, mfp_timer_b, g_mfp.timer[mfp_timer_b], mfp_channel_timer_b, event_timer_b);
}

inline bool mfp_serve_timer_c(SchedPass& pass)
{
    return mfp_run_timer(pass, mfp_timer_c, g_mfp.timer[mfp_timer_c], mfp_channel_timer_c, event_timer_c);
}

inline bool mfp_serve_timer_d(SchedPass& pass)
{
    return mfp_run_timer(pass, mfp_timer_d, g_mfp.timer[mfp_timer_d], mfp_channel_timer_d, event_timer_d);
}

// The I/O reset: every timer's next expiry -1 (tick and period stay), every
// channel enabled, nothing pending, in service or unmasked, the timers'
// control registers 0, the vector register 8. The data registers, GPIP,
// AER, DDR and the serial registers keep their values.
void mfp_io_reset();

// The "MFP!" snapshot chunk: the register page and the four timers, each
// timer's expiry time, step and period, timer B's with its line count.
template <class Io> void mfp_timer_fields(Io& io, MfpTimer& timer, bool counts_lines)
{
    io.i32(timer.next);
    io.i32(timer.tick);
    io.i32(timer.period);
    if (counts_lines)
        io.i32(timer.event_count);
    else
        io.skip(timer.event_count); // only timer B counts lines
}

template <class Io> void mfp_fields(Io& io, Mfp& mfp)
{
    io.version(1);
    io.bytes(mfp.regs);
    io.each(mfp.timer, [&mfp](Io& each_io, MfpTimer& timer) {
        mfp_timer_fields(each_io, timer, &timer == &mfp.timer[mfp_timer_b]);
    });
}

struct SnapshotFile;
bool mfp_save_chunk(SnapshotFile& file);
bool mfp_load_chunk(SnapshotFile& file);
