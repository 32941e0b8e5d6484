/*
 * Decompresses a raw DEFLATE stream that arrives in pieces. inflate_feed copies input into a ring
 * and run_step moves a state machine on: block header, set-up of a stored, fixed or dynamic block,
 * its data, then the next header. Decoded bytes enter a window that is both the history for
 * matches and the buffer handed to the sink. A header or Huffman step that runs short of input
 * rolls the bit buffer and ring back and waits for the next feed. The first error sticks;
 * inflate_end still has to free everything, and it alone tells whether the stream was complete.
 */
#include "floppy/inflate.h"

#include <algorithm>
#include <cstring>

namespace {

// The masks replace a modulo, so both sizes must be powers of two.
constexpr std::uint32_t k_ring_mask = k_inflate_ring_size - 1;
constexpr std::uint32_t k_window_mask = k_inflate_window_size - 1;
constexpr std::uint32_t k_max_code_bits = 15;
// A dynamic header can state at most 31 + 257 = 288 literal/length codes and 31 + 1 = 32 distance
// codes; an array of this size holds both sets end to end.
constexpr std::uint32_t k_max_lengths = 288 + 32;

// Lengths 3-258 (symbols 257-285) and distances 1-32768 (symbols 0-29).
constexpr std::uint16_t k_length_base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,
                                             15, 17, 19, 23, 27, 31, 35, 43, 51,  59,
                                             67, 83, 99, 115, 131, 163, 195, 227, 258};
// Extra bits are added to the base: symbol 266 is index 9, base 13 with 1 extra bit, and so covers
// lengths 13 and 14.
constexpr std::uint8_t k_length_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                             2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t k_distance_base[30] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
// The 13 of the last entries is the largest count of extra bits, and step_block_data uses it as
// its limit for a valid distance entry.
constexpr std::uint8_t k_distance_extra[30] = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,
                                               6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block lists the lengths of the code-length code.
constexpr std::uint8_t k_code_length_order[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                  11, 4,  12, 3, 13, 2, 14, 1, 15};

constexpr std::uint32_t low_bits(std::uint32_t n) { return (1u << n) - 1; }

// Huffman codes arrive with their top bit first, but the bit buffer is read from its lowest bit
// up, so table indexes need the code reversed: 110 of length 3 becomes 011.
std::uint32_t reverse_bits(std::uint32_t code, std::uint32_t length)
{
    std::uint32_t r = 0;
    for (std::uint32_t i = 0; i < length; ++i) {
        r = (r << 1) | (code & 1);
        code >>= 1;
    }
    return r;
}

bool valid_state(const InflateState* s)
{
    // inflate_create sets both guard words; a null pointer or a state with either word changed is
    // refused.
    return s && s->guard == k_inflate_guard && s->guard_end == k_inflate_guard;
}

// ---- bits from the ring -------------------------------------------------

// Every step starts at a save point and goes back to it when a byte it
// needs has not arrived yet; it then runs again from its start.
void save_point(InflateState* s)
{
    // Only the input position is saved, not the window or the tables. A step must therefore
    // produce no output until the last bit it needs has arrived, or a rerun would produce it
    // twice. The ring bytes stay intact for the rerun because inflate_feed refills the ring only
    // between steps.
    s->saved_bit_buffer = s->bit_buffer;
    s->saved_bit_count = s->bit_count;
    s->saved_ring_index = s->ring_index;
    s->saved_ring_count = s->ring_count;
}

void back_to_save_point(InflateState* s)
{
    s->bit_buffer = s->saved_bit_buffer;
    s->bit_count = s->saved_bit_count;
    s->ring_index = s->saved_ring_index;
    s->ring_count = s->saved_ring_count;
}

// Callers check ring_count first; an empty ring would give a stale byte and spoil the count.
std::uint8_t ring_take(InflateState* s)
{
    const std::uint8_t b = s->ring[s->ring_index];
    s->ring_index = (s->ring_index + 1) & k_ring_mask;
    --s->ring_count;
    return b;
}

