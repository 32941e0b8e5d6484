#include "machine/mfp.h"

#include "cpu/cpu.h"
#include "machine/shifter.h"
#include "media/snapshot_fields.h"

constinit Mfp g_mfp{};

namespace {

constexpr unsigned register_offset(std::uint32_t address) { return (address & 0xFF) | 1; }

// A register's byte as the read gives it: at the odd address alone, at the
// even one below the low half of a word whose high half is the shadow byte.
std::uint32_t as_read(std::uint32_t address, std::uint32_t byte)
{
    if (address & 1)
        return byte;
    return static_cast<std::uint32_t>(g_mfp.regs[address & 0xFE]) << 8 | byte;
}

std::uint32_t stored(std::uint32_t address) { return as_read(address, g_mfp.regs[register_offset(address)]); }

void store(std::uint32_t address, std::uint32_t value)
{
    g_mfp.regs[register_offset(address)] = static_cast<std::uint8_t>(value);
}

std::uint8_t reg(MfpRegister r) { return g_mfp.regs[r]; }

// A data register's count: 0 counts as 256.
std::int64_t count_of(std::uint8_t data) { return data ? data : 256; }

void stop(MfpTimer& timer)
{
    timer.tick = 1;
    timer.period = 0;
    timer.next = 0;
}

// Timers A and B count the MFP's clock: a full count of d steps of
// prescaler p is d x p x 8,021,247 / 2,457,600 CPU cycles, rounded down once.
void rate_a_b(MfpTimer& timer, std::uint8_t control, std::uint8_t data)
{
    const std::int64_t p = g_mfp_prescale[control & 7];
    timer.tick = static_cast<std::int32_t>(p * g_cpu_clock_hz / g_mfp_clock_hz);
    timer.period = static_cast<std::int32_t>(count_of(data) * p * g_cpu_clock_hz / g_mfp_clock_hz);
}

// Timers C and D count whole prescaler steps of a rounded length, so they
// run slightly faster than A and B at the same settings.
void rate_c_d(MfpTimer& timer, unsigned value, std::uint8_t data)
{
    timer.tick = g_mfp_prescale_cycles[value & 7];
    timer.period = static_cast<std::int32_t>(timer.tick * count_of(data));
}

void start_a_b(MfpTimer& timer, std::uint8_t control, MfpRegister data, std::int32_t t)
{
    rate_a_b(timer, control, reg(data));
    timer.next = t + timer.period;
}

void start_c_d(MfpTimer& timer, unsigned value, MfpRegister data, std::int32_t t)
{
    rate_c_d(timer, value, reg(data));
    timer.next = t + timer.period;
}

// Timer C or D runs at its prescaler value while it is enabled and the
// value is not 0; otherwise it stops.
void restart_c_d(MfpTimer& timer, bool enabled, unsigned value, MfpRegister data, std::int32_t t)
{
    if (enabled && value)
        start_c_d(timer, value, data, t);
    else
        stop(timer);
}

// Timer A restarts from its control register as it stands.
void restart_timer_a(std::int32_t t)
{
    if (mfp_timer_mode(g_mfp.regs, mfp_timer_a) == MfpTimerMode::delay)
        start_a_b(g_mfp.timer[mfp_timer_a], reg(mfp_tacr), mfp_tadr, t);
    else
        stop(g_mfp.timer[mfp_timer_a]);
    cpu_release_timeslice();
}

// Timer B likewise; in event count mode (8) it counts display lines from
// now, while the pulse width modes stop its delay.
void restart_timer_b(std::int32_t t)
{
    const std::uint8_t control = reg(mfp_tbcr);
    const MfpTimerMode mode = mfp_timer_mode(g_mfp.regs, mfp_timer_b);
    if (mode == MfpTimerMode::counts_lines && (control & 0x0F) == 0x08) {
        g_mfp.timer[mfp_timer_b].event_count = reg(mfp_tbdr);
        g_mfp.timer[mfp_timer_b].next = 0;
    } else if (mode == MfpTimerMode::delay) {
        start_a_b(g_mfp.timer[mfp_timer_b], control, mfp_tbdr, t);
    } else {
        stop(g_mfp.timer[mfp_timer_b]);
    }
    cpu_release_timeslice();
}

// What a counter shows: the prescaler steps left to the next expiry. A read
// after an expiry that the scheduler has not handled yet counts from the
// reload, so it stays within the data register's range.
std::uint32_t live_count(const MfpTimer& timer, std::int32_t t)
{
    if (timer.tick <= 0)
        return 0;
    std::int64_t left = static_cast<std::int64_t>(timer.next) - t;
    if (left < 0 && timer.period > 0)
        left = (left % timer.period + timer.period) % timer.period;
    if (left < 0)
        left = 0;
    return static_cast<std::uint32_t>(left / timer.tick) & 0xFF;
}

// The count of timer A or B, which never shows 0.
std::uint32_t live_count_a_b(const MfpTimer& timer, std::int32_t t)
{
    const std::uint32_t count = live_count(timer, t);
    return count ? count : 1;
}

// A new count for a running timer C or D starts at once, shortened by the
// part of a prescaler step already gone, so that it keeps the old grid.
void retime_c_d(MfpTimer& timer, unsigned value, std::uint8_t data, std::int32_t t)
{
    const std::uint32_t tick = static_cast<std::uint32_t>(timer.tick);
    const std::uint32_t r = tick ? static_cast<std::uint32_t>(timer.next - t) % tick : 0;
    rate_c_d(timer, value, data);
    timer.next = t + timer.period - static_cast<std::int32_t>(r);
}

} // namespace

