// The one-line input field.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace qvx {

// Draws width cells of fillCharacter at (column, row), shows value in them and
// reads keys into it until Enter has been read and no further key waits.
// Characters are added and removed at the end only (Backspace); extended keys
// are ignored; every other code, control codes included, is taken as typed.
// With echo 0 each accepted character shows as 254. A field holds at most 79
// characters; a longer initial value is cut to the field's width.
void ReadInputField(uint8_t column, uint8_t row, int16_t width, uint8_t fillColour, uint8_t textColour,
                    uint8_t background, uint8_t fillCharacter, uint8_t echo, String& value);

}  // namespace qvx