// Loads whole bytes until n bits (n <= 24) are in the bit buffer.
bool need_bits(InflateState* s, std::uint32_t n)
{
    // At most 23 bits are held when another byte is loaded, so the result is at most 31 bits and
    // fits the buffer. On failure the bytes already taken stay in the buffer, and the caller goes
    // back to its save point.
    while (s->bit_count < n) {
        if (s->ring_count == 0)
            return false;
        s->bit_buffer |= std::uint32_t(ring_take(s)) << s->bit_count;
        s->bit_count += 8;
    }
    return true;
}

// The n bits must already be loaded. The shift brings in zeros, so positions above bit_count read
// as zero, which decode_symbol meets when input is short.
std::uint32_t take_bits(InflateState* s, std::uint32_t n)
{
    const std::uint32_t v = s->bit_buffer & low_bits(n);
    s->bit_buffer = n < 32 ? s->bit_buffer >> n : 0;
    s->bit_count -= n;
    return v;
}

// The next Huffman code through a table, or null when its bits have not all
// arrived. Near the end of the input fewer bits than the table's width may
// be there; a code that fits in them is still found, because every entry is
// repeated over all the bit patterns that may follow it.
const InflateTableEntry* decode_symbol(InflateState* s, const InflateTableEntry* table,
                                       std::uint32_t bits)
{
    // The result is ignored because a code may be complete in fewer than 15 bits; the length test
    // below decides.
    need_bits(s, k_max_code_bits);
    const InflateTableEntry* e = &table[1 + (s->bit_buffer & low_bits(bits))];
    std::uint32_t used = 0;
    // An operation above the literal mark, other than the invalid one, links to a further table
    // and its excess is that table's width. With a 9-bit first table and an excess of 3, bits 9-11
    // of the buffer select the entry there.
    if (e->operation > k_inflate_op_literal && e->operation != k_inflate_op_invalid) {
        used = bits;
        const std::uint32_t sub_bits = e->operation - k_inflate_op_literal;
        e = &e->table[1 + ((s->bit_buffer >> bits) & low_bits(sub_bits))];
    }
    // With input short, the zeros standing in for missing bits may select the entry of a longer
    // code, so an entry counts only if all its bits are really there.
    if (used + e->bits > s->bit_count)
        return nullptr;
    take_bits(s, used + e->bits);
    return e;
}

// ---- the output window ---------------------------------------------------

void deliver_window(InflateState* s)
{
    if (s->window_write == s->window_flushed)
        return;
    // The unflushed bytes are one contiguous run, as the window is flushed before writing restarts
    // at 0. A non-zero answer from the sink is a permanent error.
    if (s->sink(s->context, s->window + s->window_flushed, s->window_write - s->window_flushed) != 0)
        s->error = 1;
    s->window_flushed = s->window_write;
}

// The window goes to the sink each time it fills, then starts over.
bool window_advanced(InflateState* s)
{
    if (s->window_write == k_inflate_window_size) {
        deliver_window(s);
        s->window_write = s->window_flushed = 0;
        // The old bytes stay in place beyond the write position and still serve as history; this
        // flag tells that the whole window now holds real output.
        s->window_wrapped = 1;
    }
    return s->error == 0;
}

bool put_byte(InflateState* s, std::uint8_t b)
{
    s->window[s->window_write++] = b;
    return window_advanced(s);
}

void release_block_tables(InflateState* s)
{
    // Clearing the pointers lets inflate_end call this again after a block or an error has already
    // released the tables.
    inflate_free_tables(s, s->literal_table);
    inflate_free_tables(s, s->distance_table);
    s->literal_table = s->distance_table = nullptr;
}

// ---- the steps -----------------------------------------------------------

void step_block_header(InflateState* s)
{
    save_point(s);
    if (!need_bits(s, 3)) {
        back_to_save_point(s);
        return;
    }
    s->last_block = take_bits(s, 1);
    // The type becomes the state as it stands, so the states for stored header, fixed set-up and
    // dynamic set-up must keep the values 0, 1 and 2.
    const std::uint32_t type = take_bits(s, 2);
    if (type == 3)
        s->error = 1;
    else
        s->state = static_cast<std::int32_t>(type); // stored, fixed or dynamic set-up
}

