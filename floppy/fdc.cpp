#include "floppy/fdc.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "floppy/disk.h"
#include "machine/clock.h"
#include "machine/config.h"
#include "machine/memory.h"
#include "machine/mfp.h"
#include "media/snapshot_fields.h"
#include "sound/drivenoise.h"
#include "sound/ym2149.h"

Fdc g_fdc;
DiskImage* const g_current_disk = &g_drive_a;
const std::int32_t g_fdc_step_rates[4] = {48000, 96000, 16000, 24000};

namespace {

// The drive's mechanics in CPU cycles (8 MHz), each with the jitter that
// spreads it.
constexpr std::int32_t spin_up_cycles = 9600000, spin_up_jitter = 4000000;
constexpr std::int32_t step_jitter = 4000;
constexpr std::int32_t settle_cycles = 120000;
constexpr std::int32_t sector_cycles = 160000, sector_jitter = 8000; // one 512-byte sector passing the head
constexpr std::int32_t not_found_cycles = 6400000; // the controller gives up after five turns
constexpr std::int32_t write_track_cycles = 1440000;
constexpr std::int32_t motor_off_cycles = 14400000, motor_off_jitter = 160000;
// The motor keeps turning this long after a command has finished.
constexpr std::int32_t motor_run_on_cycles = 14400000;
// "FastDisk": every command but an unprotected Write Track ends this soon.
constexpr std::int32_t fast_disk_cycles = 1024;

// The status register.
constexpr std::int32_t status_busy = 0x01;
constexpr std::int32_t status_track_0 = 0x04;
constexpr std::int32_t status_spun_up = 0x20;
constexpr std::int32_t status_motor_on = 0x80;
constexpr std::int32_t status_done = 0x80;            // motor on, nothing else
constexpr std::int32_t status_type_one_done = 0xA0;   // motor on, spun up
constexpr std::int32_t status_not_found = 0x90;       // record not found
constexpr std::int32_t status_write_protect = 0xC0;

// Command bits.
constexpr std::uint32_t command_no_spin_up = 0x08;    // h
constexpr std::uint32_t command_settle = 0x04;        // E
constexpr std::uint32_t command_multiple = 0x10;      // m
constexpr std::uint32_t command_interrupt_now = 0x0C; // Force Interrupt on index pulse or at once

// GPIP bit 5 is the controller's interrupt line, 0 while asserted.
constexpr std::uint8_t gpip_fdc = 0x20;

// The jitter comes from a 15-bit generator restarted at every command (and
// every next sector) from the seed, the frame's number and the command's
// cycle time: a machine brought back from a snapshot then draws the same
// jitter as the one that was never stopped.
std::uint32_t g_jitter_seed = 1;

void restart_jitter(std::int32_t t)
{
    g_fdc.jitter_state = g_jitter_seed ^ static_cast<std::uint32_t>(g_sched.frame_counter) * 0x9E3779B1u ^
                     static_cast<std::uint32_t>(t) * 0x85EBCA6Bu;
}

// The next value of the generator, 0 to 32,767.
std::int32_t next_random()
{
    g_fdc.jitter_state = g_fdc.jitter_state * 1103515245u + 12345u;
    return static_cast<std::int32_t>((g_fdc.jitter_state >> 16) & 0x7FFF);
}

// 0 to k - 1 cycles.
std::int32_t jitter(std::int32_t k) { return static_cast<std::int32_t>(next_random() * 32769.0 / 1073741824.0 * k); }

void delay(std::int64_t cycles)
{
    const std::int64_t t = g_fdc.completion_time + cycles;
    g_fdc.completion_time = static_cast<std::int32_t>(std::clamp<std::int64_t>(t, INT_MIN, INT_MAX));
}

void release_line() { g_mfp.regs[mfp_gpip] |= gpip_fdc; }
void assert_line() { g_mfp.regs[mfp_gpip] &= static_cast<std::uint8_t>(~gpip_fdc); }

// Port A bit 0 = 1 selects side 0.
std::int32_t side() { return ~g_ym.psg_regs[14] & 1; }

std::int32_t track_0_bit() { return g_fdc.track == 0 ? status_track_0 : 0; }

// The command waits for its action; the running CPU slice ends so that the
// scheduler sees the new time at once.
void schedule(FdcAction action, std::int32_t t, bool fast_disk_applies)
{
    g_fdc.action = action;
    cpu_release_timeslice();
    if (fast_disk_applies && g_machine_config.fast_disk)
        g_fdc.completion_time = t + fast_disk_cycles;
}

// A command that finds the motor off spins it up first; a type I command
// that finds it running shows it spun up.
void spin_up(std::uint32_t command, bool type_one)
{
    if (command & command_no_spin_up)
        return;
    if (!g_fdc.motor_on) {
        delay(spin_up_cycles + jitter(spin_up_jitter));
        g_fdc.motor_on = true;
        drivenoise_start(&g_drivenoise.spin_up);
    } else if (type_one) {
        g_fdc.status |= status_spun_up;
    }
}

void head_noise(std::int64_t distance) { drivenoise_start(distance > 5 ? &g_drivenoise.seek : &g_drivenoise.step); }

std::int64_t step_rate(std::uint32_t command) { return g_fdc_step_rates[command & 3]; }

void type_one_start(std::uint32_t command, std::int32_t t)
{
    release_line();
    g_fdc.completion_time = t;
    g_fdc.status = status_motor_on | status_busy | track_0_bit();
    spin_up(command, true);
}

void type_one_finish(std::int32_t t)
{
    g_fdc.final_status = status_type_one_done | track_0_bit();
    schedule(FdcAction::finish, t, true);
}

void step(std::uint32_t command, std::int32_t t, std::int32_t direction)
{
    head_noise(1);
    type_one_start(command, t);
    g_fdc.step_direction = direction;
    delay(step_rate(command) + jitter(step_jitter));
    g_fdc.track += direction ? 1 : -1;
    type_one_finish(t);
}

// The disk takes no writes: the write-protect tab, or an image that could
// not keep them (DIM, FDI, an archive member, a read-only file).
bool write_protected()
{
    return g_machine_config.floppy_a_protected || (g_current_disk->loaded && !g_current_disk->write_back);
}

// A write command starts busy with the interrupt line released, as every
// command that ends with an interrupt does, so that the program waiting
// for the line sees this command's end and its status, not the last one's.
void write_start(std::int32_t t)
{
    release_line();
    g_fdc.status = status_motor_on | status_busy;
    g_fdc.completion_time = t + fast_disk_cycles;
}

// The sector is not on the disk: the controller searches for five turns.
void record_not_found(std::int32_t t)
{
    delay(not_found_cycles);
    g_fdc.final_status = status_not_found;
    schedule(FdcAction::finish, t, true);
}

std::int32_t sector_time(std::int32_t size) { return size / 512 * sector_cycles + jitter(sector_jitter); }

std::uint32_t sector_count() { return static_cast<std::uint32_t>(g_fdc.sector_count) & 0xFFFF; }

// The sector buffer to RAM at the DMA address, at once; the address
// register shows the advance only when the action falls due. The first 8
// bytes of RAM are never written.
void dma_to_ram(std::int64_t length)
{
    const std::int64_t start = g_fdc.dma_address;
    const std::int64_t ram = g_ram_size;
    if (start + length > ram)
        length = ram - start;
    const DiskImage& d = *g_current_disk;
    if (!d.loaded || g_fdc.dma_off || g_fdc.dma_to_disk || start < 0 || start >= ram || length <= 0 || !g_ram_base)
        return;
    for (std::int64_t i = std::max<std::int64_t>(0, 8 - start); i < length; ++i)
        g_ram_base[start + i] = d.sector_buffer[i];
    g_fdc.pending_dma_address = static_cast<std::int32_t>(start + length);
}

// A word written to $FF8604 while the DMA mode selects no floppy register
// clears the RAM that the sector count covers, from the DMA address up to
// the end of RAM, never below address 8.
void dma_zero_fill()
{
    const std::uint64_t start = static_cast<std::uint32_t>(g_fdc.dma_address) & 0xFFFFFF;
    const std::uint64_t end = std::min<std::uint64_t>(start + std::uint64_t{sector_count()} * 512, g_ram_size);
    if (!g_ram_base)
        return;
    for (std::uint64_t a = std::max<std::uint64_t>(start, 8); a < end; ++a)
        g_ram_base[a] = 0;
}

void fdc_command(std::uint32_t command, std::int32_t t)
{
    const std::uint32_t kind = (command >> 4) & 0xF;
    // A busy controller takes only Seek and Force Interrupt.
    if ((g_fdc.status & status_busy) && kind != 0x1 && kind != 0xD)
        return;
    restart_jitter(t);
    g_fdc_command_table[kind](command, t);
}

void store_low_byte(std::int32_t& reg, std::uint32_t value)
{
    reg = static_cast<std::int32_t>((static_cast<std::uint32_t>(reg) & ~0xFFu) | (value & 0xFF));
}

void write_track_register(std::uint32_t value, std::int32_t) { store_low_byte(g_fdc.track, value); }
void write_sector_register(std::uint32_t value, std::int32_t) { store_low_byte(g_fdc.sector, value); }
void write_data_register(std::uint32_t value, std::int32_t) { g_fdc.data = static_cast<std::int32_t>(value); }
void write_sector_count(std::uint32_t value, std::int32_t) { g_fdc.sector_count = static_cast<std::int32_t>(value); }

std::uint32_t read_status() { return static_cast<std::uint32_t>(g_fdc.status); }
std::uint32_t read_track() { return static_cast<std::uint32_t>(g_fdc.track); }
std::uint32_t read_sector() { return static_cast<std::uint32_t>(g_fdc.sector); }
std::uint32_t read_data() { return static_cast<std::uint32_t>(g_fdc.data); }
std::uint32_t read_sector_count() { return static_cast<std::uint32_t>(g_fdc.sector_count); }

// $FF8609 holds bits 16-23, $FF860B bits 8-15, $FF860D bits 0-7.
unsigned address_shift(std::uint32_t address) { return (0x0D - ((address & 0xFF) | 1)) * 4; }

} // namespace

