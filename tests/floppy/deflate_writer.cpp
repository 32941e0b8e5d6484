/*
 * Builds deflate streams and zip archives byte by byte, runs streams through the inflater, and
 * makes repeatable sample data. Block and symbol writers append to a BitWriter that the caller
 * passes along, so they must be called in stream order: block header, symbols, end-of-block
 * symbol, then finish. The packed bytes go into a ZipMember, and zip_archive lays members out one
 * after another while collecting their directory entries on the side. In the other direction the
 * inflate helpers feed a stream in chosen pieces and gather the output and both error results in
 * an Inflated.
 */
#include "deflate_writer.h"

#include "floppy/crc32.h"
#include "floppy/inflate.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include <cstdio>
#include <stdexcept>

namespace fixture {

namespace {

// Index l stands for symbol 257 + l: the smallest match length it covers, with k_length_extra[l]
// bits added on top. The bases must stay ascending, since fixed_match searches them from the end.
constexpr unsigned k_length_base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                        31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr unsigned k_length_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr unsigned k_distance_base[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                          33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                          1025, 1537, 2049, 3073, 4097, 6145,  8193,  12289, 16385, 24577};
constexpr unsigned k_distance_extra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                           6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic header sends the code-length code's lengths; it differs from symbol
// order, so the header writer indexes through this table.
constexpr unsigned k_code_length_order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

void put16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Low half first, so 0x04034B50 comes out as the bytes 50 4B 03 04.
void put32(Bytes& b, std::uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

} // namespace

// Sends the low count bits of value, lowest first; higher bits are ignored and a count of 0 writes
// nothing. Between calls acc_ holds count_ pending bits, at most 7, because a full byte moves to
// out_ at once.
void BitWriter::bits(std::uint32_t value, unsigned count)
{
    for (unsigned i = 0; i < count; ++i) {
        acc_ |= ((value >> i) & 1) << count_;
        if (++count_ == 8) {
            out_.push_back(static_cast<std::uint8_t>(acc_));
            acc_ = 0;
            count_ = 0;
        }
    }
}

// Huffman codes go out from their top bit down, the reverse of bits(): code 6 of length 3 is sent
// as 1, 1, 0. A length of 0 sends nothing.
void BitWriter::code(std::uint32_t code, unsigned length)
{
    for (unsigned i = length; i-- > 0;)
        bits((code >> i) & 1, 1);
}

// Pads with zero bits to the next byte boundary; at a boundary it must add nothing, or a whole
// empty byte would slip into the stream.
void BitWriter::align()
{
    if (count_ != 0)
        bits(0, 8 - count_);
}

Bytes BitWriter::finish()
{
    align();
    return out_;
}

// Codes of one length are consecutive in symbol order, and each length starts where the shorter
// ones leave off. Lengths {2, 1, 3, 3} give first codes 0, 2 and 6 for lengths 1 to 3, hence codes
// {2, 0, 6, 7}. Lengths must be at most 15; a symbol of length 0 keeps code 0, which is not a
// usable code.
std::vector<std::uint32_t> canonical_codes(const std::vector<std::uint8_t>& lengths)
{
    unsigned per_length[16] = {};
    for (std::uint8_t len : lengths)
        ++per_length[len];
    // Unused symbols take no code space; counted, they would shift the first code of every length.
    per_length[0] = 0;
    std::uint32_t next[16] = {};
    for (unsigned len = 1, code = 0; len < 16; ++len) {
        code = (code + per_length[len - 1]) << 1;
        next[len] = code;
    }
    std::vector<std::uint32_t> codes(lengths.size());
    for (std::size_t i = 0; i < lengths.size(); ++i)
        if (lengths[i])
            codes[i] = next[lengths[i]]++;
    return codes;
}

void fixed_block_header(BitWriter& w, bool final_block)
{
    w.bits(final_block, 1);
    w.bits(1, 2);
}

// The fixed code has four ranges with lengths 8, 9, 7 and 8. Symbol 65 becomes 0x71 in 8 bits, 144
// becomes 0x190 in 9, and 256, the end of a block, is seven zero bits.
void fixed_symbol(BitWriter& w, unsigned symbol)
{
    if (symbol < 144)
        w.code(0x30 + symbol, 8);
    else if (symbol < 256)
        w.code(0x190 + symbol - 144, 9);
    else if (symbol < 280)
        w.code(symbol - 256, 7);
    else
        w.code(0xC0 + symbol - 280, 8);
}

void stored_block(BitWriter& w, bool final_block, const Bytes& data)
{
    w.bits(final_block, 1);
    w.bits(0, 2);
    // The length field starts on a byte boundary, however many bits the three header bits leave
    // pending. From here on everything is whole bytes, so the block also ends on a boundary.
    w.align();
    // The field holds 16 bits, so data may be at most 65,535 bytes. Its complement follows as a
    // check: 5 is sent as 0x0005, then 0xFFFA.
    w.bits(static_cast<std::uint32_t>(data.size()), 16);
    w.bits(static_cast<std::uint32_t>(~data.size() & 0xFFFF), 16);
    for (std::uint8_t b : data)
        w.bits(b, 8);
}

// Needs a length of 3 to 258 and a distance of 1 to 32768; the downward searches stop only because
// the first bases are 3 and 1. Length 20 at distance 100 gives symbol 269 with extra value 1 in 2
// bits, then distance code 13 with extra value 3 in 5 bits.
void fixed_match(BitWriter& w, unsigned length, unsigned distance)
{
    // Starting from the end gives length 258 its own symbol, 285 with no extra bits, instead of
    // the last value of symbol 284.
    unsigned l = 28;
    while (k_length_base[l] > length)
        --l;
    fixed_symbol(w, 257 + l);
    w.bits(length - k_length_base[l], k_length_extra[l]);
    unsigned d = 29;
    while (k_distance_base[d] > distance)
        --d;
    // Distance codes in the fixed code are plain 5-bit numbers, yet still sent top bit first like
    // other Huffman codes.
    w.code(d, 5);
    w.bits(distance - k_distance_base[d], k_distance_extra[d]);
}

// Fourteen codes of 4 bits and four of 5 fill the code space exactly: 14/16 + 4/32 = 1.
std::vector<std::uint8_t> standard_code_length_code()
{
    std::vector<std::uint8_t> code(19, 4);
    code[14] = 5;
    code[15] = 0;
    code[16] = code[17] = code[18] = 5;
    return code;
}

void dynamic_block_header(BitWriter& w, bool final_block, unsigned literal_count,
                          unsigned distance_count, const std::vector<std::uint8_t>& code_length_code,
                          const std::vector<LengthSymbol>& symbols)
{
    w.bits(final_block, 1);
    w.bits(2, 2);
    // The counts are sent less their minimum, so literal_count must be at least 257 and
    // distance_count at least 1; 286 literals are sent as 29.
    w.bits(literal_count - 257, 5);
    w.bits(distance_count - 1, 5);
    w.bits(19 - 4, 4);
    for (unsigned sym : k_code_length_order)
        w.bits(code_length_code[sym], 3);
    const std::vector<std::uint32_t> codes = canonical_codes(code_length_code);
    // The symbols are written as given, without checking that they expand to literal_count +
    // distance_count lengths. For 16, 17 and 18, extra is the raw field value, not the repeat
    // count.
    for (const LengthSymbol& s : symbols) {
        w.code(codes[s.symbol], code_length_code[s.symbol]);
        if (s.symbol >= 16)
            w.bits(s.extra, s.symbol == 16 ? 2 : s.symbol == 17 ? 3 : 7);
    }
}

// Lengths must be 0 to 14: the standard code gives 15 no code, so nothing would be written for it,
// and 16 to 18 would be taken as repeats. Literal and distance lengths form one run, in that
// order.
void dynamic_block_header(BitWriter& w, bool final_block, const std::vector<std::uint8_t>& literal,
                          const std::vector<std::uint8_t>& distance)
{
    std::vector<LengthSymbol> symbols;
    for (std::uint8_t len : literal)
        symbols.push_back({len, 0});
    for (std::uint8_t len : distance)
        symbols.push_back({len, 0});
    dynamic_block_header(w, final_block, static_cast<unsigned>(literal.size()),
                         static_cast<unsigned>(distance.size()), standard_code_length_code(), symbols);
}

Bytes deflate_fixed(const Bytes& data, std::size_t block_size)
{
    BitWriter w;
    // The latest position seen for each hash of three bytes, -1 for none. Different triples can
    // share a slot, so a hit is only a candidate and the bytes are compared below.
    std::vector<std::int64_t> last(1 << 15, -1);
    auto hash = [&](std::size_t i) {
        return ((data[i] << 10) ^ (data[i + 1] << 5) ^ data[i + 2]) & 0x7FFF;
    };
    std::size_t i = 0;
    // Runs once even for empty input, which thus still gets a final block holding just the end
    // symbol. block_size must be at least 1 for i to advance.
    do {
        const std::size_t end = std::min(data.size(), i + block_size);
        fixed_block_header(w, end == data.size());
        while (i < end) {
            std::size_t length = 0, distance = 0;
            if (i + 3 <= end) {
                const unsigned h = hash(i);
                const std::int64_t at = last[h];
                last[h] = static_cast<std::int64_t>(i);
                if (at >= 0 && i - at <= 32768) {
                    // A match stops at the block's end but may reach back into earlier blocks. It
                    // may also overlap itself: in "aaaaaa" the first a is a literal and the rest
                    // one match of length 5 at distance 1.
                    while (length < 258 && i + length < end && data[at + length] == data[i + length])
                        ++length;
                    distance = i - at;
                }
            }
            if (length >= 3) {
                fixed_match(w, static_cast<unsigned>(length), static_cast<unsigned>(distance));
                // Positions inside the match are entered too, so later matches can begin there; i
                // itself was entered above. The bound keeps the three hashed bytes inside data.
                for (std::size_t k = 1; k < length && i + k + 3 <= data.size(); ++k)
                    last[hash(i + k)] = static_cast<std::int64_t>(i + k);
                i += length;
            } else {
                fixed_symbol(w, data[i++]);
            }
        }
        fixed_symbol(w, 256);
    } while (i < data.size());
    return w.finish();
}

Bytes deflate_stored(const Bytes& data, std::size_t block_size, bool empty_final_block)
{
    BitWriter w;
    std::size_t i = 0;
    // Empty data still gives one block. With 10 bytes and a block_size of 4 the blocks hold 4, 4
    // and 2 bytes; block_size must lie between 1 and 65,535.
    do {
        const std::size_t n = std::min(block_size, data.size() - i);
        stored_block(w, !empty_final_block && i + n == data.size(),
                     Bytes(data.begin() + i, data.begin() + i + n));
        i += n;
    } while (i < data.size());
    if (empty_final_block)
        stored_block(w, true, {});
    return w.finish();
}

// The CRC and unpacked size come from data, not from unpacking packed; nothing checks that the two
// belong together.
ZipMember deflated_member(const std::string& name, const Bytes& data, const Bytes& packed)
{
    ZipMember m;
    m.name = name;
    m.method = 8;
    m.crc = crc_of(data);
    m.packed_size = static_cast<std::uint32_t>(packed.size());
    m.unpacked_size = static_cast<std::uint32_t>(data.size());
    m.packed = packed;
    return m;
}

ZipMember stored_member(const std::string& name, const Bytes& data)
{
    ZipMember m = deflated_member(name, data, data);
    m.method = 0;
    return m;
}

namespace {

void put64(Bytes& b, std::uint64_t v)
{
    put32(b, static_cast<std::uint32_t>(v));
    put32(b, static_cast<std::uint32_t>(v >> 32));
}

// The fields that the local header and the directory entry share, from
// the version needed on.
void member_fields(Bytes& out, const ZipMember& m, std::uint32_t crc, std::uint32_t packed, std::uint32_t unpacked,
                   const Bytes& extra)
{
    // The version needed to extract: 4.5 for zip64, 2.0 for deflate, 1.0 otherwise.
    put16(out, m.zip64 ? 45 : m.method == 8 ? 20 : 10);
    put16(out, m.flags | (m.descriptor ? 8 : 0));
    put16(out, m.method);
    put16(out, 0x6000); // 12:00
    put16(out, 0x5A21); // 1 January 2025
    put32(out, crc);
    put32(out, packed);
    put32(out, unpacked);
    put16(out, static_cast<unsigned>(m.name.size()));
    put16(out, static_cast<unsigned>(extra.size()));
}

// The zip64 extra field with the values given, in its order.
Bytes zip64_extra(std::initializer_list<std::uint64_t> values)
{
    Bytes b;
    put16(b, 1);
    // The size counts only the values, not the 4-byte tag and size: 16 for a local header's two
    // values, 24 for a directory entry's three.
    put16(b, static_cast<unsigned>(values.size() * 8));
    for (const std::uint64_t v : values)
        put64(b, v);
    return b;
}

Bytes joined(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

Bytes zip_archive(const std::vector<ZipMember>& members, ZipDirectory directory)
{
    Bytes out;
    Bytes entries;
    for (const ZipMember& m : members) {
        // Taken before the header is written, since the directory entry must point at the header's
        // first byte.
        const std::uint32_t local_at = static_cast<std::uint32_t>(out.size());
        // Tells a reader to take the value from the zip64 extra field, where the unpacked size
        // comes first, unlike in the header itself.
        const std::uint32_t marker = 0xFFFFFFFF;
        // Sizes in a descriptor are zero in the local header, zip64 sizes
        // are in its extra field.
        const Bytes local_extra = m.zip64 ? joined(zip64_extra({m.unpacked_size, m.packed_size}), m.extra) : m.extra;
        put32(out, 0x04034B50);
        member_fields(out, m, m.descriptor ? 0 : m.crc, m.zip64 ? marker : m.descriptor ? 0 : m.packed_size,
                      m.zip64 ? marker : m.descriptor ? 0 : m.unpacked_size, local_extra);
        out.insert(out.end(), m.name.begin(), m.name.end());
        out.insert(out.end(), local_extra.begin(), local_extra.end());
        out.insert(out.end(), m.packed.begin(), m.packed.end());
        if (m.descriptor) {
            put32(out, 0x08074B50);
            put32(out, m.crc);
            put32(out, m.packed_size);
            put32(out, m.unpacked_size);
        }
        const Bytes entry_extra =
            m.zip64 ? joined(zip64_extra({m.unpacked_size, m.packed_size, local_at}), m.extra) : m.extra;
        put32(entries, 0x02014B50);
        put16(entries, 0x031E); // made on Unix
        // The directory entry carries the real CRC even when the local header holds 0 for a
        // descriptor.
        member_fields(entries, m, m.crc, m.zip64 ? marker : m.packed_size, m.zip64 ? marker : m.unpacked_size,
                      entry_extra);
        put16(entries, 0); // comment
        put16(entries, 0); // disk
        put16(entries, 0); // internal attributes
        put32(entries, 0); // external attributes
        put32(entries, m.zip64 ? marker : local_at);
        entries.insert(entries.end(), m.name.begin(), m.name.end());
        entries.insert(entries.end(), entry_extra.begin(), entry_extra.end());
    }
    const std::uint32_t directory_at = static_cast<std::uint32_t>(out.size());
    const bool listed = directory != ZipDirectory::none;
    if (listed)
        out.insert(out.end(), entries.begin(), entries.end());
    const std::uint32_t count = listed ? static_cast<std::uint32_t>(members.size()) : 0;
    const std::uint32_t size = listed ? static_cast<std::uint32_t>(entries.size()) : 0;
    if (directory == ZipDirectory::zip64) {
        const std::uint32_t record_at = static_cast<std::uint32_t>(out.size());
        put32(out, 0x06064B50);
        // The bytes of this record after the size field: 2 + 2 + 4 + 4 + 4 * 8 = 44.
        put64(out, 44);
        put16(out, 45);
        put16(out, 45);
        put32(out, 0);
        put32(out, 0);
        put64(out, count);
        put64(out, count);
        put64(out, size);
        put64(out, listed ? directory_at : 0);
        put32(out, 0x07064B50);
        put32(out, 0);
        // The locator points back at the zip64 record, whose offset was saved before it was
        // written.
        put64(out, record_at);
        put32(out, 1);
    }
    const bool in_zip64 = directory == ZipDirectory::zip64;
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    // All ones here and in the size and offset below send a reader to the zip64 record for the
    // values.
    put16(out, in_zip64 ? 0xFFFF : count);
    put16(out, in_zip64 ? 0xFFFF : count);
    put32(out, in_zip64 ? 0xFFFFFFFF : size);
    put32(out, in_zip64 ? 0xFFFFFFFF : listed ? directory_at : 0);
    put16(out, 0); // comment
    return out;
}

Inflated inflate_pieces(const Bytes& stream, const std::function<std::size_t()>& next_piece)
{
    Inflated r;
    // Captures nothing, so that it converts to a plain function pointer; the output vector arrives
    // through context instead.
    auto sink = [](void* context, const std::uint8_t* bytes, std::uint32_t count) {
        auto* out = static_cast<Bytes*>(context);
        out->insert(out->end(), bytes, bytes + count);
        return 0;
    };
    InflateState* s = inflate_create(&r.out, sink, std::malloc, std::free);
    if (!s)
        throw std::runtime_error("inflate_create failed");
    // A piece of 0 would never advance, and the last piece is cut to what remains. After a feed
    // error the loop stops, but inflate_end still runs and r.out keeps what was produced. An empty
    // stream goes straight to inflate_end.
    for (std::size_t at = 0; at < stream.size() && !r.feed_error;) {
        const std::size_t n = std::min(next_piece(), stream.size() - at);
        r.feed_error = inflate_feed(s, stream.data() + at, n) != 0;
        at += n;
    }
    r.end = inflate_end(s);
    return r;
}

Inflated inflate_whole(const Bytes& stream)
{
    return inflate_pieces(stream, [&] { return std::max<std::size_t>(stream.size(), 1); });
}

Inflated inflate_bytewise(const Bytes& stream)
{
    return inflate_pieces(stream, [] { return std::size_t(1); });
}

void write_file(const std::string& path, const Bytes& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot create " + path);
    // An empty vector may have a null data pointer, so fwrite is skipped for it.
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write; it
    // also reports errors from flushing buffered bytes.
    if (std::fclose(f) != 0 || !ok)
        throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened gives an empty result, the same as an empty file.
Bytes read_file(const std::string& path)
{
    Bytes bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    std::uint8_t buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

namespace {

std::uint32_t next_random(std::uint32_t& state)
{
    // A linear congruential step modulo 2^32. Its lowest bits have short cycles, bit 0 simply
    // alternating, so the shift drops eight of them before callers take the low part.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

} // namespace

Bytes text_data(std::size_t size, std::uint32_t seed)
{
    static const char* const words[] = {
        "the ",  "disk ",   "sector ", "track ", "side ",  "boot ",  "image ", "drive ",
        "read ", "write ",  "motor ",  "step ",  "seek ",  "index ", "pulse ", "head ",
        "of ",   "a ",      "and ",    "in ",    "to ",    "is ",    "\n",     "12345 ",
        "DMA ",  "WD1772 ", "ST ",     "STE ",   "TOS ",   "GEM ",   "desk ",  "floppy "};
    Bytes out;
    std::uint32_t state = seed;
    // Stops at exactly size bytes, cutting the last word if needed; the same seed gives the same
    // text. The 32 in the index must match the number of words.
    while (out.size() < size) {
        const char* w = words[next_random(state) % 32];
        while (*w && out.size() < size)
            out.push_back(static_cast<std::uint8_t>(*w++));
    }
    return out;
}

Bytes noise_data(std::size_t size, std::uint32_t seed)
{
    Bytes out(size);
    std::uint32_t state = seed;
    for (auto& b : out)
        b = static_cast<std::uint8_t>(next_random(state));
    return out;
}

std::uint32_t crc_of(const Bytes& data)
{
    // crc32_update works on the raw register, so the starting ones and the final complement are
    // applied here.
    return ~crc32_update(0xFFFFFFFF, data.data(), data.size());
}

} // namespace fixture
