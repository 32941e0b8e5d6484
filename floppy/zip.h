// Reads a plain file, or one member of a zip archive, through the same
// file-like calls. An archive is walked by its central directory, which
// holds every member's sizes and the place of its local header, whatever
// the tool that wrote it (sizes in a data descriptor after the data, zip64
// sizes); an archive without a usable directory is walked by its local
// headers from the start of the file. Stored and deflated members are
// read, a deflated one unpacked lazily as far as the reads reach.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct InflateState;

inline constexpr std::uint32_t k_zip_local_signature = 0x04034B50;
inline constexpr std::uint32_t k_zip_header_size = 30;
inline constexpr std::uint32_t k_zip_directory_signature = 0x02014B50;
inline constexpr std::uint32_t k_zip_directory_entry_size = 46;
inline constexpr std::uint32_t k_zip_input_size = 8192;
inline constexpr std::uint32_t k_zip_page_size = 32768;
inline constexpr std::uint32_t k_zip_page_count = 2048; // 64 MB
// Deflated members at least this large are unpacked into a temporary file.
inline constexpr std::uint32_t k_zip_temp_file_threshold = 262144;

// Why the current entry cannot be read.
enum ZipFault : std::uint32_t {
    zip_fault_none = 0,
    zip_fault_truncated, // a header or the packed data lies past the end of the file
    zip_fault_encrypted,
    zip_fault_method,    // neither stored nor deflated
    zip_fault_size,      // sizes this reader cannot take (beyond 4 GB, or zip64 without its record)
    zip_fault_stream,    // the deflate stream is corrupt or does not match the member's size
    zip_fault_crc,       // the unpacked data does not match its CRC-32
};

struct ZipFile {
    std::uint32_t error; // the current entry cannot be read, or a fault was found in it
    ZipFault fault;      // what the error is, once one was found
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
    // The walk by the central directory: the next directory entry and how
    // many are still to come after the current one. Without a directory
    // the walk goes from local header to local header.
    bool by_directory;
    std::uint64_t directory_next;
    std::uint64_t directory_left;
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
// Why the current entry could not be read, as a message for the user; none
// when no fault was found (a CRC mismatch shows only in zip_close's result).
const char* zip_fault_text(const ZipFile* zip);