void step_stored_header(InflateState* s)
{
    save_point(s);
    // The buffer is filled by whole bytes, so bit_count modulo 8 is what remains of the current
    // byte; a stored block's length starts at the next byte boundary.
    take_bits(s, s->bit_count & 7);
    if (!need_bits(s, 16)) {
        back_to_save_point(s);
        return;
    }
    const std::uint32_t len = take_bits(s, 16);
    if (!need_bits(s, 16)) {
        back_to_save_point(s);
        return;
    }
    const std::uint32_t nlen = take_bits(s, 16);
    // The second word must be the complement of the first: a length of 5 comes with $FFFA.
    if (nlen != (~len & 0xFFFF)) {
        s->error = 1;
        return;
    }
    s->stored_left = len;
    s->state = k_inflate_stored_copy;
}

// Progress is kept byte by byte, so this step needs no save point. Whole
// bytes already in the bit buffer come first, then the ring.
void step_stored_copy(InflateState* s)
{
    while (s->stored_left > 0 && s->bit_count >= 8) {
        if (!put_byte(s, static_cast<std::uint8_t>(take_bits(s, 8))))
            return;
        --s->stored_left;
    }
    while (s->stored_left > 0 && s->ring_count > 0) {
        // The run ends at whichever comes first: the block's end, the input held, the ring's end
        // or the window's end. The loop then carries on from the start of the ring or window.
        const std::uint32_t n = std::min({s->stored_left, s->ring_count,
                                          k_inflate_ring_size - s->ring_index,
                                          k_inflate_window_size - s->window_write});
        std::memcpy(s->window + s->window_write, s->ring + s->ring_index, n);
        s->window_write += n;
        s->ring_index = (s->ring_index + n) & k_ring_mask;
        s->ring_count -= n;
        s->stored_left -= n;
        if (!window_advanced(s))
            return;
    }
    if (s->stored_left == 0)
        s->state = k_inflate_block_header;
}

// The two codes of a block. The literal/length code must be complete; an
// incomplete distance code is accepted (its gaps decode as invalid). An
// over-subscribed code, or one without a single code length, is an error.
struct BlockCode {
    // Symbols below this count stand for themselves: 0-256 in the literal code, none in the
    // distance code. The next based_count symbols take a base and extra bits.
    std::uint32_t simple_count;
    const std::uint16_t* bases;
    const std::uint8_t* extra_bits;
    std::uint32_t based_count;
    bool may_be_incomplete;
    // Pointers to members tell build_block_code which table and width of the state to fill.
    InflateTableEntry* InflateState::*table;
    std::uint32_t InflateState::*lookup_bits;
};
constexpr BlockCode k_literal_code = {257, k_length_base, k_length_extra, 29, false,
                                      &InflateState::literal_table, &InflateState::literal_bits};
constexpr BlockCode k_distance_code = {0, k_distance_base, k_distance_extra, 30, true,
                                       &InflateState::distance_table, &InflateState::distance_bits};

// The requested width is only a wish; the width really used is stored beside the table, and
// decode_symbol must be given that one. A code without any lengths is reported as built but has a
// null table, hence the second test. Failure releases both tables, including a literal table built
// just before.
bool build_block_code(InflateState* s, const BlockCode& code, const std::uint8_t* lengths,
                      std::uint32_t count, std::uint32_t lookup_bits)
{
    s->*code.lookup_bits = lookup_bits;
    const InflateTableResult r =
        inflate_build_table(s, lengths, count, code.simple_count, code.bases, code.extra_bits,
                            code.based_count, &(s->*code.lookup_bits), &(s->*code.table));
    const bool usable = r == k_inflate_table_built ||
                        (r == k_inflate_table_incomplete && code.may_be_incomplete);
    if (usable && s->*code.table)
        return true;
    release_block_tables(s);
    s->error = 1;
    return false;
}

// This step reads no input, so it needs no save point. The 9-bit codes do not fit the 7-bit first
// table and go into further tables.
void step_fixed_setup(InflateState* s)
{
    std::uint8_t lengths[288];
    std::fill(lengths, lengths + 144, 8);
    std::fill(lengths + 144, lengths + 256, 9);
    std::fill(lengths + 256, lengths + 280, 7);
    std::fill(lengths + 280, lengths + 288, 8);
    if (!build_block_code(s, k_literal_code, lengths, 288, 7))
        return;
    // Thirty codes of 5 bits leave 2 of the 32 patterns unused, so this code is incomplete by
    // design and relies on the distance code's exemption.
    std::fill(lengths, lengths + 30, 5);
    if (!build_block_code(s, k_distance_code, lengths, 30, 5))
        return;
    s->state = k_inflate_fixed_data;
}

