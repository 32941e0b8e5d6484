// The STE's blitter, $FF8A00-$FF8AFF: its handlers are the page's own four
// entries of the I/O dispatch and work on the register page directly. On a
// plain ST (Machine bit 0 clear) every access to the page raises a bus
// error.
//
// A transfer runs whole inside the register write that sets BUSY, as the
// chip works: the source through its two-word buffer and the skew (with
// FXSR and NFSR), the halftone RAM chosen by HOP and picked by the line
// number or by SMUDGE, the logic operation, and the three end masks. HOG
// changes nothing, as the 68000 waits for the whole transfer either way.
#pragma once

#include <cstdint>

#include "machine/io_page.h"

// At power-on the registers read 0 and the rest of the page all ones.
constexpr IoShadowPage blitter_power_on_page()
{
    IoShadowPage page{};
    for (unsigned i = 0x40; i < page.size(); ++i)
        page[i] = 0xFF;
    return page;
}

// The chip. The page in ST byte order (a register word's high byte at the
// even offset): halftone RAM $00-$1F, source increments $20/$22 and address
// $24, end masks $28-$2C, destination increments $2E/$30 and address $32,
// X count $36, Y count $38, HOP $3A, OP $3B, BUSY, HOG, SMUDGE and the line
// number in $3C, FXSR, NFSR and the skew in $3D. The two-word source buffer
// keeps its words from one line to the next and from one transfer to the
// next: a transfer without FXSR finds the word it ended with.
struct Blitter {
    IoShadowPage regs = blitter_power_on_page();
    std::uint32_t source_buffer = 0;
};

extern Blitter g_blitter;

// The most words one transfer moves, in whole lines: 16 MB, the whole
// address space, for which the chip would hold the 68000 for at least four
// seconds. The lines of a larger transfer beyond them are not moved, but
// its registers end as after the whole transfer.
inline constexpr std::uint64_t blitter_word_limit = 1u << 23;

std::uint32_t blitter_read_byte(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);
std::uint32_t blitter_read_word(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time);

// The byte entry (Bytes 1) stores the byte at its address, the word entry
// (Bytes 2) the word at its even address, high byte first. A write that
// leaves BUSY set runs the transfer before it returns.
template <int Bytes>
void blitter_write(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time);

extern template void blitter_write<1>(std::uint32_t, std::uint32_t, const MemoryRegion*, std::int32_t);
extern template void blitter_write<2>(std::uint32_t, std::uint32_t, const MemoryRegion*, std::int32_t);

// The whole transfer at once, on the RAM of the memory block. The chip
// leaves its registers as it ends: the addresses past the last words, the
// line number moved on by the lines, the X count reloaded, the Y count 0
// and BUSY clear, so that setting BUSY again moves nothing. The running CPU
// slice pays 8 cycles and 4 for every word read and written (at most one
// frame's worth).
void blitter_run();

// The "BLT!" snapshot chunk: the register page and the source buffer.
// Loading it never starts a transfer.
template <class Io> void blitter_fields(Io& io, Blitter& blitter)
{
    io.version(2);
    io.bytes(blitter.regs);
    if (io.since(2))
        io.i32(blitter.source_buffer);
    else
        io.skip(blitter.source_buffer); // a version-1 chunk leaves it as it is
}

struct SnapshotFile;
bool blitter_save_chunk(SnapshotFile& file);
bool blitter_load_chunk(SnapshotFile& file);
