// Test fixtures for the zip reader and the inflater: a deflate bit writer
// with a small fixed-code compressor, stored blocks, hand-made dynamic
// blocks, a zip archive writer and sample data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fixture {

using Bytes = std::vector<std::uint8_t>;

// Bits in deflate's order: values least significant bit first, Huffman
// codes most significant bit first.
class BitWriter {
public:
    void bits(std::uint32_t value, unsigned count);
    void code(std::uint32_t code, unsigned length);
    void align();
    Bytes finish();

private:
    Bytes out_;
    std::uint32_t acc_ = 0;
    unsigned count_ = 0;
};

// Canonical Huffman codes for a set of code lengths.
std::vector<std::uint32_t> canonical_codes(const std::vector<std::uint8_t>& lengths);

// Block headers and symbols of the fixed code.
void fixed_block_header(BitWriter& w, bool final_block);
void fixed_symbol(BitWriter& w, unsigned symbol);
// A stored block from its header bits on, wherever the writer stands.
void stored_block(BitWriter& w, bool final_block, const Bytes& data);
void fixed_match(BitWriter& w, unsigned length, unsigned distance);

// One symbol of the code-length alphabet with its extra bits.
struct LengthSymbol {
    std::uint8_t symbol;
    std::uint8_t extra;
};
// The code-length code the dynamic writer uses unless told otherwise:
// lengths 0-13 in 4 bits, 14 and the repeat codes 16-18 in 5, no 15.
std::vector<std::uint8_t> standard_code_length_code();
// Writes a dynamic block header: HLIT, HDIST, the code-length code's lengths
// (19 values in symbol order, all sent) and the length symbols through that code.
void dynamic_block_header(BitWriter& w, bool final_block, unsigned literal_count,
                          unsigned distance_count, const std::vector<std::uint8_t>& code_length_code,
                          const std::vector<LengthSymbol>& symbols);
// The same, each length sent as itself through the standard code-length code.
void dynamic_block_header(BitWriter& w, bool final_block, const std::vector<std::uint8_t>& literal,
                          const std::vector<std::uint8_t>& distance);

// A small compressor: greedy matches found through a hash of three bytes,
// written with the fixed code, a new block every block_size input bytes.
Bytes deflate_fixed(const Bytes& data, std::size_t block_size = 65536);
// Stored blocks of at most block_size bytes; with empty_final_block the
// data blocks are all non-final and an empty final block follows.
Bytes deflate_stored(const Bytes& data, std::size_t block_size, bool empty_final_block);

// One member of an archive, written as its local header and its data, and
// listed in the central directory with the same fields.
struct ZipMember {
    std::string name;
    std::uint16_t method = 8;
    std::uint16_t flags = 0;
    std::uint32_t crc = 0;
    std::uint32_t packed_size = 0;
    std::uint32_t unpacked_size = 0;
    Bytes extra;
    Bytes packed;
    // As a writer to a pipe writes it: zeros in the local header, the CRC
    // and sizes in a data descriptor after the data (and in the directory).
    bool descriptor = false;
    // The sizes (and the directory's offset of the local header) in zip64
    // extra fields, $FFFFFFFF in their places.
    bool zip64 = false;
};
ZipMember deflated_member(const std::string& name, const Bytes& data, const Bytes& packed);
ZipMember stored_member(const std::string& name, const Bytes& data);
// How the archive ends: a central directory that lists the members and
// its end record; the same with the zip64 end record and locator in front;
// or only an end record that lists nothing, as a reader walking the local
// headers sees no difference.
enum class ZipDirectory { listed, zip64, none };
// The members, then the central directory.
Bytes zip_archive(const std::vector<ZipMember>& members, ZipDirectory directory = ZipDirectory::listed);

// Runs a stream through the inflater in pieces of the sizes that next_piece
// picks (never 0). feed_error: a feed reported the error flag, which ends
// the run; end: what inflate_end said.
struct Inflated {
    Bytes out;
    bool feed_error = false;
    int end = 1;
};
Inflated inflate_pieces(const Bytes& stream, const std::function<std::size_t()>& next_piece);
Inflated inflate_whole(const Bytes& stream);
Inflated inflate_bytewise(const Bytes& stream);

void write_file(const std::string& path, const Bytes& bytes);
Bytes read_file(const std::string& path);

// Word salad: compresses like text, with matches near and far.
Bytes text_data(std::size_t size, std::uint32_t seed);
Bytes noise_data(std::size_t size, std::uint32_t seed);
std::uint32_t crc_of(const Bytes& data);

} // namespace fixture
