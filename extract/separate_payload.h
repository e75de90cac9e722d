// The payload out of the installer's own executable into the temp archive.
#pragma once

#include <cstdint>

namespace qvx {

void SeparatePayload(int32_t payloadStart);

}  // namespace qvx
