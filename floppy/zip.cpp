#include "floppy/zip.h"

#include "floppy/crc32.h"
#include "floppy/inflate.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr std::uint64_t k_pages_limit = std::uint64_t(k_zip_page_size) * k_zip_page_count;
// A size or offset of this value stands for the one in the zip64 extra
// field (tag 1), which holds, in this order, each of the uncompressed size,
// the compressed size and the local header's offset that is so marked.
constexpr std::uint32_t k_zip64_marker = 0xFFFFFFFF;
constexpr std::uint32_t k_zip64_extra_tag = 0x0001;
// The end of the central directory: its record (22 bytes and a comment of
// at most 65,535) closes the archive; a zip64 archive has a locator of
// 20 bytes in front of it that points at its zip64 record.
constexpr std::uint32_t k_end_signature = 0x06054B50;
constexpr std::uint32_t k_end_size = 22;
constexpr std::uint32_t k_zip64_locator_signature = 0x07064B50;
constexpr std::uint32_t k_zip64_locator_size = 20;
constexpr std::uint32_t k_zip64_end_signature = 0x06064B50;
constexpr std::uint32_t k_zip64_end_size = 56;

std::uint32_t le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t le32(const std::uint8_t* p) { return le16(p) | (le16(p + 2) << 16); }
std::uint64_t le64(const std::uint8_t* p) { return le32(p) | std::uint64_t(le32(p + 4)) << 32; }

bool seek_to(std::FILE* f, std::uint64_t offset)
{
    return offset <= std::uint64_t(LONG_MAX) && std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0;
}

// n bytes of the archive from offset, all inside the file.
bool read_at(ZipFile* z, std::uint64_t offset, void* buffer, std::size_t n)
{
    return offset + n <= z->file_size && seek_to(z->file, offset) && std::fread(buffer, 1, n, z->file) == n;
}

void* allocate(std::size_t size) { return std::malloc(size); }
void release(void* block) { std::free(block); }

// The first fault found is the one the entry keeps.
void fail(ZipFile* z, ZipFault fault)
{
    z->error = 1;
    if (z->fault == zip_fault_none)
        z->fault = fault;
}

// The inflater's sink: unpacked data goes to the temporary file or the pages.
int zip_store_output(void* context, const std::uint8_t* bytes, std::uint32_t n)
{
    auto* z = static_cast<ZipFile*>(context);
    const std::uint64_t end = std::uint64_t(z->unpacked_ready) + n;
    if (end > z->unpacked_size)
        return 1;
    z->running_crc = crc32_update(z->running_crc, bytes, n);
    if (z->backing) {
        if (!seek_to(z->backing, z->unpacked_ready) || std::fwrite(bytes, 1, n, z->backing) != n)
            return 1;
    } else {
        if (end > k_pages_limit)
            return 1;
        for (std::uint32_t at = z->unpacked_ready, left = n; left > 0;) {
            std::uint8_t*& page = z->pages[at / k_zip_page_size];
            if (!page && !(page = static_cast<std::uint8_t*>(std::malloc(k_zip_page_size))))
                return 1;
            const std::uint32_t in_page = at % k_zip_page_size;
            const std::uint32_t part = std::min(left, k_zip_page_size - in_page);
            std::memcpy(page + in_page, bytes, part);
            bytes += part;
            at += part;
            left -= part;
        }
    }
    z->unpacked_ready += n;
    return 0;
}

void clear_entry(ZipFile* z, std::uint64_t offset)
{
    z->error = 0;
    z->fault = zip_fault_none;
    z->packed_fed = z->unpacked_ready = z->position = 0;
    z->running_crc = 0xFFFFFFFF;
    z->name = nullptr;
    z->backing = nullptr;
    z->inflater = nullptr;
    z->header_offset = offset;
    z->data_offset = 0;
    z->signature = 0;
    z->packed_size = z->unpacked_size = 0;
}

