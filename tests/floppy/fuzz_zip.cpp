// libFuzzer target over the inflater and the zip reader. Each input is
// decoded as a raw deflate stream, in one piece and in pieces of varying
// size (which must agree), and opened as an archive whose every member is
// read, re-read and left.
#include "floppy/inflate.h"
#include "floppy/zip.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Result {
    Bytes out;
    bool feed_error = false;
    int end = 1;
};

int collect(void* context, const std::uint8_t* bytes, std::uint32_t count)
{
    auto* out = static_cast<Bytes*>(context);
    if (out->size() + count > (64u << 20))
        return 1;
    out->insert(out->end(), bytes, bytes + count);
    return 0;
}

Result inflate_split(const std::uint8_t* data, std::size_t size, std::uint32_t seed)
{
    Result r;
    InflateState* s = inflate_create(&r.out, collect, std::malloc, std::free);
    if (!s)
        std::abort();
    for (std::size_t at = 0; at < size && !r.feed_error;) {
        std::size_t n = size - at;
        if (seed != 0) {
            seed = seed * 1103515245u + 12345u;
            n = std::min<std::size_t>(n, 1 + (seed >> 16) % 97);
        }
        r.feed_error = inflate_feed(s, data + at, n) != 0;
        at += n;
    }
    r.end = inflate_end(s);
    return r;
}

// An input that begins with a local header is inflated from the member's
// data on, so that mutated archives also reach the inflater with real streams.
void check_inflate(const std::uint8_t* data, std::size_t size)
{
    if (size >= 30 && data[0] == 'P' && data[1] == 'K' && data[2] == 3 && data[3] == 4) {
        const std::size_t skip = 30 + (data[26] | data[27] << 8) + (data[28] | data[29] << 8);
        data += std::min(skip, size);
        size -= std::min(skip, size);
    }
    const Result whole = inflate_split(data, size, 0);
    const Result pieces = inflate_split(data, size, static_cast<std::uint32_t>(size) | 1);
    if (whole.feed_error != pieces.feed_error || whole.end != pieces.end)
        std::abort();
    if (!whole.feed_error && whole.out != pieces.out)
        std::abort();
}

void read_members(const std::uint8_t* data, std::size_t size)
{
    const char* path = "fuzz_input.zip";
    std::FILE* f = std::fopen(path, "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    ZipFile* z = zip_open(path, "rb");
    if (!z)
        std::abort();
    static std::uint8_t buffer[1 << 16];
    for (int member = 0; member < 64; ++member) {
        while (zip_read(buffer, 1, sizeof buffer, z) == sizeof buffer) {
        }
        zip_seek(z, 0, 0);
        zip_read(buffer, 3, 1000, z);
        zip_seek(z, -5, 2);
        zip_read(buffer, 1, 10, z);
        zip_tell(z);
        zip_entry_name(z);
        zip_is_entry(z);
        if (zip_next_entry(z) != 0)
            break;
    }
    zip_close(z);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    check_inflate(data, size);
    read_members(data, size);
    return 0;
}