const FdcCommand g_fdc_command_table[16] = {
    fdc_restore,      fdc_seek,         fdc_step,        fdc_step,        fdc_step_in,     fdc_step_in,
    fdc_step_out,     fdc_step_out,     fdc_read_sector, fdc_read_sector, fdc_write_sector, fdc_write_sector,
    fdc_read_address, fdc_force_interrupt, fdc_read_track, fdc_write_track,
};
const FdcCommand g_fdc_write_table[5] = {fdc_command, write_track_register, write_sector_register,
                                         write_data_register, write_sector_count};
const FdcRegisterRead g_fdc_read_table[5] = {read_status, read_track, read_sector, read_data,
                                                      read_sector_count};

void fdc_seed_jitter(std::uint32_t seed) { g_jitter_seed = seed; }

void fdc_restore(std::uint32_t command, std::int32_t t)
{
    const std::int64_t distance = std::abs(static_cast<std::int64_t>(g_fdc.track));
    if (distance != 0)
        head_noise(distance);
    type_one_start(command, t);
    delay(step_rate(command) * distance + jitter(step_jitter) + settle_cycles);
    g_fdc.track = 0;
    g_fdc.final_status = status_type_one_done | status_track_0;
    schedule(FdcAction::finish, t, true);
}

void fdc_seek(std::uint32_t command, std::int32_t t)
{
    const std::int32_t target = g_fdc.data & 0xFF;
    const std::int64_t distance = std::abs(static_cast<std::int64_t>(g_fdc.track) - target);
    if (distance != 0)
        head_noise(distance);
    type_one_start(command, t);
    if (g_fdc.track != target)
        g_fdc.step_direction = g_fdc.track < target ? 1 : 0;
    delay(step_rate(command) * distance + jitter(step_jitter) + settle_cycles);
    g_fdc.track = target;
    type_one_finish(t);
}