// The fields of a local header or a central directory entry that both
// hold, at their own offsets.
void take_member_fields(ZipFile* z, const std::uint8_t* h)
{
    z->version_needed = le16(h);
    z->flags = le16(h + 2);
    z->method = le16(h + 4);
    z->time = le16(h + 6);
    z->date = le16(h + 8);
    z->stored_crc = le32(h + 10);
    z->packed_size = le32(h + 14);
    z->unpacked_size = le32(h + 18);
    z->name_length = le16(h + 22);
    z->extra_length = le16(h + 24);
}

// The values marked for the zip64 extra field taken from it. False when a
// marked value is not there, or one is beyond what this reader takes.
bool take_zip64_values(const std::uint8_t* extra, std::size_t length, std::uint64_t* const values[], int count)
{
    bool marked = false;
    for (int i = 0; i < count; ++i)
        marked = marked || *values[i] == k_zip64_marker;
    if (!marked)
        return true;
    for (std::size_t at = 0; at + 4 <= length;) {
        const std::uint32_t tag = le16(extra + at), size = le16(extra + at + 2);
        const std::uint8_t* field = extra + at + 4;
        at += 4 + size;
        if (tag != k_zip64_extra_tag || at > length)
            continue;
        std::uint32_t used = 0;
        for (int i = 0; i < count; ++i) {
            if (*values[i] != k_zip64_marker)
                continue;
            if (used + 8 > size)
                return false;
            *values[i] = le64(field + used);
            used += 8;
        }
        for (int i = 0; i < count; ++i)
            if (*values[i] >= k_zip64_marker)
                return false;
        return true;
    }
    return false;
}

// The sizes as the zip64 extra field gives them where the header says so.
bool resolve_zip64_sizes(ZipFile* z, const std::uint8_t* extra, std::size_t length, std::uint64_t* offset)
{
    std::uint64_t unpacked = z->unpacked_size, packed = z->packed_size;
    std::uint64_t* const values[] = {&unpacked, &packed, offset};
    if (!take_zip64_values(extra, length, values, offset ? 3 : 2))
        return false;
    z->unpacked_size = static_cast<std::uint32_t>(unpacked);
    z->packed_size = static_cast<std::uint32_t>(packed);
    return true;
}

// A member whose sizes and data offset are known: what reads it.
void prepare_member(ZipFile* z, bool sizes_known)
{
    if (z->flags & 1) {
        fail(z, zip_fault_encrypted);
        return;
    }
    if (!sizes_known) {
        fail(z, zip_fault_size);
        return;
    }
    if (z->method == 8) {
        // Large members are unpacked into a temporary file, small ones (or
        // all, when no temporary file can be made) into pages.
        if (z->unpacked_size >= k_zip_temp_file_threshold)
            z->backing = std::tmpfile();
        z->inflater = inflate_create(z, zip_store_output, allocate, release);
        if (!z->inflater)
            fail(z, zip_fault_stream);
    } else if (z->method == 0) {
        z->backing = z->file;
        z->unpacked_ready = z->unpacked_size;
    } else {
        fail(z, zip_fault_method);
    }
}

// The member's name, read from where the file stands; false when the read
// fails. A name that cannot be allocated leaves the member nameless.
bool read_name(ZipFile* z)
{
    if (z->name_length == 0)
        return true;
    z->name = static_cast<char*>(std::malloc(z->name_length + 1));
    if (!z->name)
        return true;
    if (std::fread(z->name, 1, z->name_length, z->file) != z->name_length) {
        std::free(z->name);
        z->name = nullptr;
        return false;
    }
    z->name[z->name_length] = '\0';
    return true;
}


