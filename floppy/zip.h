// Reads a plain file, or one member of a zip archive, through the same
// file-like calls. An archive is walked by its local headers from the start
// of the file; stored and deflated members are read, a deflated one unpacked
// lazily as far as the reads reach.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct InflateState;

inline constexpr std::uint32_t k_zip_local_signature = 0x04034B50;
inline constexpr std::uint32_t k_zip_header_size = 30;
inline constexpr std::uint32_t k_zip_input_size = 8192;
inline constexpr std::uint32_t k_zip_page_size = 32768;
inline constexpr std::uint32_t k_zip_page_count = 2048; // 64 MB
// Deflated members at least this large are unpacked into a temporary file.
inline constexpr std::uint32_t k_zip_temp_file_threshold = 262144;

struct ZipFile {
    std::uint32_t error; // the current entry cannot be read, or a fault was found in it
    std::uint8_t input[k_zip_input_size];
    std::uint8_t* pages[k_zip_page_count];
    std::FILE* backing; // where unpacked data is read: the archive, a temporary file, or none (pages)
    std::uint32_t packed_fed;
    std::uint32_t unpacked_ready;
    std::uint64_t header_offset;
    std::uint64_t data_offset;
    std::uint32_t signature;
    std::uint32_t version_needed;
    std::uint32_t flags;
    std::uint32_t method;
    std::uint32_t time;
    std::uint32_t date;
    std::uint32_t stored_crc;
    std::uint32_t packed_size;
    std::uint32_t unpacked_size;
    std::uint32_t name_length;
    std::uint32_t extra_length;
    char* name;
    std::FILE* file;
    InflateState* inflater;
    std::uint32_t position;
    std::uint32_t running_crc;
    std::uint64_t file_size;
};

// None when the file cannot be opened. A file that is no archive reads as
// one plain entry.
ZipFile* zip_open(const char* path, const char* mode);
// Like fread: the number of whole items read.
std::size_t zip_read(void* buffer, std::size_t size, std::size_t count, ZipFile* zip);
// Like fseek (whence 0 start, 1 position, 2 end of the entry): 0, or -1.
int zip_seek(ZipFile* zip, std::int64_t offset, int whence);
// The position in the entry, or -1 once the entry is in error.
std::int64_t zip_tell(ZipFile* zip);
// Leaves the entry, closes the file; the entry's error flag (0: no fault found).
int zip_close(ZipFile* zip);
// The current member's name, or none.
const char* zip_entry_name(const ZipFile* zip);
// 0 when it moved on to a further member with a name, else -1.
int zip_next_entry(ZipFile* zip);
// True when the current entry is an archive member.
bool zip_is_entry(const ZipFile* zip);
