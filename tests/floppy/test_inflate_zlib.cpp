// The inflater, CRC-32 and the zip reader against Debian's zlib as the
// oracle: whatever zlib packs, at any level and with any strategy, must
// come back unchanged however the packed bytes are cut into pieces.
#include <gtest/gtest.h>
#include <zlib.h>

#include "deflate_writer.h"
#include "floppy/crc32.h"
#include "floppy/zip.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

using namespace fixture;

namespace {

// A floppy image as it comes: boot sector, FAT-like runs, freshly formatted
// ($E5) and zeroed sectors, program text and packed (noisy) files.
Bytes disk_like_data(std::size_t size, std::uint32_t seed)
{
    Bytes out;
    // The spare 512 bytes are needed because a sector starting just below size still copies a
    // whole 512 bytes from these sources.
    const Bytes text = text_data(size + 512, seed), noise = noise_data(size + 512, seed + 1);
    for (std::size_t sector = 0; out.size() < size; ++sector) {
        const std::size_t at = out.size();
        // Each step adds 7, which is 2 modulo 5, so any five sectors in a row contain all five
        // kinds. With seed 4 the order is 4, 1, 3, 0, 2.
        switch ((sector * 7 + seed) % 5) {
        case 0: out.insert(out.end(), 512, 0xE5); break;
        case 1: out.insert(out.end(), 512, 0x00); break;
        case 2: out.insert(out.end(), text.begin() + at, text.begin() + at + 512); break;
        case 3: out.insert(out.end(), noise.begin() + at, noise.begin() + at + 512); break;
        default:
            // 256 pairs fill the sector: the low byte of the sector number, which stays the same,
            // and a counter that does not.
            for (int i = 0; i < 256; ++i) {
                out.push_back(static_cast<std::uint8_t>(sector));
                out.push_back(static_cast<std::uint8_t>(i));
            }
        }
    }
    // Whole sectors are added, so the last one may overshoot: 150,000 bytes take 293 sectors,
    // 150,016 bytes, and lose 16.
    out.resize(size);
    return out;
}

// Runs of one byte value, of random lengths up to 300.
Bytes runs_data(std::size_t size, std::uint32_t seed)
{
    // Each run takes two noise bytes and yields at least one byte of output, so twice the size is
    // enough even if every run had length 1. The longest is 1 + 255 + 44 = 300.
    const Bytes noise = noise_data(size * 2, seed);
    Bytes out;
    for (std::size_t i = 0; out.size() < size; i += 2)
        out.insert(out.end(), 1 + noise[i] + noise[i + 1] % 45, noise[i + 1]);
    out.resize(size);
    return out;
}

// The same 32 KB twice: matches at the longest distance there is.
Bytes window_repeat_data()
{
    Bytes out = noise_data(32768, 77);
    const Bytes copy = out;
    out.insert(out.end(), copy.begin(), copy.end());
    out.insert(out.end(), copy.begin(), copy.begin() + 1000);
    return out;
}

struct DataKind {
    const char* name;
    Bytes data;
};

const std::vector<DataKind>& data_kinds()
{
    // Built once and kept, as more than one test goes through these sets. The two smallest are
    // there for the edges: a single byte, and no input at all.
    static const std::vector<DataKind> kinds = {
        {"text", text_data(100000, 1)},
        {"noise", noise_data(40000, 2)},
        {"zeros", Bytes(100000, 0)},
        {"runs", runs_data(60000, 3)},
        {"disk image", disk_like_data(150000, 4)},
        {"window-long repeat", window_repeat_data()},
        {"one byte", {0x42}},
        {"empty", {}},
    };
    return kinds;
}

// Raw deflate by zlib, flushing the given way every flush_every input bytes.
Bytes zlib_deflate(const Bytes& data, int level, int strategy, int flush = Z_NO_FLUSH,
                   std::size_t flush_every = 0)
{
    z_stream z{};
    // The negative window size asks for raw deflate with a 32 KB window and without the zlib
    // header and checksum, which is what a zip member holds.
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // The output buffer is never replaced, so it must hold the whole stream from the start.
    // deflateBound does not count flushes, hence 16 bytes more for each piece: 120,000 bytes
    // flushed every 5,000 get 25 × 16 = 400.
    Bytes out(deflateBound(&z, data.size()) + 64 + (flush_every ? 16 * (data.size() / flush_every + 1) : 0));
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // At least 1, so that the position moves on even for empty data.
    const std::size_t step = flush_every ? flush_every : std::max<std::size_t>(data.size(), 1);
    for (std::size_t at = 0;; at += step) {
        const std::size_t n = std::min(step, data.size() - std::min(at, data.size()));
        z.next_in = const_cast<Bytef*>(data.data() + std::min(at, data.size()));
        z.avail_in = static_cast<uInt>(n);
        // The last piece is finished and not flushed: with 120,000 bytes in steps of 5,000 that is
        // the one at 115,000. Empty data is last at once, so deflate is still called and writes a
        // proper empty stream.
        const bool last = at + n >= data.size();
        const int rc = deflate(&z, last ? Z_FINISH : flush);
        // Finishing must reach the end of the stream in this one call; anything else means the
        // buffer was too small or zlib failed.
        if (last ? rc != Z_STREAM_END : rc != Z_OK)
            throw std::runtime_error("deflate failed");
        if (last)
            break;
    }
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// make returns a fresh generator for one stream, and each call to that gives the size of the next
// piece.
struct Split {
    const char* name;
    std::function<std::function<std::size_t()>(std::size_t stream_size)> make;
};

const std::vector<Split>& splits()
{
    static const std::vector<Split> s = {
        {"1 byte", [](std::size_t) { return [] { return std::size_t(1); }; }},
        {"random", [](std::size_t size) {
             // Held by a shared pointer so that copies of the generator continue one sequence. It
             // starts from the stream's size, so a failure repeats in the next run.
             auto state = std::make_shared<std::uint32_t>(static_cast<std::uint32_t>(size) | 1);
             return [state] {
                 *state = *state * 1664525u + 1013904223u;
                 // Takes the upper half, since the low bits of such a generator repeat after a
                 // short period.
                 const std::uint32_t r = *state >> 16;
                 // About one piece in four has 1 to 7 bytes and the others up to 20,000, so tiny
                 // and large pieces follow each other within one stream.
                 return std::size_t(r % 4 == 0 ? 1 + r % 7 : 1 + r % 20000);
             };
         }},
        {"8,192", [](std::size_t) { return [] { return std::size_t(8192); }; }},
        {"whole", [](std::size_t size) { return [size] { return std::max<std::size_t>(size, 1); }; }},
    };
    return s;
}

void expect_round_trip(const Bytes& stream, const Bytes& data)
{
    // The first split that fails ends the check of this stream, but the calling test goes on with
    // its next one.
    for (const Split& split : splits()) {
        SCOPED_TRACE(split.name);
        const Inflated r = inflate_pieces(stream, split.make(stream.size()));
        ASSERT_FALSE(r.feed_error);
        ASSERT_EQ(r.end, 0);
        ASSERT_EQ(r.out.size(), data.size());
        ASSERT_TRUE(r.out == data);
    }
}

TEST(InflateOracle, EverythingZlibPacksComesBackAtEveryLevelStrategyAndFeedSplit)
{
    const struct {
        const char* name;
        int value;
    } strategies[] = {{"default", Z_DEFAULT_STRATEGY},
                      {"filtered", Z_FILTERED},
                      {"Huffman only", Z_HUFFMAN_ONLY},
                      {"RLE", Z_RLE},
                      {"fixed", Z_FIXED}};
    // 8 kinds of data at 10 levels with 5 strategies make 400 streams, each decoded with all 4
    // splits. Level 0 covers stored blocks.
    for (const DataKind& kind : data_kinds()) {
        for (int level = 0; level <= 9; ++level) {
            for (const auto& strategy : strategies) {
                SCOPED_TRACE(testing::Message() << kind.name << ", level " << level << ", " << strategy.name);
                expect_round_trip(zlib_deflate(kind.data, level, strategy.value), kind.data);
            }
        }
    }
}

TEST(InflateOracle, StreamsFlushedOnTheWayComeBack)
{
    // Sync and full flushes leave empty stored blocks, partial flushes empty
    // fixed-code blocks, and Z_BLOCK ends blocks in the middle of a byte.
    const struct {
        const char* name;
        int value;
    } flushes[] = {{"sync", Z_SYNC_FLUSH}, {"full", Z_FULL_FLUSH}, {"partial", Z_PARTIAL_FLUSH}, {"block", Z_BLOCK}};
    // The 5,000-byte steps do not fall on sector boundaries, so a flush usually comes in the
    // middle of a sector.
    const Bytes data = disk_like_data(120000, 9);
    for (const auto& flush : flushes) {
        for (const int level : {1, 6, 9}) {
            SCOPED_TRACE(testing::Message() << flush.name << " flush, level " << level);
            expect_round_trip(zlib_deflate(data, level, Z_DEFAULT_STRATEGY, flush.value, 5000), data);
        }
    }
}

TEST(Crc32Oracle, AgreesWithZlibOverEveryDataKindInAnyPieces)
{
    for (const DataKind& kind : data_kinds()) {
        SCOPED_TRACE(kind.name);
        // zlib inverts the register inside each call and hands out finished values, so its result
        // is compared with the inverse of ours. Its call with a null pointer returns the starting
        // value.
        const uLong expected = crc32(crc32(0, nullptr, 0), kind.data.data(), static_cast<uInt>(kind.data.size()));
        std::uint32_t crc = 0xFFFFFFFF;
        std::uint32_t state = 5;
        // Pieces have 1 to 3,000 bytes, cut short at the end. For the empty data the loop does not
        // run, and inverting all ones gives 0, as zlib does.
        for (std::size_t at = 0; at < kind.data.size();) {
            state = state * 1664525u + 1013904223u;
            const std::size_t n = std::min<std::size_t>(1 + (state >> 16) % 3000, kind.data.size() - at);
            crc = crc32_update(crc, kind.data.data() + at, n);
            at += n;
        }
        EXPECT_EQ(~crc, expected);
    }
}

TEST(ZipReaderOracle, DiskImagesPackedByZlibReadBackWholeOrSectorBySector)
{
    struct Case {
        std::size_t size;
        int level;
        std::size_t read_size; // 0: the whole member in one read
    };
    const Case cases[] = {
        {737280, 9, 0},    // a double-sided 9-sector image, read as the loader does
        {737280, 6, 512},  // sector by sector
        {901120, 1, 0},    // 11 sectors of 80 tracks, the largest common image
        {200000, 6, 1000}, // small enough for pages
        {262144, 9, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, level " << c.level << ", reads of " << c.read_size);
        const Bytes data = disk_like_data(c.size, static_cast<std::uint32_t>(c.size));
        const std::string path = "made_oracle.zip";
        write_file(path, zip_archive({deflated_member("GAME.ST", data, zlib_deflate(data, c.level, Z_DEFAULT_STRATEGY))}));
        ZipFile* z = zip_open(path.c_str(), "rb");
        ASSERT_NE(z, nullptr);
        Bytes got(data.size());
        // A read size of 0 becomes the size of the image, so the loop below makes a single call.
        const std::size_t piece = c.read_size ? c.read_size : data.size();
        // With an element size of 1 zip_read counts bytes, and every read must return the full
        // amount asked for, including the one that reaches the end of the member.
        for (std::size_t at = 0; at < data.size(); at += piece)
            ASSERT_EQ(zip_read(got.data() + at, 1, std::min(piece, data.size() - at), z),
                      std::min(piece, data.size() - at));
        EXPECT_TRUE(got == data);
        // The result matters too: closing must report success once the whole member has been read.
        EXPECT_EQ(zip_close(z), 0);
        std::remove(path.c_str());
    }
}

} // namespace
