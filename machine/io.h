// The I/O area $FF8000-$FFFFFF as the ST decodes it: a two-level dispatch
// from the region handlers of the bus lists, by page (address bits 14-8) to
// a page dispatcher and by register (the low byte) to the handler of the
// chip behind that page (machine/io_page.h); the wait states of the MFP and
// sound-chip pages and the STE gate on the way; the memory-configuration
// register; and the I/O reset.
#pragma once

#include <array>
#include <cstdint>

#include "cpu/cpu.h"
#include "machine/config.h"
#include "machine/io_page.h"

// The 128 page handlers of one access kind, by (address >> 8) AND $7F.
template <typename Handler>
using IoPageTable = std::array<Handler, 128>;

struct IoPageTables {
    IoPageTable<IoReadHandler> read_byte;
    IoPageTable<IoWriteHandler> write_byte;
    IoPageTable<IoReadHandler> read_word;
    IoPageTable<IoWriteHandler> write_word;
};

extern const IoPageTables g_io_page_tables;

// The memory-configuration page $FF80: only $FF8001 is mapped.
extern const IoPageHandlers g_mmu_io;
// The STE's joypad and paddle page $FF92: $FF9200-$FF923F read all ones.
extern const IoPageHandlers g_ste_ports_io;

// The region handlers of the I/O records of the four bus lists.
std::uint32_t io_read_byte(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
std::uint32_t io_read_word(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
void io_write_byte(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);
void io_write_word(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);

// $000000-$00000F in the user word-read list: a user-mode word or long read
// of the vector area raises the bus error.
std::uint32_t io_user_bus_error(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);

// $FF8001, the memory-configuration byte (0 at program start; no reset and
// no snapshot touches it). A word access at $FF8000 reads $FF over it and
// writes its low byte into it.
extern std::uint8_t g_mmu_config;
std::uint32_t io_read_memory_config(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
void io_write_memory_config(std::uint32_t address, std::uint32_t value, const MemoryRegion* region,
                            std::int32_t cycle_time);

// The wait-state counter of the sound-chip page, shared by its four
// dispatchers and used by nothing else; 0 at program start.
extern std::int32_t g_psg_wait_counter;

// What a page dispatcher does before it hands the access to the page's
// register table.
enum class IoPageRule : std::uint8_t {
    plain,      // nothing
    sound_chip, // the YM2149's wait states, counted across an instruction
    ste_gate,   // a bus error on a plain ST
    mfp_wait,   // 4 wait cycles for every access
};

namespace io_detail {

inline void charge_wait(std::int32_t cycles) { g_cpu_core.callback_remaining -= cycles; }

// The sound chip's wait states. The count starts afresh at an access made
// before any device callback of the running instruction has completed; an
// access that follows another device's callback in the same instruction
// goes on from the count that earlier accesses left. Byte accesses are charged at the 1st, 9th, 18th, 27th ... access of a
// run, word reads at the 1st, 5th, 10th, 15th ..., word writes at the 1st,
// 5th, 9th, 13th ...
template <bool Word, bool Write>
void sound_chip_wait()
{
    std::int32_t& c = g_psg_wait_counter;
    const bool first = g_cpu_core.io_touched == 0;
    if constexpr (Word && Write) {
        if (first) {
            charge_wait(4);
            c = 8;
        }
        if (c == 0) {
            charge_wait(4);
            c = 8;
        }
        c -= 2;
    } else {
        constexpr std::int32_t period = Word ? 5 : 9;
        if (first) {
            charge_wait(4);
            c = 0;
        }
        if (++c == period) {
            charge_wait(4);
            c = 0;
        }
    }
}

// The page's rule; false when the access is refused with a bus error.
template <IoPageRule Rule, bool Word, bool Write>
bool apply_page_rule()
{
    if constexpr (Rule == IoPageRule::sound_chip)
        sound_chip_wait<Word, Write>();
    else if constexpr (Rule == IoPageRule::mfp_wait)
        charge_wait(4);
    else if constexpr (Rule == IoPageRule::ste_gate)
        return machine_is_ste();
    return true;
}

} // namespace io_detail

// The page dispatchers, one per mapped page (the blitter's excepted) and
// access kind: the page's rule, then the page's byte table at address AND
// $FF or its word table at (address AND $FE) / 2. The address, the value,
// the region and the cycle time pass on unchanged.
template <const IoPageHandlers& Page, IoPageRule Rule, bool Word>
std::uint32_t io_dispatch_page(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time)
{
    if (!io_detail::apply_page_rule<Rule, Word, false>())
        return io_bus_error(address, region, cycle_time);
    if constexpr (Word)
        return Page.read_word[(address & 0xFE) >> 1](address, region, cycle_time);
    else
        return Page.read_byte[address & 0xFF](address, region, cycle_time);
}

template <const IoPageHandlers& Page, IoPageRule Rule, bool Word>
void io_dispatch_page(std::uint32_t address, std::uint32_t value, const MemoryRegion* region,
                      std::int32_t cycle_time)
{
    if (!io_detail::apply_page_rule<Rule, Word, true>())
        return io_bus_error(address, value, region, cycle_time);
    if constexpr (Word)
        Page.write_word[(address & 0xFE) >> 1](address, value, region, cycle_time);
    else
        Page.write_byte[address & 0xFF](address, value, region, cycle_time);
}

// The reset of the I/O chips' registers, also the CPU's reset hook: each
// chip's own I/O reset in turn (the MFP, the shifter, the keyboard
// processor, the sound chip's shadow). Each value goes straight into the
// chip's state: no handler runs, no event is recorded, no interrupt moves.
void io_reset();
