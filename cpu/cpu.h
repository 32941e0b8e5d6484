// The 68000 core's face: the context, the interpreter's run state, the memory
// maps and region records, and the calls that the rest of the emulator makes.
// Everything here is used between slices or from inside a device callback;
// the opcode routines' own kit lives in cpu/core.h.
#pragma once

#include <cstdint>

struct MemoryRegion;

// Region and register handlers of the I/O area and the screen window.
// The address is the 24-bit address of the access; the cycle time is the
// odometer plus the cycles the running slice has used up to this access.
using IoReadHandler = std::uint32_t (*)(std::uint32_t address, const MemoryRegion* region,
                                        std::int32_t cycle_time);
using IoWriteHandler = void (*)(std::uint32_t address, std::uint32_t value,
                                const MemoryRegion* region, std::int32_t cycle_time);

// One record of a program-fetch list: host address = 68000 address + host_offset.
struct FetchRegion {
    std::uint32_t low;  // 0xFFFFFFFF marks the end record
    std::uint32_t high; // inclusive
    std::intptr_t host_offset;
};

// One record of a data-access list. No handler means plain host memory:
// the word at even address a lies at host_base + (a - low) in host byte
// order, the byte at a at host_base + ((a - low) ^ 1).
struct MemoryRegion {
    std::uint32_t low;  // 0xFFFFFFFF marks the end record
    std::uint32_t high; // inclusive
    union {
        IoReadHandler read;   // in the read lists
        IoWriteHandler write; // in the write lists
    } handler;
    std::uint8_t* host_base;
};

// The five lists of one processor mode.
struct MemoryMap {
    const FetchRegion* fetch;
    const MemoryRegion* read_byte;
    const MemoryRegion* read_word; // also long reads
    const MemoryRegion* write_byte;
    const MemoryRegion* write_word; // also long writes
};

// The 68000 context, static for the whole run.
struct CpuContext {
    MemoryMap current_map;    // copy of supervisor_map or user_map
    MemoryMap supervisor_map;
    MemoryMap user_map;
    void (*reset_hook)();     // run by RESET; io_reset once started
    std::uint32_t d[8];
    std::uint32_t a[8];       // a[7] is the stack pointer of the running mode
    std::uint32_t asp;        // the other mode's stack pointer
    std::uint32_t pc;         // all 32 bits; memory is addressed by the low 24
    std::int32_t odometer;    // cycle time within the frame, between slices
    std::uint8_t irq_request[8]; // [0]: bit 0 stopped, bits 1-7 pending levels; [n]: vector of level n
    std::uint16_t sr;
};

// The interpreter's run state beside the context.
struct CpuCoreState {
    std::int32_t last_cycles;
    std::uint32_t io_touched;
    std::int32_t requested_cycles;
    std::int32_t deferred_cycles;
    std::uint32_t fetch_window_low;
    std::uint32_t fetch_window_high;
    std::uint8_t x_flag;
    std::uint8_t run_flags;        // bit 0 in cpu_execute, bit 1 re-base failed, bit 2 entering group 0
    std::uint8_t trace_pending;
    std::uint8_t bus_error_pending;
    std::int32_t callback_remaining; // remaining budget while a handler runs, else 0; a handler
                                     // takes its wait cycles from it, always a multiple of 4
    std::intptr_t saved_fetch_base;
    const std::uint16_t* saved_fetch_pointer;
    std::uint32_t access_address;
    const MemoryRegion* region_cursor;
    std::uint32_t fault_address;
    std::uint32_t pair_credit;     // 0 or 4
    const std::uint16_t* prefetch_addr;
    std::uint32_t prefetch_words;
    std::uint32_t fetched_words;   // opcode in the low half, the word after it in the high half
};

extern CpuContext g_cpu_context;
extern CpuCoreState g_cpu_core;

// Results of cpu_execute. Any other value is the 24-bit address of a RESET
// met while no reset hook was installed.
using CpuExitCode = std::uint32_t;
inline constexpr CpuExitCode cpu_exit_budget_used = 0x80000000u;
inline constexpr CpuExitCode cpu_exit_no_fetch_region = 0x80000001u;
inline constexpr CpuExitCode cpu_exit_halted = 0xFFFFFFFFu;

// Start-up and the run.
int cpu_build_dispatch_table();
CpuExitCode cpu_execute(std::int32_t budget);
std::int32_t cpu_reset();
std::int32_t cpu_raise_interrupt(std::int32_t level, std::int32_t vector);
void cpu_service_interrupt_now();

// Calls allowed inside a device callback.
void cpu_release_timeslice();
void cpu_signal_bus_error();
std::int32_t cpu_read_odometer();
std::uint32_t cpu_read_pc();

// The rest of the call interface.
std::int32_t cpu_trip_odometer();
int cpu_get_context(CpuContext* out);
int cpu_set_context(const CpuContext* in);

// The debugger's access to memory, between slices.
std::int32_t cpu_peek_word(std::uint32_t address);
std::int32_t cpu_poke_byte(std::uint32_t address, std::uint8_t value);
