#include "machine/blitter.h"

#include <algorithm>

#include "machine/clock.h"
#include "machine/config.h"
#include "machine/memory.h"
#include "media/snapshot_fields.h"

constinit Blitter g_blitter{};

namespace {

bool ste() { return machine_is_ste(); }

// The registers, by their offset in the page.
enum BlitterRegister : unsigned {
    blit_halftone = 0x00,
    blit_source_x_increment = 0x20,
    blit_source_y_increment = 0x22,
    blit_source_address = 0x24,
    blit_end_mask_1 = 0x28,
    blit_end_mask_2 = 0x2A,
    blit_end_mask_3 = 0x2C,
    blit_destination_x_increment = 0x2E,
    blit_destination_y_increment = 0x30,
    blit_destination_address = 0x32,
    blit_x_count = 0x36,
    blit_y_count = 0x38,
    blit_hop = 0x3A,
    blit_op = 0x3B,
    blit_control = 0x3C,
    blit_skew = 0x3D,
};

// $3C: BUSY, SMUDGE and the line number (HOG, bit 6, changes nothing here).
constexpr std::uint8_t busy = 0x80;
constexpr std::uint8_t smudge = 0x20;
constexpr std::uint8_t line_number_bits = 0x0F;
// $3D: FXSR, NFSR and the skew.
constexpr std::uint8_t fxsr = 0x80;
constexpr std::uint8_t nfsr = 0x40;
constexpr std::uint8_t skew_bits = 0x0F;

// HOP: what the logic operation takes as its source.
enum Hop : std::uint8_t { hop_all_ones, hop_halftone, hop_source, hop_source_and_halftone };

std::uint32_t reg_word(unsigned offset) { return io_shadow_word(g_blitter.regs, offset); }

// An address register: the 24 bits of its bytes 1-3, always even.
std::uint32_t reg_address(unsigned offset)
{
    const IoShadowPage& r = g_blitter.regs;
    return static_cast<std::uint32_t>(r[offset + 1]) << 16 | static_cast<std::uint32_t>(r[offset + 2]) << 8 |
           (r[offset + 3] & 0xFEu);
}

// The chip's address counters have 24 bits.
void store_address(unsigned offset, std::uint32_t value)
{
    const std::uint32_t a = value & 0xFFFFFE;
    for (unsigned i = 0; i < 4; ++i)
        g_blitter.regs[offset + i] = static_cast<std::uint8_t>(a >> (24 - 8 * i));
}

// An increment: signed, always even.
std::int32_t reg_increment(unsigned offset) { return static_cast<std::int16_t>(reg_word(offset) & 0xFFFE); }

// The blitter sees the RAM of the memory block directly. What lies at or
// above the RAM size reads as all ones; writes land only in the RAM area
// above the reset vectors, never in the vectors, the ROM or past the block.
std::uint16_t ram_word(std::uint32_t address)
{
    const std::uint32_t a = address & 0xFFFFFE;
    return a < g_ram_size ? g_memory_block->ram[a >> 1] : 0xFFFF;
}

void store_ram_word(std::uint32_t address, std::uint16_t value)
{
    const std::uint32_t a = address & 0xFFFFFE;
    if (a >= 8 && a < memory_ram_size)
        g_memory_block->ram[a >> 1] = value;
}

// The sixteen logic operations on the source word S and the destination
// word D, and which of the two words the chip reads for them (a write
// costs 4 cycles, and so does each word read).
using LogicOp = std::uint16_t (*)(std::uint16_t s, std::uint16_t d);

struct LogicOperation {
    LogicOp result;
    bool reads_source;
    bool reads_destination;
};

constexpr std::uint16_t word(unsigned v) { return static_cast<std::uint16_t>(v); }

constexpr LogicOperation g_logic_ops[16] = {
    {[](std::uint16_t, std::uint16_t) { return word(0); }, false, false},
    {[](std::uint16_t s, std::uint16_t d) { return word(s & d); }, true, true},
    {[](std::uint16_t s, std::uint16_t d) { return word(s & ~d); }, true, true},
    {[](std::uint16_t s, std::uint16_t) { return s; }, true, false},
    {[](std::uint16_t s, std::uint16_t d) { return word(~s & d); }, true, true},
    {[](std::uint16_t, std::uint16_t d) { return d; }, false, false},
    {[](std::uint16_t s, std::uint16_t d) { return word(s ^ d); }, true, true},
    {[](std::uint16_t s, std::uint16_t d) { return word(s | d); }, true, true},
    {[](std::uint16_t s, std::uint16_t d) { return word(~s & ~d); }, true, true},
    {[](std::uint16_t s, std::uint16_t d) { return word(~s ^ d); }, true, true},
    {[](std::uint16_t, std::uint16_t d) { return word(~d); }, false, true},
    {[](std::uint16_t s, std::uint16_t d) { return word(s | ~d); }, true, true},
    {[](std::uint16_t s, std::uint16_t) { return word(~s); }, true, false},
    {[](std::uint16_t s, std::uint16_t d) { return word(~s | d); }, true, true},
    {[](std::uint16_t s, std::uint16_t d) { return word(~s | ~d); }, true, true},
    {[](std::uint16_t, std::uint16_t) { return word(0xFFFF); }, false, false},
};

// The set-up of a transfer, then 4 cycles for every word read or written.
constexpr std::int64_t transfer_setup_cycles = 8;
constexpr std::int64_t cycles_per_access = 4;

// A transfer as the registers set it up, and where its counters stand.
struct Transfer {
    std::uint32_t source, destination;
    std::uint32_t sx, sy, dx, dy; // added modulo 2^32
    std::uint32_t words;          // per line, 1 to 65,536
    std::uint32_t lines;
    const LogicOperation* op;
    Hop hop;
    bool smudge, fxsr, nfsr;
    unsigned skew;
    unsigned line_number;
    std::uint32_t line_number_step; // +1, or -1 when the destination moves up
    std::uint16_t masks[3];        // the first word of a line, the middle words, the last word
    bool source_backwards;         // a negative source X increment
    bool reads_source;
};

Transfer transfer_from_registers()
{
    Transfer t{};
    t.source = reg_address(blit_source_address);
    t.destination = reg_address(blit_destination_address);
    t.sx = static_cast<std::uint32_t>(reg_increment(blit_source_x_increment));
    t.sy = static_cast<std::uint32_t>(reg_increment(blit_source_y_increment));
    t.dx = static_cast<std::uint32_t>(reg_increment(blit_destination_x_increment));
    t.dy = static_cast<std::uint32_t>(reg_increment(blit_destination_y_increment));
    const std::uint32_t x_count = reg_word(blit_x_count);
    t.words = x_count ? x_count : 0x10000;
    t.lines = reg_word(blit_y_count);
    t.op = &g_logic_ops[g_blitter.regs[blit_op] & 0x0F];
    t.hop = static_cast<Hop>(g_blitter.regs[blit_hop] & 3);
    const std::uint8_t control = g_blitter.regs[blit_control];
    const std::uint8_t skew = g_blitter.regs[blit_skew];
    t.smudge = (control & smudge) != 0;
    t.fxsr = (skew & fxsr) != 0;
    t.nfsr = (skew & nfsr) != 0;
    t.skew = skew & skew_bits;
    t.line_number = control & line_number_bits;
    t.line_number_step = reg_increment(blit_destination_y_increment) < 0 ? 0xFFFFFFFFu : 1u;
    t.masks[0] = static_cast<std::uint16_t>(reg_word(blit_end_mask_1));
    t.masks[1] = static_cast<std::uint16_t>(reg_word(blit_end_mask_2));
    t.masks[2] = static_cast<std::uint16_t>(reg_word(blit_end_mask_3));
    t.source_backwards = reg_increment(blit_source_x_increment) < 0;
    // The source is read only when the operation takes it and HOP passes it
    // on, or SMUDGE picks the halftone word from it.
    t.reads_source = t.op->reads_source && (t.hop >= hop_source || (t.hop == hop_halftone && t.smudge));
    return t;
}

// The source words a line reads: one for each destination word, one more
// first with FXSR, one fewer at the end with NFSR.
std::uint32_t source_reads_per_line(const Transfer& t)
{
    if (!t.reads_source)
        return 0;
    return t.words + (t.fxsr ? 1 : 0) - (t.nfsr ? 1 : 0);
}

// The mask of word i of a line; a line of one word takes the first mask.
std::uint16_t mask_of(const Transfer& t, std::uint32_t i)
{
    if (i == 0)
        return t.masks[0];
    return i + 1 == t.words ? t.masks[2] : t.masks[1];
}

// The cycles of one line: every word written, every source word read, and
// every destination word read, which the chip reads for the operation or
// to keep the bits that its end mask leaves alone.
std::int64_t line_cycles_of(const Transfer& t)
{
    std::int64_t accesses = std::int64_t{t.words} + source_reads_per_line(t);
    if (t.op->reads_destination) {
        accesses += t.words;
    } else {
        accesses += t.masks[0] != 0xFFFF;
        if (t.words >= 2)
            accesses += t.masks[2] != 0xFFFF;
        if (t.words >= 3)
            accesses += std::int64_t{t.words - 2} * (t.masks[1] != 0xFFFF);
    }
    return accesses * cycles_per_access;
}

// A source word enters the buffer on the side the source walks from: from
// the right while the source moves up through memory, from the left while
// it moves down. The skew then takes the buffer's 16 bits that many places
// from the right.
void shift_in(const Transfer& t, std::uint16_t w)
{
    std::uint32_t& buffer = g_blitter.source_buffer;
    buffer = t.source_backwards ? (buffer >> 16) | static_cast<std::uint32_t>(w) << 16 : buffer << 16 | w;
}

void read_source(Transfer& t)
{
    shift_in(t, ram_word(t.source));
    t.source += t.sx;
}

// One line. Every source read moves the source address on by the X
// increment; at the line's end the Y increment takes the place of the
// last read's X increment. The destination moves by the X increment after
// each word but the last, after which it moves by the Y increment.
void run_line(Transfer& t)
{
    const std::uint16_t halftone_word = static_cast<std::uint16_t>(reg_word(blit_halftone + 2 * t.line_number));
    if (t.reads_source && t.fxsr)
        read_source(t);
    for (std::uint32_t i = 0; i < t.words; ++i) {
        const bool last = i + 1 == t.words;
        if (t.reads_source) {
            if (last && t.nfsr)
                shift_in(t, 0); // no final read: the buffer moves on with nothing new in it
            else
                read_source(t);
        }
        const auto skewed = static_cast<std::uint16_t>(g_blitter.source_buffer >> t.skew);
        const std::uint16_t halftone =
            t.smudge ? static_cast<std::uint16_t>(reg_word(blit_halftone + 2 * (skewed & 0x0F))) : halftone_word;
        std::uint16_t s = 0xFFFF;
        switch (t.hop) {
        case hop_all_ones: break;
        case hop_halftone: s = halftone; break;
        case hop_source: s = skewed; break;
        case hop_source_and_halftone: s = static_cast<std::uint16_t>(skewed & halftone); break;
        }
        const std::uint16_t d = ram_word(t.destination);
        const std::uint16_t mask = mask_of(t, i);
        store_ram_word(t.destination, static_cast<std::uint16_t>((t.op->result(s, d) & mask) | (d & ~mask)));
        t.destination += last ? t.dy : t.dx;
    }
    if (t.reads_source)
        t.source += t.sy - t.sx;
    t.line_number = (t.line_number + t.line_number_step) & line_number_bits;
}

// Lines that the host does not work through: the counters move as the
// lines would have moved them.
void pass_over_lines(Transfer& t, std::uint32_t n)
{
    const std::uint32_t reads = source_reads_per_line(t);
    if (t.reads_source)
        t.source += n * ((reads - 1) * t.sx + t.sy);
    t.destination += n * ((t.words - 1) * t.dx + t.dy);
    t.line_number = (t.line_number + n * t.line_number_step) & line_number_bits;
}

} // namespace

