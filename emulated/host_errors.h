// How the host's error numbers become the DOS error codes that the file,
// directory and process services leave pending.
#pragma once

#include <cstdint>

namespace qvx {

// What the failed host call was doing: a full disk or a device fault reads
// differently on a write than on a read or a lookup.
enum class HostOp : uint8_t { Other, Read, Write };

uint16_t DosErrorFromHost(int error, HostOp op);

}  // namespace qvx
