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
// Sizes of this value stand for "see the zip64 extra field", which this reader does not follow.
constexpr std::uint32_t k_zip64_size = 0xFFFFFFFF;

std::uint32_t le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
std::uint32_t le32(const std::uint8_t* p) { return le16(p) | (le16(p + 2) << 16); }

bool seek_to(std::FILE* f, std::uint64_t offset)
{
    return offset <= std::uint64_t(LONG_MAX) && std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0;
}

void* allocate(std::size_t size) { return std::malloc(size); }
void release(void* block) { std::free(block); }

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

void zip_read_header(ZipFile* z, std::uint64_t offset)
{
    clear_entry(z, offset);
    const std::uint8_t* h = z->input;
    if (offset + k_zip_header_size <= z->file_size && seek_to(z->file, offset) &&
        std::fread(z->input, 1, k_zip_header_size, z->file) == k_zip_header_size) {
        z->signature = le32(h);
        z->version_needed = le16(h + 4);
        z->flags = le16(h + 6);
        z->method = le16(h + 8);
        z->time = le16(h + 10);
        z->date = le16(h + 12);
        z->stored_crc = le32(h + 14);
        z->packed_size = le32(h + 18);
        z->unpacked_size = le32(h + 22);
        z->name_length = le16(h + 26);
        z->extra_length = le16(h + 28);
    }
    if (z->signature != k_zip_local_signature) {
        z->signature = 0;
        if (offset != 0) {
            z->error = 1; // no further member
            return;
        }
        // No archive: the whole file is the one entry.
        if (z->file_size > 0xFFFFFFFF) {
            z->error = 1;
            return;
        }
        z->packed_size = z->unpacked_size = static_cast<std::uint32_t>(z->file_size);
        z->backing = z->file;
        z->unpacked_ready = z->unpacked_size;
        return;
    }
    if (z->name_length != 0) {
        z->name = static_cast<char*>(std::malloc(z->name_length + 1));
        if (z->name) {
            if (std::fread(z->name, 1, z->name_length, z->file) != z->name_length) {
                std::free(z->name);
                z->name = nullptr;
                z->error = 1;
                return;
            }
            z->name[z->name_length] = '\0';
        }
    }
    z->data_offset = offset + k_zip_header_size + z->name_length + z->extra_length;
    if ((z->flags & 1) || z->packed_size == k_zip64_size || z->unpacked_size == k_zip64_size) {
        z->error = 1; // encrypted, or sized by a zip64 record
        return;
    }
    if (z->method == 8) {
        // Large members are unpacked into a temporary file, small ones (or
        // all, when no temporary file can be made) into pages.
        if (z->unpacked_size >= k_zip_temp_file_threshold)
            z->backing = std::tmpfile();
        z->inflater = inflate_create(z, zip_store_output, allocate, release);
        if (!z->inflater)
            z->error = 1;
    } else if (z->method == 0) {
        z->backing = z->file;
        z->unpacked_ready = z->unpacked_size;
    } else {
        z->error = 1;
    }
}

// Gives the inflater the next piece of packed data. False, with the entry
// in error, when there is none, the archive ends early or the stream is corrupt.
bool zip_feed_piece(ZipFile* z)
{
    const std::uint32_t n = std::min(k_zip_input_size, z->packed_size - z->packed_fed);
    if (n == 0 || !seek_to(z->file, z->data_offset + z->packed_fed)) {
        z->error = 1;
        return false;
    }
    const std::size_t got = std::fread(z->input, 1, n, z->file);
    z->packed_fed += static_cast<std::uint32_t>(got);
    if (got != n || inflate_feed(z->inflater, z->input, n) != 0) {
        z->error = 1;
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
        return seek_to(z->backing, at) && std::fread(destination, 1, n, z->backing) == n;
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
            z->error = 1;
        z->inflater = nullptr;
        if (z->packed_fed >= z->packed_size && z->running_crc != ~z->stored_crc)
            z->error = 1;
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