// Reads the code lengths of a dynamic block through the code-length code.
// Returns false with the error flag clear when the input ran out.
bool read_code_lengths(InflateState* s, const InflateTableEntry* table, std::uint32_t bits,
                       std::uint8_t* lengths, std::uint32_t total)
{
    // Literal and distance lengths form one sequence, so a repeat may run from the first set into
    // the second.
    std::uint32_t i = 0;
    while (i < total) {
        const InflateTableEntry* e = decode_symbol(s, table, bits);
        if (!e)
            return false;
        if (e->operation == k_inflate_op_invalid) {
            s->error = 1;
            return false;
        }
        const std::uint32_t symbol = e->value;
        if (symbol < 16) {
            lengths[i++] = static_cast<std::uint8_t>(symbol);
            continue;
        }
        // 16 repeats the previous length 3-6 times, 17 and 18 give runs of zeros.
        const std::uint32_t extra = symbol == 16 ? 2 : symbol == 17 ? 3 : 7;
        if (!need_bits(s, extra))
            return false;
        // Symbol 18 with extra bits of value 5 gives 11 + 5 = 16 zeros.
        const std::uint32_t repeat = (symbol == 18 ? 11 : 3) + take_bits(s, extra);
        const std::uint8_t value = symbol == 16 && i > 0 ? lengths[i - 1] : 0;
        if (i + repeat > total) {
            s->error = 1;
            return false;
        }
        std::fill(lengths + i, lengths + i + repeat, value);
        i += repeat;
    }
    return true;
}

void step_dynamic_setup(InflateState* s)
{
    // Each retry starts again at the header's first bit, so the ring must be large enough to hold
    // a whole dynamic header.
    save_point(s);
    if (!need_bits(s, 14)) {
        back_to_save_point(s);
        return;
    }
    const std::uint32_t literal_count = take_bits(s, 5) + 257;
    const std::uint32_t distance_count = take_bits(s, 5) + 1;
    const std::uint32_t code_length_count = take_bits(s, 4) + 4;

    // Lengths the header does not list must be zero. The array is used twice: the code-length
    // table is built from it before read_code_lengths overwrites it with the block's own lengths.
    std::uint8_t lengths[k_max_lengths] = {};
    for (std::uint32_t i = 0; i < code_length_count; ++i) {
        if (!need_bits(s, 3)) {
            back_to_save_point(s);
            return;
        }
        lengths[k_code_length_order[i]] = static_cast<std::uint8_t>(take_bits(s, 3));
    }
    std::uint32_t code_length_bits = 7;
    InflateTableEntry* code_length_table = nullptr;
    if (inflate_build_table(s, lengths, 19, 19, nullptr, nullptr, 0, &code_length_bits,
                            &code_length_table) != k_inflate_table_built ||
        !code_length_table) {
        inflate_free_tables(s, code_length_table);
        s->error = 1;
        return;
    }
    const std::uint32_t total = literal_count + distance_count;
    const bool read = read_code_lengths(s, code_length_table, code_length_bits, lengths, total);
    // The table is freed before the result is looked at, because a retry after short input builds
    // it anew.
    inflate_free_tables(s, code_length_table);
    if (!read) {
        if (!s->error)
            back_to_save_point(s);
        return;
    }
    if (!build_block_code(s, k_literal_code, lengths, literal_count, 9) ||
        !build_block_code(s, k_distance_code, lengths + literal_count, distance_count, 6))
        return;
    s->state = k_inflate_dynamic_data;
}

// A length or a distance: the entry's base plus its extra bits. False when
// they have not all arrived.
bool add_extra_bits(InflateState* s, const InflateTableEntry* e, std::uint32_t* value)
{
    // Callers have already ruled out literal, end and invalid entries, so the operation here is
    // the number of extra bits, possibly 0.
    if (!need_bits(s, e->operation))
        return false;
    *value = e->value + take_bits(s, e->operation);
    return true;
}

