// A streaming DEFLATE decoder (the raw format of zip members). It takes its
// input in pieces of any size, keeps its own input ring and 32 KB output
// window, and hands what it unpacks to a sink as the window fills.
#pragma once

#include <cstddef>
#include <cstdint>

// The sink gets each run of unpacked bytes; 0 means it took them.
using InflateSink = int (*)(void* context, const std::uint8_t* bytes, std::uint32_t count);
using InflateAllocate = void* (*)(std::size_t size);
using InflateRelease = void (*)(void* block);

// One entry of a decoding table.
struct InflateTableEntry {
    std::uint8_t operation; // see InflateOperation, or 0-13: a base with that many extra bits
    std::uint8_t bits;      // bits the code takes at this table's level
    union {
        std::uint32_t value;      // the literal, or the length or distance base
        InflateTableEntry* table; // a further table; in the entry in front, the next table of the list
    };
};

enum InflateOperation : std::uint8_t {
    k_inflate_op_end = 15,     // end of block
    k_inflate_op_literal = 16, // also the base of "further table of (operation - 16) bits"
    k_inflate_op_invalid = 99,
};

// What inflate_build_table made of a set of code lengths.
enum InflateTableResult : int {
    k_inflate_table_built = 0,
    k_inflate_table_incomplete = 1,     // built, but some bit patterns lead nowhere
    k_inflate_table_oversubscribed = 2, // nothing built
    k_inflate_table_no_memory = 3,      // nothing kept
};

// The step the decoder runs next.
enum InflateStep : std::int32_t {
    k_inflate_block_header = -1,
    k_inflate_stored_header = 0,
    k_inflate_fixed_setup = 1,
    k_inflate_dynamic_setup = 2,
    k_inflate_stored_copy = 10,
    k_inflate_fixed_data = 11,
    k_inflate_dynamic_data = 12,
};

inline constexpr std::uint32_t k_inflate_guard = 0xABCDABCD;
inline constexpr std::uint32_t k_inflate_ring_size = 16384;
inline constexpr std::uint32_t k_inflate_window_size = 32768;

struct InflateState {
    std::uint32_t guard;
    std::uint32_t error;
    std::int32_t state; // an InflateStep
    InflateTableEntry* literal_table;
    InflateTableEntry* distance_table;
    std::uint32_t literal_bits;
    std::uint32_t distance_bits;
    std::uint32_t stored_left;
    std::uint32_t last_block;
    std::uint32_t bit_buffer;
    std::uint32_t bit_count;
    std::uint32_t ring_index;
    std::uint32_t ring_count;
    std::uint8_t ring[k_inflate_ring_size];
    std::uint32_t saved_bit_buffer;
    std::uint32_t saved_bit_count;
    std::uint32_t saved_ring_index;
    std::uint32_t saved_ring_count;
    std::uint32_t window_write;
    std::uint32_t window_flushed;
    std::uint32_t window_wrapped; // 32 KB have been produced: every distance is in reach
    std::uint32_t trailing;       // input arrived after the final block
    std::uint8_t window[k_inflate_window_size];
    void* context;
    InflateSink sink;
    InflateAllocate allocate;
    InflateRelease release;
    std::uint32_t guard_end;
};

// None when a callback is missing or the state cannot be allocated.
InflateState* inflate_create(void* context, InflateSink sink, InflateAllocate allocate,
                             InflateRelease release);
// 0, or 1 once anything went wrong (also for a missing or damaged state).
int inflate_feed(InflateState* state, const void* bytes, std::size_t count);
// 0 when the stream was complete: no error, the final block done, nothing
// left over. Releases the state unless it is missing or damaged.
int inflate_end(InflateState* state);

// Builds the decoding tables of one code from its lengths (0 = unused).
// Symbols below simple_count decode as literals (256 as the end of block);
// the next based_count take their base and extra bits from the arrays; any
// further ones are invalid. lookup_bits is the wish for the first level on
// entry and what was used on return. A set of all-zero lengths builds no
// table (null, lookup bits 0) and counts as built.
InflateTableResult inflate_build_table(InflateState* state, const std::uint8_t* lengths,
                                       std::uint32_t count, std::uint32_t simple_count,
                                       const std::uint16_t* bases, const std::uint8_t* extra_bits,
                                       std::uint32_t based_count, std::uint32_t* lookup_bits,
                                       InflateTableEntry** table);
void inflate_free_tables(InflateState* state, InflateTableEntry* tables);