// The walk by local headers: the member whose header is at offset.
void zip_read_header(ZipFile* z, std::uint64_t offset)
{
    clear_entry(z, offset);
    const std::uint8_t* h = z->input;
    if (read_at(z, offset, z->input, k_zip_header_size)) {
        z->signature = le32(h);
        take_member_fields(z, h + 4);
    }
    if (z->signature != k_zip_local_signature) {
        z->signature = 0;
        if (offset != 0) {
            z->error = 1; // no further member
            return;
        }
        // No archive: the whole file is the one entry.
        if (z->file_size > 0xFFFFFFFF) {
            fail(z, zip_fault_size);
            return;
        }
        z->packed_size = z->unpacked_size = static_cast<std::uint32_t>(z->file_size);
        z->backing = z->file;
        z->unpacked_ready = z->unpacked_size;
        return;
    }
    std::uint8_t extra[65535];
    if (!read_name(z) || !read_at(z, offset + k_zip_header_size + z->name_length, extra, z->extra_length)) {
        fail(z, zip_fault_truncated);
        return;
    }
    z->data_offset = offset + k_zip_header_size + z->name_length + z->extra_length;
    prepare_member(z, resolve_zip64_sizes(z, extra, z->extra_length, nullptr));
}

// The walk by the central directory: the member of the next directory
// entry, with the sizes, CRC, method and flags the directory gives and the
// data where its local header says.
void zip_read_directory_entry(ZipFile* z)
{
    clear_entry(z, 0);
    if (z->directory_left == 0) {
        z->error = 1; // no further member
        return;
    }
    --z->directory_left;
    const std::uint64_t at = z->directory_next;
    std::uint8_t d[k_zip_directory_entry_size];
    if (!read_at(z, at, d, sizeof d) || le32(d) != k_zip_directory_signature) {
        z->directory_left = 0;
        z->error = 1;
        return;
    }
    z->signature = k_zip_local_signature;
    take_member_fields(z, d + 6);
    const std::uint32_t comment_length = le16(d + 32);
    std::uint64_t local = le32(d + 42);
    z->directory_next = at + k_zip_directory_entry_size + z->name_length + z->extra_length + comment_length;
    std::uint8_t extra[65535];
    if (!read_name(z) || !read_at(z, at + k_zip_directory_entry_size + z->name_length, extra, z->extra_length)) {
        fail(z, zip_fault_truncated);
        return;
    }
    const bool sizes_known = resolve_zip64_sizes(z, extra, z->extra_length, &local);
    z->header_offset = local;
    std::uint8_t h[k_zip_header_size];
    if (!read_at(z, local, h, sizeof h) || le32(h) != k_zip_local_signature) {
        fail(z, zip_fault_truncated);
        return;
    }
    z->data_offset = local + k_zip_header_size + le16(h + 26) + le16(h + 28);
    prepare_member(z, sizes_known);
}

// Finds the central directory from the record that ends the archive (and
// its zip64 record, when there is one). False when there is none that
// lists members inside the file.
bool find_directory(ZipFile* z)
{
    const std::uint64_t tail_size = std::min<std::uint64_t>(z->file_size, k_end_size + 65535);
    const std::uint64_t tail_at = z->file_size - tail_size;
    std::uint8_t* tail = static_cast<std::uint8_t*>(std::malloc(tail_size ? tail_size : 1));
    if (!tail)
        return false;
    bool found = false;
    std::uint64_t end_at = 0, entries = 0, size = 0, offset = 0;
    if (tail_size >= k_end_size && read_at(z, tail_at, tail, tail_size)) {
        for (std::uint64_t i = tail_size - k_end_size + 1; i-- > 0 && !found;) {
            const std::uint8_t* e = tail + i;
            if (le32(e) != k_end_signature || i + k_end_size + le16(e + 20) > tail_size)
                continue;
            found = true;
            end_at = tail_at + i;
            entries = le16(e + 10);
            size = le32(e + 12);
            offset = le32(e + 16);
        }
    }
    std::free(tail);
    if (found && (entries == 0xFFFF || size == k_zip64_marker || offset == k_zip64_marker)) {
        std::uint8_t locator[k_zip64_locator_size], record[k_zip64_end_size];
        found = end_at >= k_zip64_locator_size &&
                read_at(z, end_at - k_zip64_locator_size, locator, sizeof locator) &&
                le32(locator) == k_zip64_locator_signature && read_at(z, le64(locator + 8), record, sizeof record) &&
                le32(record) == k_zip64_end_signature;
        if (found) {
            entries = le64(record + 32);
            size = le64(record + 40);
            offset = le64(record + 48);
        }
    }
    if (!found || entries == 0 || offset > end_at || size > end_at - offset)
        return false;
    z->by_directory = true;
    z->directory_next = offset;
    z->directory_left = entries;
    return true;
}

