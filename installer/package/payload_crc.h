// The payload's checksum: the CRC-32 that zip and gzip use (the reflected
// polynomial EDB88320h, all ones before and after). qvx-pack stores it in the
// description block beside the payload's length; a check of a finished
// installer computes it again over the payload behind the image.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qvx {

// The checksum of the bytes following those that gave crc; 0 to begin.
uint32_t PayloadCrc(uint32_t crc, const uint8_t* bytes, size_t size);
// The same over count bytes of the platform's copy block from offset at,
// which it may change (platform/files.h).
uint32_t PayloadCrcOfCopyBlock(uint32_t crc, int32_t at, int32_t count);

}  // namespace qvx