std::uint32_t mfp_read_gpip(std::uint32_t address, const MemoryRegion*, std::int32_t)
{
    return as_read(address, g_mfp.regs[mfp_gpip] | 0x80u); // bit 7 has no input and reads 1
}

const std::int32_t g_mfp_prescale[8] = {1, 4, 10, 16, 50, 64, 100, 200};
const std::int32_t g_mfp_prescale_cycles[8] = {3, 13, 32, 52, 163, 208, 326, 652};

std::uint32_t mfp_read_tadr(std::uint32_t address, const MemoryRegion*, std::int32_t t)
{
    const std::uint8_t tacr = reg(mfp_tacr);
    if ((tacr & 0x0F) != 0 && (tacr & 0x08) == 0)
        return as_read(address, live_count_a_b(g_mfp.timer[mfp_timer_a], t));
    return stored(address);
}

std::uint32_t mfp_read_tbdr(std::uint32_t address, const MemoryRegion*, std::int32_t t)
{
    const std::uint8_t tbcr = reg(mfp_tbcr);
    if ((tbcr & 0x0F) == 0)
        return stored(address);
    if (tbcr & 0x08)
        return as_read(address, g_mfp.timer[mfp_timer_b].event_count);
    return as_read(address, live_count_a_b(g_mfp.timer[mfp_timer_b], t));
}

std::uint32_t mfp_read_tcdr(std::uint32_t address, const MemoryRegion*, std::int32_t t)
{
    if ((reg(mfp_ierb) & 0x20) && (reg(mfp_tcdcr) & 0xF0))
        return as_read(address, live_count(g_mfp.timer[mfp_timer_c], t));
    return stored(address);
}

std::uint32_t mfp_read_tddr(std::uint32_t address, const MemoryRegion*, std::int32_t t)
{
    if ((reg(mfp_ierb) & 0x10) && (reg(mfp_tcdcr) & 0x0F))
        return as_read(address, live_count(g_mfp.timer[mfp_timer_d], t));
    return stored(address);
}

std::uint32_t mfp_read_byte(std::uint32_t address, const MemoryRegion*, std::int32_t) { return stored(address); }

std::uint32_t mfp_read_word(std::uint32_t address, const MemoryRegion*, std::int32_t)
{
    return io_shadow_word(g_mfp.regs, address);
}

void mfp_write_register(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    store(address, value);
}

// GPIP: a written bit reaches only a pin that the data direction register
// makes an output; the inputs (on the ST all of them: the keyboard and
// floppy interrupt lines among them) keep the levels of their lines.
void mfp_write_gpip(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    const std::uint8_t outputs = reg(mfp_ddr);
    g_mfp.regs[mfp_gpip] =
        static_cast<std::uint8_t>((reg(mfp_gpip) & ~outputs) | (static_cast<std::uint8_t>(value) & outputs));
}

// The pending and in-service registers: a 0 bit clears, a 1 bit leaves the
// bit as it was, so a program can only acknowledge.
void mfp_write_pending(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    g_mfp.regs[register_offset(address)] &= static_cast<std::uint8_t>(value);
    cpu_release_timeslice();
}

