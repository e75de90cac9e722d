// The underscore-file conversion: a file stored as 16-bit words back into bytes.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace qvx {

uint8_t ReduceWord(uint16_t word);
void ConvertUnderscoreFile(const Text<79>& itemName, const Text<79>& convertedName);

}  // namespace qvx