// Gives the inflater the next piece of packed data. False, with the entry
// in error, when there is none (the stream wants more than the member
// holds), the archive ends early or the stream is corrupt.
bool zip_feed_piece(ZipFile* z)
{
    const std::uint32_t n = std::min(k_zip_input_size, z->packed_size - z->packed_fed);
    if (n == 0) {
        fail(z, zip_fault_stream);
        return false;
    }
    if (!seek_to(z->file, z->data_offset + z->packed_fed)) {
        fail(z, zip_fault_truncated);
        return false;
    }
    const std::size_t got = std::fread(z->input, 1, n, z->file);
    z->packed_fed += static_cast<std::uint32_t>(got);
    if (got != n) {
        fail(z, zip_fault_truncated);
        return false;
    }
    if (inflate_feed(z->inflater, z->input, n) != 0) {
        fail(z, zip_fault_stream);
        return false;
    }
    return true;
}

bool zip_fetch(ZipFile* z, std::uint32_t pos, void* destination, std::uint32_t n)
{
    if (std::uint64_t(pos) + n > z->unpacked_size)
        return false;
    while (!z->error && z->unpacked_ready < pos + n) {
        if (!zip_feed_piece(z))
            return false;
    }
    if (z->unpacked_ready < pos + n)
        return false;
    if (z->backing) {
        const std::uint64_t at = pos + (z->backing == z->file ? z->data_offset : 0);
        if (seek_to(z->backing, at) && std::fread(destination, 1, n, z->backing) == n)
            return true;
        if (z->backing == z->file && z->fault == zip_fault_none)
            z->fault = zip_fault_truncated; // a stored member cut by the end of the archive
        return false;
    }
    auto* out = static_cast<std::uint8_t*>(destination);
    for (std::uint32_t at = pos, left = n; left > 0;) {
        const std::uint8_t* page = z->pages[at / k_zip_page_size];
        if (!page)
            return false;
        const std::uint32_t in_page = at % k_zip_page_size;
        const std::uint32_t part = std::min(left, k_zip_page_size - in_page);
        std::memcpy(out, page + in_page, part);
        out += part;
        at += part;
        left -= part;
    }
    return true;
}

// Leaving an entry checks a deflated member: its stream must be complete,
// and once all of it was fed, its data must match the stored CRC-32.
void zip_leave_entry(ZipFile* z)
{
    std::free(z->name);
    z->name = nullptr;
    if (z->inflater) {
        // Read to its end, a member may still hold packed bytes that give no
        // data (an encoder's empty final block): they are fed now.
        if (!z->error && z->unpacked_ready == z->unpacked_size) {
            while (z->packed_fed < z->packed_size && zip_feed_piece(z)) {
            }
        }
        if (inflate_end(z->inflater) != 0)
            fail(z, zip_fault_stream);
        z->inflater = nullptr;
        if (z->packed_fed >= z->packed_size && z->running_crc != ~z->stored_crc)
            fail(z, zip_fault_crc);
    }
    if (z->backing && z->backing != z->file)
        std::fclose(z->backing); // a temporary file goes away with it
    z->backing = nullptr;
    for (std::uint8_t*& page : z->pages) {
        std::free(page);
        page = nullptr;
    }
}

} // namespace