// Enabling timer A or B starts it with its control register; disabling it
// drops its pending interrupt.
void mfp_write_iera(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t t)
{
    const std::uint8_t old = reg(mfp_iera);
    const std::uint8_t v = static_cast<std::uint8_t>(value);
    g_mfp.regs[mfp_iera] = v;
    const std::uint8_t changed = old ^ v;
    if (changed & 0x01) {
        if (v & 0x01) {
            restart_timer_b(t);
        } else {
            g_mfp.regs[mfp_ipra] &= static_cast<std::uint8_t>(~0x01);
            g_mfp.timer[mfp_timer_b].tick = 1;
        }
    }
    if (changed & 0x20) {
        if (v & 0x20)
            restart_timer_a(t);
        else
            g_mfp.regs[mfp_ipra] &= static_cast<std::uint8_t>(~0x20);
    }
    cpu_release_timeslice();
}

void mfp_write_ierb(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t t)
{
    mfp_apply_ierb(address, value, region, t);
}

// Enabling or disabling timer C or D starts or stops it; the pending bit
// stays as it was.
void mfp_apply_ierb(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t t)
{
    const std::uint8_t old = reg(mfp_ierb);
    const std::uint8_t v = static_cast<std::uint8_t>(value);
    g_mfp.regs[mfp_ierb] = v;
    const std::uint8_t tcdcr = reg(mfp_tcdcr);
    if ((old ^ v) & 0x10)
        restart_c_d(g_mfp.timer[mfp_timer_d], v & 0x10, tcdcr & 7, mfp_tddr, t);
    if ((old ^ v) & 0x20)
        restart_c_d(g_mfp.timer[mfp_timer_c], v & 0x20, (tcdcr >> 4) & 7, mfp_tcdr, t);
    cpu_release_timeslice();
}

// Switching software end of interrupt off ends every interrupt in service.
void mfp_write_vr(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    g_mfp.regs[mfp_vr] = static_cast<std::uint8_t>(value);
    if ((value & 0x08) == 0) {
        g_mfp.regs[mfp_isra] = 0;
        g_mfp.regs[mfp_isrb] = 0;
    }
}

// Writing timer A's running value again keeps its phase.
void mfp_write_tacr(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t t)
{
    const std::uint8_t v = static_cast<std::uint8_t>(value);
    if (v != 0 && v == reg(mfp_tacr))
        return;
    g_mfp.regs[mfp_tacr] = v;
    restart_timer_a(t);
}

// Timer B restarts at every write, also of the value it holds.
void mfp_write_tbcr(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t t)
{
    const std::uint8_t v = static_cast<std::uint8_t>(value);
    g_mfp.regs[mfp_tbcr] = v;
    restart_timer_b(t);
}

void mfp_write_tcdcr(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t t)
{
    mfp_apply_tcdcr(address, value, region, t);
}

// Each nibble's timer restarts only when its nibble changed.
void mfp_apply_tcdcr(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t t)
{
    const std::uint8_t old = reg(mfp_tcdcr);
    const std::uint8_t v = static_cast<std::uint8_t>(value);
    g_mfp.regs[mfp_tcdcr] = v;
    if ((old ^ v) & 0x0F)
        restart_c_d(g_mfp.timer[mfp_timer_d], reg(mfp_ierb) & 0x10, v & 7, mfp_tddr, t);
    if ((old ^ v) & 0xF0)
        restart_c_d(g_mfp.timer[mfp_timer_c], reg(mfp_ierb) & 0x20, (v >> 4) & 7, mfp_tcdr, t);
    cpu_release_timeslice();
}

// A running timer A starts a new full period from now.
void mfp_write_tadr(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t t)
{
    g_mfp.regs[mfp_tadr] = static_cast<std::uint8_t>(value);
    restart_timer_a(t);
}

// Timer B takes a new count at its next restart or event-count reload.
void mfp_write_tbdr(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    g_mfp.regs[mfp_tbdr] = static_cast<std::uint8_t>(value);
}

void mfp_write_tcdr(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t t)
{
    mfp_apply_tcdr(address, value, region, t);
}