void fdc_step(std::uint32_t command, std::int32_t t) { step(command, t, g_fdc.step_direction == 1 ? 1 : 0); }

void fdc_step_in(std::uint32_t command, std::int32_t t) { step(command, t, 1); }
void fdc_step_out(std::uint32_t command, std::int32_t t) { step(command, t, 0); }

void fdc_read_sector(std::uint32_t command, std::int32_t t)
{
    const bool multiple = (command & command_multiple) != 0;
    release_line();
    g_fdc.completion_time = t;
    g_fdc.status = status_motor_on | status_busy;
    spin_up(command, false);
    if (command & command_settle)
        delay(settle_cycles);
    DiskImage& d = *g_current_disk;
    if (!disk_read_sector(d, g_fdc.track, side(), g_fdc.sector)) {
        record_not_found(t);
        return;
    }
    g_fdc.sectors_left = multiple ? static_cast<std::int32_t>(sector_count()) : 1;
    delay(sector_time(d.sector_size));
    dma_to_ram(d.sector_size);
    --g_fdc.sectors_left;
    g_fdc.final_status = status_done;
    FdcAction action = FdcAction::finish;
    if (multiple && g_fdc.sectors_left > 0) {
        ++g_fdc.sector;
        action = FdcAction::next_sector;
    }
    schedule(action, t, true);
}