ZipFile* zip_open(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    auto* z = new (std::nothrow) ZipFile{};
    if (!z)
        return nullptr;
    z->file = std::fopen(path, mode);
    if (!z->file) {
        delete z;
        return nullptr;
    }
    if (std::fseek(z->file, 0, SEEK_END) == 0) {
        const long size = std::ftell(z->file);
        z->file_size = size > 0 ? static_cast<std::uint64_t>(size) : 0;
    }
    // An archive begins with a local header; its central directory, when
    // it has a usable one, says where the members are.
    std::uint8_t first[4];
    if (read_at(z, 0, first, sizeof first) && le32(first) == k_zip_local_signature && find_directory(z))
        zip_read_directory_entry(z);
    else
        zip_read_header(z, 0);
    return z;
}

std::size_t zip_read(void* buffer, std::size_t size, std::size_t count, ZipFile* z)
{
    if (!z || z->error || size == 0)
        return 0;
    std::uint64_t total = std::uint64_t(size) * count;
    if (count != 0 && total / count != size)
        total = ~std::uint64_t(0); // more than any entry holds
    total = std::min<std::uint64_t>(total, z->unpacked_size - z->position);
    total -= total % size;
    if (total == 0)
        return 0;
    if (!zip_fetch(z, z->position, buffer, static_cast<std::uint32_t>(total)))
        return 0;
    z->position += static_cast<std::uint32_t>(total);
    return static_cast<std::size_t>(total / size);
}

int zip_seek(ZipFile* z, std::int64_t offset, int whence)
{
    if (!z || z->error)
        return -1;
    std::int64_t base;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = z->position; break;
    case SEEK_END: base = z->unpacked_size; break;
    default: return -1;
    }
    if (offset < -base || offset > std::int64_t(z->unpacked_size) - base)
        return -1;
    z->position = static_cast<std::uint32_t>(base + offset);
    return 0;
}

std::int64_t zip_tell(ZipFile* z)
{
    if (!z || z->error)
        return -1;
    return z->position;
}

int zip_close(ZipFile* z)
{
    if (!z)
        return 1;
    zip_leave_entry(z);
    std::fclose(z->file);
    const int error = z->error ? 1 : 0;
    delete z;
    return error;
}

const char* zip_entry_name(const ZipFile* z)
{
    return z ? z->name : nullptr;
}

int zip_next_entry(ZipFile* z)
{
    if (!z)
        return -1;
    if (z->by_directory) {
        zip_leave_entry(z);
        zip_read_directory_entry(z);
        return z->name ? 0 : -1;
    }
    // In 64 bits the next header always lies past this one, so a damaged
    // size can neither wrap around nor walk in a circle.
    const std::uint64_t next = z->data_offset + z->packed_size;
    zip_leave_entry(z);
    if (next <= z->header_offset) {
        clear_entry(z, next);
        z->error = 1;
    } else {
        zip_read_header(z, next);
    }
    return z->name ? 0 : -1;
}

bool zip_is_entry(const ZipFile* z)
{
    return z && z->signature == k_zip_local_signature;
}

const char* zip_fault_text(const ZipFile* z)
{
    switch (z ? z->fault : zip_fault_none) {
    case zip_fault_truncated:
        return "ERROR: The archive ends inside the image.";
    case zip_fault_encrypted:
        return "ERROR: The image in the archive is encrypted.";
    case zip_fault_method:
        return "ERROR: The image in the archive is packed by a method other than store and deflate.";
    case zip_fault_size:
        return "ERROR: The image in the archive has sizes this reader cannot take.";
    case zip_fault_stream:
        return "ERROR: The image in the archive is damaged (its packed data cannot be unpacked).";
    case zip_fault_crc: // found only as the member is left: zip_close reports it
    case zip_fault_none:
        break;
    }
    return nullptr;
}
