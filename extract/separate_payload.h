// The payload out of the installer's own executable into the temp archive.
#pragma once

#include <cstdint>

namespace qvx {

// Copies every byte of the installer's own file from payloadStart to its end
// into "TEMPINST.QVX" in the current directory, overwriting a file of that
// name but never writing through a link there; returns with both files
// closed. A failure stops the program.
void SeparatePayload(int32_t payloadStart);

}  // namespace qvx
