// The inflater and CRC-32 on hand-made streams: what decodes, what is
// refused, and that pieces of any size give the same result.
#include <gtest/gtest.h>

#include "deflate_writer.h"
#include "floppy/crc32.h"
#include "floppy/inflate.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

using namespace fixture;

namespace {

// The closing NUL is left out, and text holding a NUL would be cut there.
Bytes text(const char* s) { return Bytes(s, s + std::strlen(s)); }

// Code lengths: all zero but the given (symbol, length) pairs.
std::vector<std::uint8_t> lengths(std::size_t count,
                                  std::initializer_list<std::pair<unsigned, std::uint8_t>> set)
{
    // Every symbol in the set must be below count, as the index is not checked.
    std::vector<std::uint8_t> l(count, 0);
    for (auto [sym, len] : set)
        l[sym] = len;
    return l;
}

// Writes symbols through a dynamic block's literal/length code.
void put(BitWriter& w, const std::vector<std::uint8_t>& code, unsigned symbol)
{
    // The codes follow from the lengths alone, so they can be worked out afresh for each symbol.
    // The symbol needs a length other than zero, or it has no code to write.
    w.code(canonical_codes(code)[symbol], code[symbol]);
}

// A dynamic block: 'a' 'b', then a match of length 3 at the distance symbol
// given, then the end. Literal code: a, b, end, length 3 in two bits each.
Bytes dynamic_ab_match(const std::vector<std::uint8_t>& distance, unsigned distance_symbol)
{
    // Four codes of two bits fill the code space exactly (4 × 1/4 = 1). The count of 258 is the
    // smallest that reaches symbol 257, the match of length 3.
    const auto literal = lengths(258, {{'a', 2}, {'b', 2}, {256, 2}, {257, 2}});
    BitWriter w;
    dynamic_block_header(w, true, literal, distance);
    put(w, literal, 'a');
    put(w, literal, 'b');
    put(w, literal, 257);
    // Length symbol 257 and distance symbols 0 and 1 carry no extra bits, so nothing follows them.
    // Symbol 0 is distance 1 and turns "ab" into "abbbb"; symbol 1 is distance 2 and gives
    // "ababa".
    put(w, distance, distance_symbol);
    put(w, literal, 256);
    return w.finish();
}

// A match length of 0 means no match. With final_block false the block is still closed by symbol
// 256, but the stream then promises another block that never comes.
Bytes fixed_stream(std::initializer_list<unsigned> literals, unsigned match_length = 0,
                   unsigned match_distance = 0, bool final_block = true)
{
    BitWriter w;
    fixed_block_header(w, final_block);
    for (unsigned c : literals)
        fixed_symbol(w, c);
    if (match_length)
        fixed_match(w, match_length, match_distance);
    fixed_symbol(w, 256);
    return w.finish();
}

Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct GoodStream {
    const char* shows;
    Bytes stream;
    Bytes expected;
};

std::vector<GoodStream> good_streams()
{
    std::vector<GoodStream> cases;
    // The byte 0x01 holds the final bit and block type 0; the remaining bits are padding up to the
    // byte boundary. LEN and NLEN follow with the low byte first, and $FFFA is the complement of
    // $0005.
    cases.push_back({"a stored block with LEN $0005 and NLEN $FFFA decodes",
                     concat({0x01, 0x05, 0x00, 0xFA, 0xFF}, text("hello")), text("hello")});
    // The match copies 6 bytes from 2 back, so from its third byte on it reads what it has just
    // written. A copy made in one block move would go wrong here.
    cases.push_back({"fixed codes: literals and a match that overlaps its own output",
                     fixed_stream({'a', 'b'}, 6, 2), text("abababab")});
    cases.push_back({"a dynamic block with a match", dynamic_ab_match({1, 1}, 1), text("ababa")});
    cases.push_back({"a distance code of one one-bit code counts as complete",
                     dynamic_ab_match({1}, 0), text("abbbb")});
    // The lengths 1, 2 and 2 add up to 1/2 + 1/4 + 1/4 = 1, a complete code. Only symbol 0 is
    // used; the same code with symbol 30 or 31 in use is among the bad streams.
    cases.push_back({"a dynamic block may declare distance codes 30 and 31 as long as it never uses them",
                     dynamic_ab_match(lengths(32, {{0, 1}, {30, 2}, {31, 2}}), 0), text("abbbb")});
    {
        // Literal code: the end of block alone, one bit; repeat code 16 as
        // the very first length repeats zero.
        std::vector<LengthSymbol> symbols = {{16, 3}, {18, 127}, {18, 101}, {1, 0}, {1, 0}};
        BitWriter w;
        // Symbol 16 with extra value 3 repeats 6 times, and symbol 18 gives 11 + 127 = 138 and 11
        // + 101 = 112 zeros. That makes 256 zero lengths for the literals, then a 1 for the end of
        // block and a 1 for the only distance code: 258 lengths, as 257 + 1 announces.
        dynamic_block_header(w, true, 257, 1, standard_code_length_code(), symbols);
        w.code(0, 1);
        cases.push_back({"a literal code of the end of block alone decodes an empty block; "
                         "a leading repeat of the previous length repeats zero",
                         w.finish(), {}});
    }
    {
        BitWriter w;
        fixed_block_header(w, false);
        fixed_symbol(w, 'x');
        fixed_symbol(w, 256);
        // A stored block starts its length fields on a byte boundary, so the decoder must drop the
        // rest of the current byte and then find the next block header right after NLEN.
        stored_block(w, false, {});
        fixed_block_header(w, true);
        fixed_symbol(w, 'y');
        fixed_symbol(w, 256);
        cases.push_back({"an empty stored block between blocks, as a sync flush leaves it", w.finish(),
                         text("xy")});
    }
    {
        BitWriter w;
        fixed_block_header(w, false);
        fixed_symbol(w, 'z');
        fixed_symbol(w, 256);
        stored_block(w, true, {});
        cases.push_back({"an empty final stored block after the data", w.finish(), text("z")});
    }
    {
        // 70,000 bytes are more than twice the 32 KB of history that deflate may refer to, so the
        // window has to wrap more than once.
        const Bytes data = text_data(70000, 7);
        cases.push_back({"stored blocks longer than the window", deflate_stored(data, 40000, false), data});
        cases.push_back({"fixed-code blocks with matches reaching back across the window's wrap",
                         deflate_fixed(data, 20000), data});
    }
    return cases;
}

TEST(Inflate, HandMadeStreamsDecodeTheSameInOnePieceAndByteByByte)
{
    for (const GoodStream& c : good_streams()) {
        for (const bool bytewise : {false, true}) {
            SCOPED_TRACE(std::string(c.shows) + (bytewise ? " (byte by byte)" : " (one piece)"));
            // Byte by byte, each header, code and run of extra bits gets split wherever a byte
            // ends, so the decoder must be able to stop and resume at any of those points.
            const Inflated r = bytewise ? inflate_bytewise(c.stream) : inflate_whole(c.stream);
            EXPECT_FALSE(r.feed_error);
            EXPECT_EQ(r.end, 0);
            // Compared inside EXPECT_TRUE so that a failure prints the size and not tens of
            // thousands of bytes.
            EXPECT_TRUE(r.out == c.expected) << "got " << r.out.size() << " bytes";
        }
    }
}

struct BadStream {
    const char* shows;
    Bytes stream;
    bool seen_while_feeding; // else only inflate_end finds the stream incomplete
};

// Sends a header whose code-length code is the thing under test and no code lengths after it,
// because a decoder has to refuse the code before using it.
Bytes code_length_code_only(const std::vector<std::uint8_t>& code)
{
    BitWriter w;
    dynamic_block_header(w, true, 257, 1, code, {});
    // Input goes on past the header, so the error found is the bad code and not simply the end of
    // the stream.
    w.bits(0, 16);
    return w.finish();
}

// All symbols go through the literal/length code and no distance is ever written, so a length
// symbol is usable here only where the decoder must reject it by itself.
Bytes dynamic_literal_only(const std::vector<std::uint8_t>& literal,
                           const std::vector<std::uint8_t>& distance, std::initializer_list<unsigned> symbols)
{
    BitWriter w;
    dynamic_block_header(w, true, literal, distance);
    for (unsigned s : symbols)
        put(w, literal, s);
    w.bits(0, 16);
    return w.finish();
}

std::vector<BadStream> bad_streams()
{
    const auto literal_ok = lengths(258, {{'a', 2}, {'b', 2}, {256, 2}, {257, 2}});
    const auto distance_ok = lengths(2, {{0, 1}, {1, 1}});
    // A complete code of four two-bit symbols that gives 286 and 287 real codes, so the decoder
    // can read them and must refuse their meaning.
    const auto all_288 = lengths(288, {{'a', 2}, {256, 2}, {286, 2}, {287, 2}});
    const Bytes good = fixed_stream({'o', 'k'});
    const Bytes long_fixed = deflate_fixed(text_data(5000, 3));

    std::vector<BadStream> cases;
    // The bits of 0x07 from the lowest are 1 for final and 11 for type 3, which deflate reserves.
    cases.push_back({"block type 3", {0x07}, true});
    cases.push_back({"a stored block whose NLEN is not the complement of LEN ($0005, $FFFB)",
                     concat({0x01, 0x05, 0x00, 0xFB, 0xFF}, text("hello")), true});
    // Three one-bit codes claim 3/2 of the code space; the incomplete code after it, with two
    // two-bit codes, fills only 1/2.
    cases.push_back({"an over-subscribed code-length code",
                     code_length_code_only(lengths(19, {{16, 1}, {17, 1}, {18, 1}})), true});
    cases.push_back({"an incomplete code-length code",
                     code_length_code_only(lengths(19, {{0, 2}, {1, 2}})), true});
    cases.push_back({"a code-length code of all zero lengths", code_length_code_only(lengths(19, {})), true});
    cases.push_back({"an over-subscribed literal/length code",
                     dynamic_literal_only(lengths(258, {{'a', 1}, {'b', 1}, {256, 1}}), distance_ok, {}), true});
    cases.push_back({"an incomplete literal/length code",
                     dynamic_literal_only(lengths(258, {{'a', 2}, {256, 2}}), distance_ok, {}), true});
    cases.push_back({"a literal/length code of all zero lengths",
                     dynamic_literal_only(lengths(257, {}), distance_ok, {}), true});
    cases.push_back({"an over-subscribed distance code",
                     dynamic_literal_only(literal_ok, lengths(3, {{0, 1}, {1, 1}, {2, 1}}), {}), true});
    // The block holds just 'a' and its end and would need no distance, so the refusal comes from
    // the distance code alone.
    cases.push_back({"a distance code of all zero lengths",
                     dynamic_literal_only(literal_ok, lengths(1, {}), {'a', 256}), true});
    cases.push_back({"HDIST 31 and a match at distance code 30",
                     dynamic_ab_match(lengths(32, {{0, 1}, {30, 2}, {31, 2}}), 30), true});
    cases.push_back({"HDIST 31 and a match at distance code 31",
                     dynamic_ab_match(lengths(32, {{0, 1}, {30, 2}, {31, 2}}), 31), true});
    cases.push_back({"literal/length code 286 in a dynamic block",
                     dynamic_literal_only(all_288, {1}, {'a', 286, 256}), true});
    {
        BitWriter w;
        fixed_block_header(w, true);
        fixed_symbol(w, 'a');
        // The fixed code gives 287 an eight-bit code although no length belongs to it, so it
        // decodes as a symbol and has to be rejected afterwards.
        fixed_symbol(w, 287);
        cases.push_back({"literal/length code 287 in a fixed block", w.finish(), true});
    }
    {
        BitWriter w;
        fixed_block_header(w, true);
        fixed_symbol(w, 'a');
        fixed_symbol(w, 257);
        // Fixed distance codes are plain five-bit numbers, so 30 can be written although the
        // format gives it no distance. Symbol 257 before it has no extra bits.
        w.code(30, 5);
        cases.push_back({"distance code 30 in a fixed block", w.finish(), true});
    }
    {
        // 257 + 1 = 258 lengths are announced, but the first two runs give 138 zeros each, 276 in
        // all. Without a limit the decoder would write past its array of lengths.
        std::vector<LengthSymbol> symbols = {{18, 127}, {18, 127}, {18, 0}};
        BitWriter w;
        dynamic_block_header(w, true, 257, 1, standard_code_length_code(), symbols);
        cases.push_back({"a run of zero lengths past HLIT + HDIST", w.finish(), true});
    }
    // One byte has been produced and the match asks for the one 2 back. The next case asks for
    // distance 1 with nothing produced at all.
    cases.push_back({"a distance reaching before the first byte", fixed_stream({'a'}, 3, 2), true});
    cases.push_back({"a match before any byte was produced", fixed_stream({}, 3, 1), true});
    cases.push_back({"a stream cut inside a fixed-code block",
                     Bytes(long_fixed.begin(), long_fixed.begin() + long_fixed.size() / 2), false});
    cases.push_back({"a stream cut inside a stored block", {0x01, 0x05, 0x00, 0xFA, 0xFF, 'h', 'e'}, false});
    // The block ends properly, so a decoder has no cause for complaint until it is told that no
    // more input will come.
    cases.push_back({"a stream without a final block", fixed_stream({'a'}, 0, 0, false), false});
    // The stream itself is good, and feeding the two further bytes reports no error; they count
    // against it at inflate_end.
    cases.push_back({"bytes after the final block", concat(good, {0x00, 0x00}), false});
    cases.push_back({"an empty stream", {}, false});
    return cases;
}

TEST(Inflate, MalformedStreamsAreReportedAsErrors)
{
    for (const BadStream& c : bad_streams()) {
        for (const bool bytewise : {false, true}) {
            SCOPED_TRACE(std::string(c.shows) + (bytewise ? " (byte by byte)" : " (one piece)"));
            const Inflated r = bytewise ? inflate_bytewise(c.stream) : inflate_whole(c.stream);
            // The error must show up at the same stage for both ways of feeding, and inflate_end
            // must fail even when a feed has already reported it.
            EXPECT_EQ(r.feed_error, c.seen_while_feeding);
            EXPECT_EQ(r.end, 1);
        }
    }
}

int accepting_sink(void*, const std::uint8_t*, std::uint32_t) { return 0; }
int refusing_sink(void*, const std::uint8_t*, std::uint32_t) { return 1; }

// An allocator that fails from its n-th call on.
int g_allocations_left = 0;
// With n calls left the first n succeed and the rest return null. The counter is global because
// the callback gets nothing but a size, so it must be set before each use.
void* failing_allocate(std::size_t size)
{
    return g_allocations_left-- > 0 ? std::malloc(size) : nullptr;
}

TEST(Inflate, MissingCallbacksOrMemoryGiveNoState)
{
    EXPECT_EQ(inflate_create(nullptr, nullptr, std::malloc, std::free), nullptr);
    EXPECT_EQ(inflate_create(nullptr, accepting_sink, nullptr, std::free), nullptr);
    EXPECT_EQ(inflate_create(nullptr, accepting_sink, std::malloc, nullptr), nullptr);
    // Now the very first allocation fails, the one for the state itself.
    g_allocations_left = 0;
    EXPECT_EQ(inflate_create(nullptr, accepting_sink, failing_allocate, std::free), nullptr);
}

TEST(Inflate, AMissingOrDamagedStateIsRefusedAndNotReleased)
{
    // 0x03 opens a final block with fixed codes, a valid start, so a refusal can only come from
    // the state.
    const std::uint8_t byte = 0x03;
    EXPECT_EQ(inflate_feed(nullptr, &byte, 1), 1);
    EXPECT_EQ(inflate_end(nullptr), 1);

    InflateState* s = inflate_create(nullptr, accepting_sink, std::malloc, std::free);
    ASSERT_NE(s, nullptr);
    // Overwrites the guard value, as a stray write past the state's other fields might. Both calls
    // must notice it before touching anything else.
    s->guard_end = 0;
    EXPECT_EQ(inflate_feed(s, &byte, 1), 1);
    EXPECT_EQ(inflate_end(s), 1);
    s->guard_end = k_inflate_guard; // it is still ours to release
    // Releases the state at last. The result is 1 because no final block was ever decoded.
    EXPECT_EQ(inflate_end(s), 1);
}

TEST(Inflate, ARefusingSinkIsAnErrorAndLaterFeedsAreRefused)
{
    InflateState* s = inflate_create(nullptr, refusing_sink, std::malloc, std::free);
    ASSERT_NE(s, nullptr);
    // One literal in a block that is not final: the sink has to be called within the feed itself,
    // with no full window and no end of stream to force it. The second feed would be a valid
    // continuation, so it is refused for the earlier failure alone.
    const Bytes stream = fixed_stream({'a'}, 0, 0, false);
    EXPECT_EQ(inflate_feed(s, stream.data(), stream.size()), 1);
    EXPECT_EQ(inflate_feed(s, stream.data(), stream.size()), 1);
    EXPECT_EQ(inflate_end(s), 1);
}

TEST(Inflate, RunningOutOfMemoryInABlockSetUpIsAnErrorAndLeaksNothing)
{
    // The fixed literal code needs a first-level table and further ones for
    // its 8- and 9-bit codes; fail each allocation in turn, until there are
    // enough for the whole stream.
    const Bytes stream = fixed_stream({'a', 0xFF});
    // Starts at 1 so that inflate_create succeeds; a failure there is covered by the test of
    // missing callbacks. The literal 0xFF in the stream has a nine-bit code and 'a' an eight-bit
    // one.
    int allowed = 1;
    for (bool done = false; !done && allowed < 1000; ++allowed) {
        SCOPED_TRACE(allowed);
        g_allocations_left = allowed; // the state itself takes the first
        InflateState* s = inflate_create(nullptr, accepting_sink, failing_allocate, std::free);
        ASSERT_NE(s, nullptr);
        const int fed = inflate_feed(s, stream.data(), stream.size());
        const int end = inflate_end(s);
        // A failed table must make the feed return 1. If the feed returned 0 and only inflate_end
        // failed, the caller would learn of it too late.
        EXPECT_EQ(fed, end); // the fault shows at once, never later
        done = end == 0;
    }
    // The counter goes up once more after the successful round. If three allocations are enough,
    // the loop leaves 4, so this demands that at least the state and two others were needed.
    EXPECT_GT(allowed, 3);
    EXPECT_LT(allowed, 1000);
}

// wanted_bits is the lookup size asked for and used_bits the one handed back through the same
// variable.
struct TableCase {
    const char* shows;
    std::vector<std::uint8_t> lengths;
    std::uint32_t wanted_bits;
    InflateTableResult result;
    bool has_table;
    std::uint32_t used_bits;
};

TEST(InflateTable, CodeLengthSetsAreJudgedByTheirKraftSum)
{
    // The sum adds 1/2 to the power of each length. {2, 2, 2} gives 3/4 and still gets a table,
    // while {1, 1, 1} gives 3/2 and gets none. {1, 2, 3, 3} gives exactly 1 and needs 3 bits, not
    // the 9 asked for; 32 codes of 5 bits also give 1 but cannot do with 2.
    const TableCase cases[] = {
        {"a complete set", {2, 2, 2, 2}, 9, k_inflate_table_built, true, 2},
        {"an incomplete set", {2, 2, 2}, 9, k_inflate_table_incomplete, true, 2},
        {"a lone one-bit code counts as complete", {0, 1, 0}, 7, k_inflate_table_built, true, 1},
        {"a lone two-bit code is incomplete", {0, 2}, 7, k_inflate_table_incomplete, true, 2},
        {"an over-subscribed set builds nothing", {1, 1, 1}, 7, k_inflate_table_oversubscribed, false, 7},
        {"all zero lengths build no table", {0, 0, 0}, 7, k_inflate_table_built, false, 0},
        {"the lookup is cut to the longest code", {1, 2, 3, 3}, 9, k_inflate_table_built, true, 3},
        {"the lookup is raised to the shortest code", std::vector<std::uint8_t>(32, 5), 2,
         k_inflate_table_built, true, 5},
    };
    InflateState* s = inflate_create(nullptr, accepting_sink, std::malloc, std::free);
    ASSERT_NE(s, nullptr);
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.shows);
        std::uint32_t bits = c.wanted_bits;
        // A pointer that is neither null nor usable, so the cases without a table prove that the
        // function stores null itself.
        InflateTableEntry* table = reinterpret_cast<InflateTableEntry*>(1);
        const InflateTableResult r =
            inflate_build_table(s, c.lengths.data(), static_cast<std::uint32_t>(c.lengths.size()),
                                256, nullptr, nullptr, 0, &bits, &table);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(table != nullptr, c.has_table);
        EXPECT_EQ(bits, c.used_bits);
        inflate_free_tables(s, table);
    }
    // The result is of no interest as no stream was fed; the call releases the state.
    inflate_end(s);
}

TEST(Crc32, GivesTheStandardCheckValueInOnePieceOrMany)
{
    const char digits[] = "123456789";
    // crc32_update works on the bare register: the caller starts it with all ones and inverts the
    // result at the end. That is why pieces can be chained below without inverting in between. The
    // length of 9 leaves out the closing NUL.
    EXPECT_EQ(~crc32_update(0xFFFFFFFF, digits, 9), 0xCBF43926u);
    std::uint32_t crc = 0xFFFFFFFF;
    for (int i = 0; i < 9; ++i)
        crc = crc32_update(crc, digits + i, 1);
    EXPECT_EQ(~crc, 0xCBF43926u);
    EXPECT_EQ(crc32_update(0x12345678, digits, 0), 0x12345678u);
}

} // namespace
