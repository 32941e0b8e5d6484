// The DMA chip and the WD1772 floppy controller behind it, as the 68000
// reaches them at $FF8604-$FF860D. The page charges no wait states and
// never raises a bus error; byte accesses to $FF8604-$FF8607 and every
// other address of the page read all ones and ignore writes.
#pragma once

#include <cstdint>

#include "cpu/cpu.h"
#include "machine/clock.h"
#include "machine/io_page.h"

class DiskImage;
struct SnapshotFile;

// What the controller does when its completion time comes; the numbers are
// those of the snapshot chunk.
enum class FdcAction : std::int32_t {
    none = 0,
    finish = 1,      // the command ends: its status, the interrupt line, then the motor runs on
    motor_off = 2,   // the motor stops
    next_sector = 3, // the next sector of a multi-sector read
};

// The controller's registers, the DMA chip's address, count and mode, and
// the pending action with its completion time. Zero at program start; a
// machine reset does not touch it.
struct Fdc {
    std::int32_t completion_time = 0; // cycle time at which the action runs
    FdcAction action = FdcAction::none;
    bool motor_on = false;
    std::int32_t track = 0;           // also the head position
    std::int32_t sector = 0;
    std::int32_t data = 0;            // the whole word last written
    std::int32_t status = 0;
    std::int32_t final_status = 0;
    std::int32_t step_direction = 0;  // 1 inward, 0 outward
    std::int32_t dma_address = 0;     // 24 bits: $FF8609, $FF860B, $FF860D
    // The DMA address a transfer will show once its next action is due; -1
    // for none. Any write of an address register drops it.
    std::int32_t pending_dma_address = -1;
    std::int32_t dma_to_disk = 0;     // DMA mode bit 8
    std::int32_t dma_off = 0;         // DMA mode bit 6
    std::int32_t sector_count = 0;    // the whole word last written
    std::int32_t sectors_left = 0;
    // What $FF8604 reaches, chosen by the DMA mode word: 0 command/status,
    // 1 track, 2 sector, 3 data, 4 the DMA sector count.
    std::int32_t selection = 0;
    // 0 while the DMA mode word selects the floppy controller.
    std::int32_t dma_not_floppy = 0;
    // The generator of the drive's jitter, restarted at every command (see
    // fdc_seed_jitter).
    std::uint32_t jitter_state = 1;
};

extern Fdc g_fdc;

extern const IoPageHandlers g_dma_io;

// $FF8604 (word): the register that the DMA mode selected, read or written.
// While the mode selects no floppy register a written word instead clears
// the RAM that the sector count covers from the DMA address on (never below
// address 8, never past the end of RAM).
std::uint32_t fdc_read_register(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
void fdc_write_register(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);
// $FF8606 (word): reads $FFFF; a write is the DMA mode.
std::uint32_t dma_read_status(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
void dma_write_mode(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);
// $FF8609, $FF860B, $FF860D: bits 16-23, 8-15 and 0-7 of the DMA address.
// As words at the even address below: the read gives $FF over the byte, the
// write stores the word's low byte.
std::uint32_t dma_read_address(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
void dma_write_address(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);

// The disk the controller works on: always drive A's, whatever drive the
// sound chip's port A selects.
extern DiskImage* const g_current_disk;

// The head's step time by the rate code of a type I command (bits 0-1):
// 6, 12, 2 and 3 ms.
extern const std::int32_t g_fdc_step_rates[4];

// The WD1772's commands by bits 4-7 of the command byte, each given the
// command byte and the cycle time it was written at.
using FdcCommand = void (*)(std::uint32_t command, std::int32_t cycle_time);
extern const FdcCommand g_fdc_command_table[16];
// What a word read or write of $FF8604 reaches, by g_fdc.selection.
using FdcRegisterRead = std::uint32_t (*)();
extern const FdcRegisterRead g_fdc_read_table[5];
extern const FdcCommand g_fdc_write_table[5];

// Type I: head movement. Restore seeks track 0, Seek the track in the data
// register, the steps move one track (Step in the last step's direction).
void fdc_restore(std::uint32_t command, std::int32_t cycle_time);
void fdc_seek(std::uint32_t command, std::int32_t cycle_time);
void fdc_step(std::uint32_t command, std::int32_t cycle_time);
void fdc_step_in(std::uint32_t command, std::int32_t cycle_time);
void fdc_step_out(std::uint32_t command, std::int32_t cycle_time);
// Type II: one sector, or with bit 4 the sectors the DMA count asks for,
// moved between the disk and RAM at once.
void fdc_read_sector(std::uint32_t command, std::int32_t cycle_time);
void fdc_write_sector(std::uint32_t command, std::int32_t cycle_time);
// Type III: Read Address and Read Track transfer nothing; Write Track
// formats the track from the 6,250 bytes at the DMA address.
void fdc_read_address(std::uint32_t command, std::int32_t cycle_time);
void fdc_read_track(std::uint32_t command, std::int32_t cycle_time);
void fdc_write_track(std::uint32_t command, std::int32_t cycle_time);
// Type IV, accepted whatever the controller is doing.
void fdc_force_interrupt(std::uint32_t command, std::int32_t cycle_time);

// The next sector of a multi-sector read, due at the time given; it sets
// the next action and its time.
void fdc_read_next_sector(std::int32_t due_time);

// The action whose time has come; true when the interrupt of a finished
// command was queued.
bool fdc_act(const SchedPass& pass);

// The scheduler's slot of the controller: the action whose time has come,
// then its time offered; true when the interrupt of a finished command was
// queued. A motor-off action offers the time just passed. Served in every
// pass: the test of whether the action is due is inlined into it.
[[gnu::always_inline]] inline bool fdc_serve(SchedPass& pass)
{
    if (g_fdc.action == FdcAction::none)
        return false;
    if (g_cpu_context.odometer >= g_fdc.completion_time && fdc_act(pass))
        return true;
    sched_offer(pass, g_fdc.completion_time, event_fdc);
    return false;
}
// The action's time moves with the frame while one waits.
inline bool fdc_action_waits() { return g_fdc.action != FdcAction::none; }

// The jitter of the drive's mechanics comes from a 15-bit generator of its
// own, restarted at each command from this seed, the frame and the cycle
// time: the same seed gives the same timings, also after a snapshot.
void fdc_seed_jitter(std::uint32_t seed);

// The "FDC!" snapshot chunk. The reader refuses a short payload and a
// pending action outside 0-3, and then changes nothing.
bool fdc_save_chunk(SnapshotFile& file);
bool fdc_load_chunk(SnapshotFile& file);

// The chunk's fields, and from version 2 on the sound chip's port A, whose
// bit 0 selects the side the controller works on.
template <class Io> void fdc_fields(Io& io, Fdc& f, std::uint8_t& port_a)
{
    io.version(2);
    io.i32(f.completion_time, f.action, f.motor_on, f.track, f.sector, f.data, f.status, f.final_status,
           f.step_direction, f.dma_address, f.pending_dma_address, f.dma_to_disk, f.dma_off, f.sector_count,
           f.sectors_left);
    // The DMA mode's choice stays as the 68000 last wrote it; the jitter
    // restarts at the next command.
    io.skip(f.selection, f.dma_not_floppy, f.jitter_state);
    if (io.since(2))
        io.other_i32(port_a);
}