void fdc_read_next_sector(std::int32_t t)
{
    restart_jitter(t);
    release_line();
    g_fdc.completion_time = t;
    g_fdc.status = status_motor_on | status_busy;
    DiskImage& d = *g_current_disk;
    if (!disk_read_sector(d, g_fdc.track, side(), g_fdc.sector)) {
        record_not_found(t);
        return;
    }
    delay(sector_time(d.sector_size));
    dma_to_ram(std::min<std::int64_t>(d.sector_size, std::int64_t{sector_count()} * 512));
    ++g_fdc.sector;
    --g_fdc.sectors_left;
    g_fdc.final_status = status_done;
    schedule(g_fdc.sectors_left > 0 ? FdcAction::next_sector : FdcAction::finish, t, true);
}

// The 512 bytes are taken from RAM at once; the motor is not started. A
// protected disk ends the command with the write-protect status.
void fdc_write_sector(std::uint32_t, std::int32_t t)
{
    write_start(t);
    g_fdc.final_status = status_done;
    if (write_protected()) {
        delay(not_found_cycles);
        g_fdc.final_status = status_write_protect;
    } else if (!disk_write_sector(*g_current_disk, g_fdc.track, side(), g_fdc.sector)) {
        delay(not_found_cycles);
        g_fdc.final_status = status_not_found;
    } else {
        delay(sector_cycles + jitter(sector_jitter));
        const std::uint32_t address = static_cast<std::uint32_t>(g_fdc.dma_address);
        g_fdc.pending_dma_address = static_cast<std::int32_t>((address + 512) & 0xFFFFFF);
    }
    schedule(FdcAction::finish, t, true);
}

void fdc_read_address(std::uint32_t, std::int32_t t)
{
    g_fdc.status = g_fdc.final_status = status_type_one_done;
    g_fdc.completion_time = t + fast_disk_cycles;
    schedule(FdcAction::finish, t, false);
}

void fdc_read_track(std::uint32_t command, std::int32_t t)
{
    fdc_read_address(command, t);
    machine_notice(0, "FDC READ TRACK !");
}

void fdc_write_track(std::uint32_t, std::int32_t t)
{
    write_start(t);
    g_fdc.final_status = status_type_one_done;
    schedule(FdcAction::finish, t, false);
    if (write_protected()) {
        delay(not_found_cycles);
        g_fdc.final_status = status_write_protect;
        schedule(FdcAction::finish, t, true);
        return;
    }
    delay(write_track_cycles);
    disk_write_track(*g_current_disk, g_fdc.track, side());
    machine_notice(0, "FDC WRITE TRACK");
}

void fdc_force_interrupt(std::uint32_t command, std::int32_t t)
{
    if (command & command_interrupt_now) {
        g_fdc.completion_time = t;
        g_fdc.final_status = status_type_one_done;
        schedule(FdcAction::finish, t, false);
        return;
    }
    // No condition: the line is asserted at once, with no MFP interrupt,
    // and the motor stops later.
    assert_line();
    g_fdc.status = status_type_one_done;
    g_fdc.action = FdcAction::motor_off;
    g_fdc.completion_time = t;
    delay(motor_off_cycles + jitter(motor_off_jitter));
}