void mfp_apply_tcdr(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t t)
{
    const std::uint8_t v = static_cast<std::uint8_t>(value);
    g_mfp.regs[mfp_tcdr] = v;
    const std::uint8_t tcdcr = reg(mfp_tcdcr);
    if ((tcdcr & 0x70) && (reg(mfp_ierb) & 0x20))
        retime_c_d(g_mfp.timer[mfp_timer_c], (tcdcr >> 4) & 7, v, t);
}

void mfp_write_tddr(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t t)
{
    mfp_apply_tddr(address, value, region, t);
}

void mfp_apply_tddr(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t t)
{
    const std::uint8_t v = static_cast<std::uint8_t>(value);
    g_mfp.regs[mfp_tddr] = v;
    const std::uint8_t tcdcr = reg(mfp_tcdcr);
    if ((tcdcr & 7) && (reg(mfp_ierb) & 0x10))
        retime_c_d(g_mfp.timer[mfp_timer_d], tcdcr & 7, v, t);
}

// Each register at its odd offset in the byte tables and in the word entry
// of the even offset below it; the even bytes and everything from $30 on
// are unmapped.
constexpr IoPageHandlers g_mfp_io = [] {
    struct Register {
        MfpRegister offset;
        IoReadHandler read_byte, read_word;
        IoWriteHandler write; // byte and word
    };
    constexpr Register registers[] = {
        {mfp_gpip, mfp_read_gpip, mfp_read_gpip, mfp_write_gpip},
        {mfp_aer, mfp_read_byte, mfp_read_word, mfp_write_register},
        {mfp_ddr, mfp_read_byte, mfp_read_word, mfp_write_register},
        {mfp_iera, mfp_read_byte, mfp_read_word, mfp_write_iera},
        {mfp_ierb, mfp_read_byte, mfp_read_word, mfp_write_ierb},
        {mfp_ipra, mfp_read_byte, mfp_read_word, mfp_write_pending},
        {mfp_iprb, mfp_read_byte, mfp_read_word, mfp_write_pending},
        {mfp_isra, mfp_read_byte, mfp_read_word, mfp_write_pending},
        {mfp_isrb, mfp_read_byte, mfp_read_word, mfp_write_pending},
        {mfp_imra, mfp_read_byte, mfp_read_word, mfp_write_register},
        {mfp_imrb, mfp_read_byte, mfp_read_word, mfp_write_register},
        {mfp_vr, mfp_read_byte, mfp_read_word, mfp_write_vr},
        {mfp_tacr, mfp_read_byte, mfp_read_word, mfp_write_tacr},
        {mfp_tbcr, mfp_read_byte, mfp_read_word, mfp_write_tbcr},
        {mfp_tcdcr, mfp_read_byte, mfp_read_word, mfp_write_tcdcr},
        {mfp_tadr, mfp_read_tadr, mfp_read_tadr, mfp_write_tadr},
        {mfp_tbdr, mfp_read_tbdr, mfp_read_tbdr, mfp_write_tbdr},
        {mfp_tcdr, mfp_read_tcdr, mfp_read_tcdr, mfp_write_tcdr},
        {mfp_tddr, mfp_read_tddr, mfp_read_tddr, mfp_write_tddr},
        {mfp_scr, mfp_read_byte, mfp_read_word, mfp_write_register},
        {mfp_ucr, mfp_read_byte, mfp_read_word, mfp_write_register},
        {mfp_rsr, mfp_read_byte, mfp_read_word, mfp_write_register},
        {mfp_tsr, mfp_read_byte, mfp_read_word, mfp_write_register},
        {mfp_udr, mfp_read_byte, mfp_read_word, mfp_write_register},
    };
    IoPageHandlers page = io_unmapped_page();
    for (const Register& r : registers) {
        page.read_byte[r.offset] = r.read_byte;
        page.write_byte[r.offset] = r.write;
        page.read_word[r.offset >> 1] = r.read_word;
        page.write_word[r.offset >> 1] = r.write;
    }
    return page;
}();

bool mfp_raise_channel(const MfpChannel& c, EventCode code)
{
    if (cpu_raise_interrupt(6, (g_mfp.regs[mfp_vr] & 0xF0) | c.number) != 0)
        return false;
    if (g_mfp.regs[mfp_vr] & 0x08)
        g_mfp.regs[c.in_service] |= c.bit;
    g_sched.last_event = code;
    return true;
}

