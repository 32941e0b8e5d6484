// The MC68901 multi-function peripheral: its register page $FFFA00-$FFFAFF
// (the 24 registers at the odd addresses $FFFA01-$FFFA2F) and its four
// timers. The dispatch charges 4 wait cycles for every access to the page.
#pragma once

#include <cstdint>

#include "cpu/io.h"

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
    std::int32_t period;      // cycles per full count; 0 when stopped
    std::int32_t tick;        // cycles per prescaler step; 1 when stopped
    std::int32_t next;        // cycle time of the next expiry; 0 when stopped, -1 after the I/O reset
    std::uint8_t event_count; // timer B: display lines left to count
};

// The clocks: the CPU's and the MFP's, whose ratio turns the MFP's
// prescaler steps into CPU cycles.
inline constexpr std::int64_t g_cpu_clock_hz = 8021247;
inline constexpr std::int64_t g_mfp_clock_hz = 2457600;
// The prescaler divisors by control value (0 is never used), and for timers
// C and D the CPU cycles of one prescaler step, each p x 8,021,247 /
// 2,457,600 rounded down.
extern const std::int32_t g_mfp_prescale[8];
extern const std::int32_t g_mfp_prescale_cycles[8];

extern MfpTimer g_mfp_timer_a;
extern MfpTimer g_mfp_timer_b;
extern MfpTimer g_mfp_timer_c;
extern MfpTimer g_mfp_timer_d;

// The page in ST byte order, each register at its odd offset.
extern IoShadowPage g_mfp_regs;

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

// The I/O reset: every timer's next expiry -1 (tick and period stay), every
// channel enabled, nothing pending, in service or unmasked, the timers'
// control registers 0, the vector register 8. The data registers, GPIP,
// AER, DDR and the serial registers keep their values.
void mfp_io_reset();

// The "MFP!" snapshot chunk: the register page and the four timers.
struct SnapshotFile;
bool mfp_save_chunk(SnapshotFile& file);
bool mfp_load_chunk(SnapshotFile& file);
