// CRC-32 of ISO 3309 / ITU-T V.42 in its reflected form (polynomial
// $EDB88320), the checksum that zip archives keep for every member.
#pragma once

#include <cstddef>
#include <cstdint>

// Runs the CRC over count bytes. The caller starts with $FFFFFFFF and
// complements the final value.
std::uint32_t crc32_update(std::uint32_t crc, const void* bytes, std::size_t count);