namespace {

bool sr_mask_is_7() { return (g_cpu_context.sr & 0x0700) == 0x0700; }

// An enabled channel's event happened: to the CPU at once when it can take
// it, else into the pending bit. The timers' own expiries also wait while the
// CPU's interrupt mask is 7; true when it was queued.
bool signal(const SchedPass& pass, const MfpChannel& c, EventCode code, bool sr_test)
{
    if (mfp_bit_set(c.mask, c.bit) && pass.in_service_level <= c.number && !(sr_test && sr_mask_is_7()) &&
        mfp_raise_channel(c, code))
        return true;
    g_mfp.regs[c.pending] |= c.bit;
    return false;
}

} // namespace

bool mfp_raise_input(const SchedPass& pass, const MfpChannel& c, EventCode code)
{
    return mfp_bit_set(c.enable, c.bit) && signal(pass, c, code, false);
}

bool mfp_expire(const SchedPass& pass, MfpTimer& timer, const MfpChannel& c, EventCode code)
{
    timer.next += timer.period;
    return signal(pass, c, code, true);
}

bool mfp_count_line(const SchedPass& pass)
{
    if (!g_shifter.display_active || !pass.line_event)
        return false;
    if (g_sched.line_counter == 263 && !g_shifter.bottom_border_open)
        g_shifter.display_active = 0;
    if (--g_mfp.timer[mfp_timer_b].event_count != 0)
        return false;
    g_mfp.timer[mfp_timer_b].event_count = g_mfp.regs[mfp_tbdr];
    return signal(pass, mfp_channel_timer_b, event_timer_b, false);
}

void mfp_io_reset()
{
    for (MfpTimer& timer : g_mfp.timer)
        timer.next = -1;
    g_mfp.regs[mfp_iera] = 0xFF;
    g_mfp.regs[mfp_ierb] = 0xFF;
    for (const MfpRegister r : {mfp_ipra, mfp_iprb, mfp_isra, mfp_isrb, mfp_imra, mfp_imrb, mfp_tacr, mfp_tbcr,
                                mfp_tcdcr})
        g_mfp.regs[r] = 0;
    g_mfp.regs[mfp_vr] = 0x08;
}

namespace {

constexpr std::int32_t snapshot_time_low = -160256;
constexpr std::int32_t snapshot_time_high = 3 * 160256;

// A timer whose step or count a snapshot brought back below 1 takes them
// from its control and data registers again (a stopped timer's step is 1,
// its count 0); a running timer must expire within reach of the frame.
// False when it does not.
bool settle(MfpTimer& timer, bool runs, const MfpTimer& rate)
{
    if (timer.tick < 1 || (runs && timer.period < 1)) {
        timer.tick = runs ? rate.tick : 1;
        timer.period = runs ? rate.period : 0;
    }
    return !runs || (timer.next >= snapshot_time_low && timer.next <= snapshot_time_high);
}

} // namespace

bool mfp_save_chunk(SnapshotFile& file) { return snapshot_save_fields(file, mfp_fields<SnapshotWriter>, g_mfp); }

bool mfp_load_chunk(SnapshotFile& file)
{
    // What the restored registers say each timer runs at.
    const auto settle_timers = [](Mfp& mfp) {
        const IoShadowPage& regs = mfp.regs;
        const std::uint8_t tacr = regs[mfp_tacr], tbcr = regs[mfp_tbcr], tcdcr = regs[mfp_tcdcr];
        MfpTimer rate[4] = {};
        rate_a_b(rate[mfp_timer_a], tacr, regs[mfp_tadr]);
        rate_a_b(rate[mfp_timer_b], tbcr, regs[mfp_tbdr]);
        rate_c_d(rate[mfp_timer_c], (tcdcr >> 4) & 7, regs[mfp_tcdr]);
        rate_c_d(rate[mfp_timer_d], tcdcr & 7, regs[mfp_tddr]);
        for (const MfpTimerIndex timer : {mfp_timer_a, mfp_timer_b, mfp_timer_c, mfp_timer_d}) {
            const bool runs = mfp_timer_mode(regs, timer) == MfpTimerMode::delay;
            if (!settle(mfp.timer[timer], runs, rate[timer]))
                return false;
        }
        return true;
    };
    return snapshot_load_fields(file, mfp_fields<SnapshotReader>, settle_timers, g_mfp);
}
