/*
 * Builds and parses snapshot files as runs of tagged chunks held in memory, with the registry
 * deciding which kinds exist and in what order they are written. A save gathers the payloads from
 * the registered writers before any file is written. A load splits the whole file into spans and
 * checks them, copies the present state through the same writers, and only then lets the readers
 * change anything. The field functions below share one cursor, SnapshotFile, whose failed flag
 * stays set once a read overruns. chunk_registry_init has to run before kinds are registered or
 * blocks packed.
 */
#include "media/snapshot.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/paths.h"
#include "media/media_file.h"
#include "media/shot.h"

ChunkRegistry g_chunk_registry = {};
std::uint16_t g_slot_preview[400 * 300] = {};

namespace {

// Scratch space for the compressor, counted in lzo_align_t units, rounded up, so that it is
// aligned as LZO needs. It is shared by all block writes, so two must not run at the same time.
std::vector<lzo_align_t> g_lzo_work_memory((LZO1X_1_MEM_COMPRESS + sizeof(lzo_align_t) - 1) / sizeof(lzo_align_t));
char g_slot_file_name[64] = "";

// Packs the first character highest: "SHOT" gives 0x53484F54. The casts to unsigned bytes keep a
// character above 0x7F from spreading its sign over the other bits.
constexpr std::uint32_t tag_of(const char* t)
{
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(t[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(t[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(t[2])) << 8 | static_cast<std::uint8_t>(t[3]);
}

// The first match wins, so each registered tag has to be distinct. The pointer refers into the
// registry itself, and holds_a_machine compares these pointers.
const ChunkHandler* find_chunk(std::uint32_t tag)
{
    for (std::int32_t i = 0; i < g_chunk_registry.count; ++i)
        if (g_chunk_registry.entries[i].tag == tag)
            return &g_chunk_registry.entries[i];
    return nullptr;
}

std::uint32_t le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void put_le32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The whole machine as the registered writers see it.
bool write_chunks(std::vector<std::uint8_t>& out)
{
    SnapshotFile file;
    file.out = &out;
    for (std::int32_t i = 0; i < g_chunk_registry.count; ++i) {
        const ChunkHandler& chunk = g_chunk_registry.entries[i];
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(chunk.tag >> shift));
        // An offset is kept rather than a pointer, because the writer's appends can reallocate the
        // vector.
        const std::size_t length_at = out.size();
        out.insert(out.end(), 4, 0);
        if (!chunk.writer(file))
            return false;
        // The length leaves out its own four bytes. For a first chunk with a 4-byte payload,
        // length_at is 4 and the size is 12, so 12 - 4 - 4 = 4 is stored.
        put_le32(out, length_at, static_cast<std::uint32_t>(out.size() - length_at - 4));
    }
    return true;
}

// A view of one chunk by offsets into the file's bytes; payload is the offset just after the
// 8-byte header.
struct ChunkSpan {
    const ChunkHandler* handler;
    std::size_t payload;
    std::size_t length;
};

// The file's chunks, each payload within the file; false when a header or
// a payload runs past the end. A chunk of a kind this program does not
// know has no handler.
bool split_chunks(const std::vector<std::uint8_t>& bytes, std::vector<ChunkSpan>& chunks)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < 8)
            return false;
        const std::uint32_t tag = static_cast<std::uint32_t>(bytes[at]) << 24 |
                                  static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
                                  static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
        const std::size_t length = le32(&bytes[at + 4]);
        at += 8;
        // Compared by subtraction, which cannot wrap because at is at most the size here; at +
        // length could wrap where size_t is 32 bits.
        if (length > bytes.size() - at)
            return false;
        chunks.push_back({find_chunk(tag), at, length});
        at += length;
    }
    return true;
}

// Runs the readers, each on exactly its payload: a reader that fails, reads
// past its payload or leaves part of it unread fails the load.
bool read_chunks(const std::vector<std::uint8_t>& bytes, const std::vector<ChunkSpan>& chunks)
{
    // Handlers are used without a null test, so the spans must have passed holds_a_machine or come
    // from write_chunks.
    for (const ChunkSpan& chunk : chunks) {
        SnapshotFile file;
        file.data = bytes.data();
        file.pos = chunk.payload;
        file.end = chunk.payload + chunk.length;
        if (!chunk.handler->reader(file) || file.failed || file.pos != file.end)
            return false;
    }
    return true;
}