bool fdc_act(const SchedPass& pass)
{
    if (g_fdc.pending_dma_address != -1) {
        g_fdc.dma_address = g_fdc.pending_dma_address;
        g_fdc.pending_dma_address = -1;
    }
    switch (g_fdc.action) {
    case FdcAction::finish: // the status, the interrupt line, then the motor runs on
        g_fdc.status = g_fdc.final_status;
        g_fdc.action = FdcAction::motor_off;
        g_fdc.completion_time = g_cpu_context.odometer + motor_run_on_cycles;
        assert_line();
        return mfp_raise_input(pass, mfp_channel_fdc, event_fdc);
    case FdcAction::next_sector:
        fdc_read_next_sector(g_fdc.completion_time);
        break;
    case FdcAction::motor_off: // sounding its spin-down from where it stands
        g_fdc.action = FdcAction::none;
        g_fdc.motor_on = false;
        g_fdc.status = 0;
        g_drivenoise.current = &g_drivenoise.spin_down;
        mfp_clear_pending(mfp_channel_fdc);
        break;
    case FdcAction::none:
        break;
    }
    return false;
}

std::uint32_t fdc_read_register(std::uint32_t, const MemoryRegion*, std::int32_t)
{
    return g_fdc_read_table[g_fdc.selection]() & 0xFFFF;
}

void fdc_write_register(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t cycle_time)
{
    if (g_fdc.dma_not_floppy)
        dma_zero_fill();
    else
        g_fdc_write_table[g_fdc.selection](value, cycle_time);
}

std::uint32_t dma_read_status(std::uint32_t, const MemoryRegion*, std::int32_t) { return 0xFFFF; }

// The floppy controller is selected exactly when bit 7 is set and bit 3
// clear; bit 4 selects the sector count, else bits 1-2 choose the
// controller's register.
void dma_write_mode(std::uint32_t, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    g_fdc.dma_off = (value >> 6) & 1;
    g_fdc.dma_to_disk = (value >> 8) & 1;
    g_fdc.dma_not_floppy = static_cast<std::int32_t>((value & 0x88) ^ 0x80);
    g_fdc.selection = (value & 0x10) ? 4 : static_cast<std::int32_t>((value >> 1) & 3);
}

std::uint32_t dma_read_address(std::uint32_t address, const MemoryRegion*, std::int32_t)
{
    const std::uint32_t byte = (static_cast<std::uint32_t>(g_fdc.dma_address) >> address_shift(address)) & 0xFF;
    return (address & 1) ? byte : 0xFF00 | byte;
}

void dma_write_address(std::uint32_t address, std::uint32_t value, const MemoryRegion*, std::int32_t)
{
    const unsigned shift = address_shift(address);
    const std::uint32_t current = static_cast<std::uint32_t>(g_fdc.dma_address);
    g_fdc.dma_address = static_cast<std::int32_t>((current & ~(0xFFu << shift)) | (value & 0xFF) << shift);
    g_fdc.pending_dma_address = -1;
}

constexpr IoPageHandlers g_dma_io = [] {
    IoPageHandlers page = io_unmapped_page();
    page.read_word[0x04 >> 1] = fdc_read_register;
    page.write_word[0x04 >> 1] = fdc_write_register;
    page.read_word[0x06 >> 1] = dma_read_status;
    page.write_word[0x06 >> 1] = dma_write_mode;
    for (const unsigned offset : {0x09, 0x0B, 0x0D}) {
        page.read_byte[offset] = dma_read_address;
        page.write_byte[offset] = dma_write_address;
        page.read_word[offset >> 1] = dma_read_address;
        page.write_word[offset >> 1] = dma_write_address;
    }
    return page;
}();

bool fdc_save_chunk(SnapshotFile& file)
{
    SnapshotWriter writer{file};
    fdc_fields(writer, g_fdc, g_ym.psg_regs[14]);
    return true;
}

// A version-1 chunk leaves port A as it is.
bool fdc_load_chunk(SnapshotFile& file)
{
    Fdc f = g_fdc;
    std::uint8_t port_a = g_ym.psg_regs[14];
    SnapshotReader reader{file};
    fdc_fields(reader, f, port_a);
    const auto action = static_cast<std::int32_t>(f.action);
    if (file.failed || action < 0 || action > static_cast<std::int32_t>(FdcAction::next_sector))
        return false;
    g_fdc = f;
    g_ym.psg_regs[14] = port_a;
    return true;
}