std::uint32_t blitter_read_byte(std::uint32_t address, const MemoryRegion*, std::int32_t)
{
    if (!ste()) {
        cpu_signal_bus_error();
        return 0xFF;
    }
    return g_blitter.regs[address & 0xFF];
}

std::uint32_t blitter_read_word(std::uint32_t address, const MemoryRegion* region, std::int32_t cycle_time)
{
    if (!ste())
        return io_bus_error(address, region, cycle_time);
    return io_shadow_word(g_blitter.regs, address);
}

template <int Bytes>
void blitter_write(std::uint32_t address, std::uint32_t value, const MemoryRegion* region, std::int32_t cycle_time)
{
    if (!ste())
        return io_bus_error(address, value, region, cycle_time);
    if constexpr (Bytes == 1) {
        g_blitter.regs[address & 0xFF] = static_cast<std::uint8_t>(value);
    } else {
        io_store_shadow_word(g_blitter.regs, address, value);
    }
    if (g_blitter.regs[blit_control] & busy)
        blitter_run();
}

template void blitter_write<1>(std::uint32_t, std::uint32_t, const MemoryRegion*, std::int32_t);
template void blitter_write<2>(std::uint32_t, std::uint32_t, const MemoryRegion*, std::int32_t);

void blitter_run()
{
    Transfer t = transfer_from_registers();
    // A Y count of 0 is a transfer that has ended: BUSY set again (as
    // Atari's restart loop sets it once more after the end) moves nothing.
    if (t.lines == 0) {
        g_blitter.regs[blit_control] &= static_cast<std::uint8_t>(~busy);
        return;
    }
    const std::uint32_t worked = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(t.lines, (blitter_word_limit + t.words - 1) / t.words));
    for (std::uint32_t line = 0; line < worked; ++line)
        run_line(t);
    pass_over_lines(t, t.lines - worked);

    store_address(blit_source_address, t.source);
    store_address(blit_destination_address, t.destination);
    io_store_shadow_word(g_blitter.regs, blit_y_count, 0);
    g_blitter.regs[blit_control] = static_cast<std::uint8_t>(
        (g_blitter.regs[blit_control] & ~(busy | line_number_bits)) | t.line_number);

    // The 68000 waits for the whole transfer; a transfer longer than a
    // frame holds it for one frame, so that no count of words can carry the
    // slice's budget or the odometer out of range.
    const std::int64_t cost = transfer_setup_cycles + std::int64_t{t.lines} * line_cycles_of(t);
    g_cpu_core.callback_remaining -= static_cast<std::int32_t>(std::min<std::int64_t>(cost, frame_cycles));
}

bool blitter_save_chunk(SnapshotFile& file)
{
    return snapshot_save_fields(file, blitter_fields<SnapshotWriter>, g_blitter);
}

bool blitter_load_chunk(SnapshotFile& file)
{
    return snapshot_load_fields(file, blitter_fields<SnapshotReader>, [](const Blitter&) { return true; }, g_blitter);
}