// A file that a machine can be brought back from: every chunk of a kind
// this program knows, and every kind it writes among them.
bool holds_a_machine(const std::vector<ChunkSpan>& chunks)
{
    for (const ChunkSpan& chunk : chunks)
        if (!chunk.handler)
            return false;
    for (std::int32_t i = 0; i < g_chunk_registry.count; ++i) {
        const ChunkHandler* kind = &g_chunk_registry.entries[i];
        if (std::none_of(chunks.begin(), chunks.end(), [kind](const ChunkSpan& c) { return c.handler == kind; }))
            return false;
    }
    return true;
}

bool read_file(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size));
        // An empty file counts as read, with zero bytes asked for and zero received; load then
        // refuses it for lacking the registered kinds.
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return ok;
}

bool load(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    std::vector<ChunkSpan> chunks;
    if (!read_file(path, bytes) || !split_chunks(bytes, chunks) || !holds_a_machine(chunks))
        return false;
    // What the machine is now, so that a chunk that fails half-way through
    // the load can be undone.
    std::vector<std::uint8_t> before;
    std::vector<ChunkSpan> before_chunks;
    if (!write_chunks(before) || !split_chunks(before, before_chunks))
        return false;
    if (read_chunks(bytes, chunks))
        return true;
    // Readers that ran before the failing one have already changed their state, so every chunk is
    // read back, not just the failed one.
    read_chunks(before, before_chunks);
    return false;
}

} // namespace

void chunk_registry_init()
{
    g_chunk_registry.count = 0;
    lzo_init();
}

void chunk_register(const char* tag, ChunkReader reader, ChunkWriter writer)
{
    if (g_chunk_registry.count >= chunk_capacity)
        return;
    g_chunk_registry.entries[g_chunk_registry.count++] = {tag_of(tag), reader, writer};
}

bool snapshot_transfer(const char* path, bool load_it)
{
    const std::string own = shell_own_path(path);
    if (load_it)
        return load(own);
    // Written whole beside the old file and then given its name, so that a
    // failure leaves the old file as it was.
    std::vector<std::uint8_t> bytes;
    // The chunks are complete in memory before media_out_write_file is called, so a writer that
    // returns false ends the save without it.
    MediaOutFile out;
    return write_chunks(bytes) && media_out_write_file(out, own, bytes);
}

// Slots count from 0 and names from 1: slot 0 gives "_1" and slot 9 gives "_10". The result lies
// in one shared buffer that the next call overwrites. Callers test for the empty name before they
// touch a file.
const char* snapshot_slot_file_name(std::int32_t slot)
{
    if (slot < 0 || slot > 9)
        g_slot_file_name[0] = 0;
    else
        std::snprintf(g_slot_file_name, sizeof g_slot_file_name, "MemoryShot\\KorvoMemoryShot_%d.Korvo", slot + 1);
    return g_slot_file_name;
}

bool snapshot_save_slot(std::int32_t slot)
{
    const char* name = snapshot_slot_file_name(slot);
    return *name && snapshot_transfer(name, false);
}

bool snapshot_load_slot(std::int32_t slot)
{
    const char* name = snapshot_slot_file_name(slot);
    return *name && snapshot_transfer(name, true);
}

bool snapshot_erase_slot(std::int32_t slot)
{
    const char* name = snapshot_slot_file_name(slot);
    return *name && std::remove(shell_own_path(name).c_str()) == 0;
}

// Does not ask for holds_a_machine, so a file with unknown or lacking kinds can still show its
// picture, provided its chunk headers are sound. Only the first "SHOT" chunk is read.
bool snapshot_load_preview(std::int32_t slot)
{
    const char* name = snapshot_slot_file_name(slot);
    std::vector<std::uint8_t> bytes;
    std::vector<ChunkSpan> chunks;
    if (!*name || !read_file(shell_own_path(name), bytes) || !split_chunks(bytes, chunks))
        return false;
    for (const ChunkSpan& chunk : chunks) {
        if (!chunk.handler || chunk.handler->tag != tag_of("SHOT"))
            continue;
        SnapshotFile file;
        file.data = bytes.data();
        file.pos = chunk.payload;
        file.end = chunk.payload + chunk.length;
        return chunk.handler->reader(file) && !file.failed;
    }
    return false;
}

void snapshot_write_int(SnapshotFile& file, std::int32_t value)
{
    const std::uint32_t v = static_cast<std::uint32_t>(value);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    snapshot_write_bytes(file, bytes, 4);
}

