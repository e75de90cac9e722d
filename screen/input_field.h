// The one-line input field.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace qvx {

void ReadInputField(uint8_t column, uint8_t row, int16_t width, uint8_t fillColour, uint8_t textColour,
                    uint8_t background, uint8_t fillCharacter, uint8_t echo, String& value);

}  // namespace qvx
