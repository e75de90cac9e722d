// A compressed payload decoded into the temp archive as the separation reads it.
#pragma once

#include <cstdint>

#include "platform/files.h"

namespace qvx {

// Decodes the stored bytes of source, from its position to its end, length
// of them, into target, at most as many bytes as the package table's files
// hold, and returns the decoded bytes' CRC-32. A stream that ends inside a
// block stops the program with 100, one that no encoder writes with 154.
uint32_t InflatePayload(RecordFile& source, RecordFile& target, int32_t length);

}  // namespace qvx