// A failed read returns 0, the same as a stored zero; only file.failed tells them apart.
std::int32_t snapshot_read_int(SnapshotFile& file)
{
    std::uint8_t bytes[4];
    snapshot_read_bytes(file, bytes, 4);
    return static_cast<std::int32_t>(le32(bytes));
}

void snapshot_write_bytes(SnapshotFile& file, const void* data, std::size_t n)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    file.out->insert(file.out->end(), p, p + n);
}

void snapshot_read_bytes(SnapshotFile& file, void* buffer, std::size_t n)
{
    // Once failed is set, later reads give zeros too and pos stands still, so a caller can read a
    // whole list of fields and check once at the end.
    if (file.failed || n > file.left()) {
        file.failed = true;
        std::memset(buffer, 0, n);
        return;
    }
    std::memcpy(buffer, file.data + file.pos, n);
    file.pos += n;
}

void snapshot_write_string(SnapshotFile& file, const char* text)
{
    const std::size_t n = std::strlen(text) + 1;
    snapshot_write_int(file, static_cast<std::int32_t>(n));
    snapshot_write_bytes(file, text, n);
}

void snapshot_read_string(SnapshotFile& file, char* buffer, std::size_t capacity)
{
    // Taken as unsigned, so a negative length becomes a huge one and fails the test against
    // left(). Zero is refused because even an empty text is written with length 1, for its NUL.
    const std::uint32_t n = static_cast<std::uint32_t>(snapshot_read_int(file));
    if (file.failed || n == 0 || n > file.left()) {
        file.failed = true;
        if (buffer && capacity)
            buffer[0] = 0;
        return;
    }
    const char* text = reinterpret_cast<const char*>(file.data + file.pos);
    // The cursor passes the whole stored text even when it is cut or skipped, which keeps the next
    // field in place.
    file.pos += n;
    if (!buffer || capacity == 0)
        return;
    // strnlen stops at n in case the stored text has no NUL. "HELLO" read into a buffer of 4 gives
    // min(5, 3) = 3, so "HEL" and the terminator.
    const std::size_t length = std::min<std::size_t>(strnlen(text, n), capacity - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = 0;
}

void snapshot_write_block(SnapshotFile& file, const void* data, std::size_t n)
{
    // LZO1X can enlarge data that does not pack, by up to n / 16 + 67 bytes. That bound decides
    // for small blocks: 16 bytes get 84, not 32.
    std::vector<std::uint8_t> packed(std::max(2 * n, n + n / 16 + 67));
    lzo_uint m = packed.size();
    lzo1x_1_compress(static_cast<const lzo_bytep>(data), n, packed.data(), &m, g_lzo_work_memory.data());
    snapshot_write_int(file, static_cast<std::int32_t>(n));
    snapshot_write_int(file, static_cast<std::int32_t>(m));
    snapshot_write_bytes(file, packed.data(), m);
}

// Fails in two ways. A packed length beyond the payload sets file.failed; a raw length above the
// capacity, or data that does not unpack, only returns false, with the cursor already past the
// block. The caller chooses whether that second kind matters, and the destination may then be
// partly overwritten.
bool snapshot_read_block(SnapshotFile& file, void* destination, std::size_t capacity)
{
    const std::uint32_t n = static_cast<std::uint32_t>(snapshot_read_int(file));
    const std::uint32_t m = static_cast<std::uint32_t>(snapshot_read_int(file));
    if (file.failed || m > file.left()) {
        file.failed = true;
        return false;
    }
    const std::uint8_t* packed = file.data + file.pos;
    file.pos += m;
    if (n > capacity)
        return false;
    // Goes in as the room available and comes back as the bytes produced, which must equal the
    // stored raw length.
    lzo_uint unpacked = capacity;
    const int result = lzo1x_decompress_safe(packed, m, static_cast<lzo_bytep>(destination), &unpacked, nullptr);
    return result == LZO_E_OK && unpacked == n;
}

// Saves the captured picture, 240,000 bytes before packing, whereas the reader fills
// g_slot_preview, so reading a chunk back does not replace the capture.
bool shot_save_chunk(SnapshotFile& file)
{
    snapshot_write_int(file, 1);
    snapshot_write_block(file, g_capture_image, sizeof g_capture_image);
    return true;
}

// A picture that does not unpack leaves what it could in the preview; the
// load goes on.
bool shot_load_chunk(SnapshotFile& file)
{
    // The value is not used, but reading it moves the cursor to the block.
    snapshot_read_int(file);
    snapshot_read_block(file, g_slot_preview, sizeof g_slot_preview);
    return true;
}