// One symbol at a time, each a save point.
void step_block_data(InflateState* s)
{
    for (;;) {
        // All four parts of a match (length code, its extra bits, distance code, its extra bits)
        // must have arrived before the first byte is copied; short input in any of them goes back
        // to the length code.
        save_point(s);
        const InflateTableEntry* e = decode_symbol(s, s->literal_table, s->literal_bits);
        if (!e) {
            back_to_save_point(s);
            return;
        }
        if (e->operation == k_inflate_op_literal) {
            if (!put_byte(s, static_cast<std::uint8_t>(e->value)))
                return;
            continue;
        }
        if (e->operation == k_inflate_op_end) {
            release_block_tables(s);
            s->state = k_inflate_block_header;
            return;
        }
        if (e->operation == k_inflate_op_invalid) {
            s->error = 1;
            return;
        }
        std::uint32_t length = 0, distance = 0;
        const InflateTableEntry* d = nullptr;
        if (!add_extra_bits(s, e, &length) ||
            !(d = decode_symbol(s, s->distance_table, s->distance_bits))) {
            back_to_save_point(s);
            return;
        }
        // This rejects gaps in an incomplete distance code as well as symbols 30 and 31, which
        // have no base.
        if (d->operation > 13) {
            s->error = 1;
            return;
        }
        if (!add_extra_bits(s, d, &distance)) {
            back_to_save_point(s);
            return;
        }
        // Nothing before the first byte of the stream may be copied.
        const std::uint32_t history = s->window_wrapped ? k_inflate_window_size : s->window_write;
        // After 10 bytes of output, a distance of 10 reaches the first byte and 11 is an error.
        if (distance > history) {
            s->error = 1;
            return;
        }
        // The copy must go byte by byte, since a match may overlap its own output: distance 1 and
        // length 4 repeat the last byte four times. The mask takes a source before index 0 to the
        // window's end, where the previous pass left its bytes.
        for (std::uint32_t n = 0; n < length; ++n) {
            if (!put_byte(s, s->window[(s->window_write - distance) & k_window_mask]))
                return;
        }
    }
}

void run_step(InflateState* s)
{
    switch (s->state) {
    case k_inflate_block_header: step_block_header(s); break;
    case k_inflate_stored_header: step_stored_header(s); break;
    case k_inflate_fixed_setup: step_fixed_setup(s); break;
    case k_inflate_dynamic_setup: step_dynamic_setup(s); break;
    case k_inflate_stored_copy: step_stored_copy(s); break;
    case k_inflate_fixed_data:
    case k_inflate_dynamic_data: step_block_data(s); break;
    default: s->error = 1; break;
    }
}

bool finished(const InflateState* s)
{
    // last_block is set as soon as the final header is read, while that block's data is still to
    // come; only the return to the header state shows that it has ended.
    return s->state == k_inflate_block_header && s->last_block;
}

} // namespace

InflateState* inflate_create(void* context, InflateSink sink, InflateAllocate allocate,
                             InflateRelease release)
{
    if (!sink || !allocate || !release)
        return nullptr;
    auto* s = static_cast<InflateState*>(allocate(sizeof(InflateState)));
    if (!s)
        return nullptr;
    // Zeroing gives an empty ring and window, null tables and clear last-block, error and trailing
    // flags.
    std::memset(s, 0, sizeof *s);
    s->guard = s->guard_end = k_inflate_guard;
    s->state = k_inflate_block_header;
    s->context = context;
    s->sink = sink;
    s->allocate = allocate;
    s->release = release;
    return s;
}

int inflate_feed(InflateState* s, const void* bytes, std::size_t count)
{
    if (!valid_state(s) || s->error)
        return 1;
    if (finished(s)) {
        if (count > 0)
            s->trailing = 1;
        return 0;
    }
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    for (;;) {
        while (count > 0 && s->ring_count < k_inflate_ring_size) {
            // The free space may wrap, so a copy stops at the ring's end and the next pass
            // continues at its start.
            const std::uint32_t at = (s->ring_index + s->ring_count) & k_ring_mask;
            const std::size_t n = std::min<std::size_t>(
                {count, k_inflate_ring_size - s->ring_count, k_inflate_ring_size - at});
            std::memcpy(s->ring + at, p, n);
            s->ring_count += static_cast<std::uint32_t>(n);
            p += n;
            count -= n;
        }
        const std::int32_t before = s->state;
        run_step(s);
        if (s->error)
            break;
        if (finished(s)) {
            if (count > 0)
                s->trailing = 1;
            break;
        }
        // While input remains, the next pass refills the ring. With none left, an unchanged state
        // means the step has stalled; a changed one may still find work in the bits held, such as
        // a new block header in the last byte.
        if (count == 0 && s->state == before)
            break;
    }
    // Output of a partly filled window is delivered before the call returns; after an error the
    // undelivered bytes are withheld.
    if (!s->error)
        deliver_window(s);
    return s->error ? 1 : 0;
}

