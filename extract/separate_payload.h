// The payload out of the installer's own executable into the temp archive.
#pragma once

#include <cstdint>

#include "platform/files.h"

namespace qvx {

// How a program decodes a compressed payload into the archive
// (InflatePayload), returning the decoded bytes' CRC-32; a program that
// carries no decoder passes none, and so links none.
using PayloadDecoder = uint32_t (*)(RecordFile& source, RecordFile& target, int32_t length);

// Copies every byte of the installer's own file from payloadStart to its end
// into "TEMPINST.QVX" in the current directory, overwriting a file of that
// name but never writing through a link there, decoded by decoder when the
// package is compressed; returns with both files closed. A failure stops
// the program, and so do bytes whose CRC-32 is not the one the build wrote.
void SeparatePayload(int32_t payloadStart, PayloadDecoder decoder);

}  // namespace qvx
