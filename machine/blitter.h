// The STE's blitter, $FF8A00-$FF8AFF: its handlers are the page's own four
// entries of the I/O dispatch and work on the register page directly. On a
// plain ST (Machine bit 0 clear) every access to the page raises a bus
// error.
//
// Only the copy with a logic operation is emulated: the halftone RAM, HOP,
// the end masks, the skew with FXSR/NFSR, SMUDGE, HOG and the line number
// are kept in the page but change nothing, and the source is always the
// source data.
#pragma once

#include <cstdint>

#include "cpu/io.h"

// The page in ST byte order (a register word's high byte at the even
// offset): halftone RAM $00-$1F, source increments $20/$22 and address $24,
// end masks $28-$2C, destination increments $2E/$30 and address $32, X
// count $36, Y count $38, HOP $3A, OP $3B, BUSY in bit 7 of $3C, skew $3D.
extern IoShadowPage g_blitter_regs;

std::uint32_t blitter_read_byte(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
std::uint32_t blitter_read_word(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);

// The byte entry (Bytes 1) stores the byte at its address, the word entry
// (Bytes 2) the word at its even address, high byte first. A write that
// leaves BUSY set runs the transfer before it returns.
template <int Bytes>
void blitter_write(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);

extern template void blitter_write<1>(std::uint32_t, std::uint32_t, const MemoryRegion*, std::int32_t);
extern template void blitter_write<2>(std::uint32_t, std::uint32_t, const MemoryRegion*, std::int32_t);

// The whole transfer at once, on the RAM of the memory block: the addresses
// move on in the registers, BUSY drops, and the running CPU slice pays the
// transfer's cycles (at most one frame's worth).
void blitter_run();

// The "BLT!" snapshot chunk: the register page. Loading it never starts a
// transfer.
struct SnapshotFile;
bool blitter_save_chunk(SnapshotFile& file);
bool blitter_load_chunk(SnapshotFile& file);