int inflate_end(InflateState* s)
{
    // A valid state is freed whatever the outcome, so the pointer must not be used again; the
    // result is worked out before the release.
    if (!valid_state(s))
        return 1;
    // Bits short of a byte after the final block are its padding; anything
    // more is input the stream did not use.
    const bool complete = !s->error && finished(s) && !s->trailing && s->ring_count == 0 &&
                          s->bit_count < 8;
    release_block_tables(s);
    s->guard = s->guard_end = 0;
    s->release(s);
    return complete ? 0 : 1;
}

// Builds a first table indexed by the next bits of input, plus further tables for codes longer
// than that. lookup_bits brings the wanted width and returns the one used. On success or an
// incomplete code the caller owns the chain of tables; otherwise the table pointer is null.
InflateTableResult inflate_build_table(InflateState* s, const std::uint8_t* lengths,
                                       std::uint32_t count, std::uint32_t simple_count,
                                       const std::uint16_t* bases, const std::uint8_t* extra_bits,
                                       std::uint32_t based_count, std::uint32_t* lookup_bits,
                                       InflateTableEntry** table)
{
    *table = nullptr;
    std::uint32_t per_length[k_max_code_bits + 1] = {};
    for (std::uint32_t i = 0; i < count; ++i)
        ++per_length[lengths[i]];
    // Symbols without a code must not count, or they would shift the first code of length 1.
    per_length[0] = 0;
    std::uint32_t shortest = 0, longest = 0;
    for (std::uint32_t len = 1; len <= k_max_code_bits; ++len) {
        if (per_length[len] == 0)
            continue;
        if (shortest == 0)
            shortest = len;
        longest = len;
    }
    if (longest == 0) {
        *lookup_bits = 0;
        return k_inflate_table_built;
    }
    // Kraft's sum: codes left over at the deepest level.
    std::int32_t left = 1;
    // Each level doubles the free codes and takes away those used: lengths 1, 2, 2 give 1, then 0,
    // which is complete; three codes of length 1 give -1.
    for (std::uint32_t len = 1; len <= k_max_code_bits; ++len) {
        left = (left << 1) - static_cast<std::int32_t>(per_length[len]);
        if (left < 0)
            return k_inflate_table_oversubscribed;
    }
    // A lone one-bit code is taken as complete, as encoders emit it for a
    // code with a single symbol.
    const InflateTableResult result =
        left > 0 && longest > 1 ? k_inflate_table_incomplete : k_inflate_table_built;
    // Bits beyond the longest code would only repeat entries: a wish of 9 with a longest code of 7
    // gives 7.
    const std::uint32_t bits = std::clamp(*lookup_bits, shortest, longest);

    // The symbols in canonical order (by length, then by value) with their codes.
    std::uint16_t sorted[k_max_lengths];
    std::uint32_t codes[k_max_lengths];
    std::uint32_t slot[k_max_code_bits + 1] = {};
    std::uint32_t next_code[k_max_code_bits + 1] = {};
    // Lengths 2, 1, 2 for symbols 0-2 give first codes 0 (length 1) and 10 (length 2), so the
    // sorted order is 1, 0, 2 with codes 0, 10, 11.
    for (std::uint32_t len = 1, at = 0, code = 0; len <= k_max_code_bits; ++len) {
        slot[len] = at;
        at += per_length[len];
        code = (code + per_length[len - 1]) << 1;
        next_code[len] = code;
    }
    std::uint32_t used = 0;
    for (std::uint32_t sym = 0; sym < count; ++sym) {
        const std::uint32_t len = lengths[sym];
        if (len == 0)
            continue;
        sorted[slot[len]] = static_cast<std::uint16_t>(sym);
        codes[slot[len]++] = next_code[len]++;
        ++used;
    }

    // Slot 0 is no entry but the link to the next table of the chain, which is why lookups add 1
    // to the index.
    auto new_table = [&](std::uint32_t width) -> InflateTableEntry* {
        const std::uint32_t n = (1u << width) + 1;
        auto* t = static_cast<InflateTableEntry*>(s->allocate(n * sizeof(InflateTableEntry)));
        if (!t)
            return nullptr;
        t[0].operation = 0;
        t[0].bits = 0;
        t[0].table = nullptr;
        // Slots that no code fills stay invalid, with the full width as their bits, so a gap is
        // reported only once that many bits have arrived.
        for (std::uint32_t i = 1; i < n; ++i) {
            t[i].operation = k_inflate_op_invalid;
            t[i].bits = static_cast<std::uint8_t>(width);
            t[i].value = 0;
        }
        return t;
    };
    auto entry_for = [&](std::uint32_t sym, std::uint32_t width) {
        InflateTableEntry e{};
        e.bits = static_cast<std::uint8_t>(width);
        if (sym < simple_count) {
            e.operation = sym == 256 ? k_inflate_op_end : k_inflate_op_literal;
            e.value = sym;
        } else if (sym - simple_count < based_count) {
            e.operation = extra_bits[sym - simple_count];
            e.value = bases[sym - simple_count];
        } else {
            e.operation = k_inflate_op_invalid;
        }
        return e;
    };
    // Places a code of len bits, reversed into stream order, in every slot
    // of a table of width bits that begins with it.
    auto place = [](InflateTableEntry* t, std::uint32_t reversed, std::uint32_t len,
                    std::uint32_t width, const InflateTableEntry& e) {
        // A 2-bit code reversed to 01 in a 4-bit table fills indexes 1, 5, 9 and 13.
        for (std::uint32_t i = reversed; i < (1u << width); i += 1u << len)
            t[1 + i] = e;
    };

    InflateTableEntry* first = new_table(bits);
    if (!first)
        return k_inflate_table_no_memory;
    InflateTableEntry* tail = first;
    std::uint32_t i = 0;
    for (; i < used && lengths[sorted[i]] <= bits; ++i) {
        const std::uint32_t len = lengths[sorted[i]];
        place(first, reverse_bits(codes[i], len), len, bits, entry_for(sorted[i], len));
    }
    // Longer codes: those that share their first `bits` bits follow one
    // another in canonical order and get one further table, as wide as the
    // longest of them needs.
    while (i < used) {
        const auto prefix_of = [&](std::uint32_t k) {
            return codes[k] >> (lengths[sorted[k]] - bits);
        };
        const std::uint32_t prefix = prefix_of(i);
        std::uint32_t end = i + 1;
        while (end < used && prefix_of(end) == prefix)
            ++end;
        // The last code of the group is the longest. With a 9-bit first table and codes of 10 and
        // 12 bits, the width is 3, and the 10-bit code fills 4 of the 8 slots.
        const std::uint32_t width = lengths[sorted[end - 1]] - bits;
        InflateTableEntry* sub = new_table(width);
        if (!sub) {
            inflate_free_tables(s, first);
            return k_inflate_table_no_memory;
        }
        // Chaining each table to the one before lets inflate_free_tables reach them all from the
        // first, also when a later allocation fails.
        tail->table = sub;
        tail = sub;
        InflateTableEntry link{};
        link.operation = static_cast<std::uint8_t>(k_inflate_op_literal + width);
        link.bits = static_cast<std::uint8_t>(bits);
        link.table = sub;
        place(first, reverse_bits(prefix, bits), bits, bits, link);
        for (; i < end; ++i) {
            const std::uint32_t rest = lengths[sorted[i]] - bits;
            place(sub, reverse_bits(codes[i] & low_bits(rest), rest), rest, width,
                  entry_for(sorted[i], rest));
        }
    }
    *lookup_bits = bits;
    *table = first;
    return result;
}

void inflate_free_tables(InflateState* s, InflateTableEntry* tables)
{
    // The link is read before its table is released; a null chain does nothing.
    while (tables) {
        InflateTableEntry* next = tables[0].table;
        s->release(tables);
        tables = next;
    }
}
