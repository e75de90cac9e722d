// Placeholder until the field lands: reads a line up to Enter.
#include "screen/input_field.h"

#include "platform/console.h"

namespace qvx {

void ReadInputField(uint8_t column, uint8_t row, int16_t, uint8_t, uint8_t, uint8_t, uint8_t, uint8_t,
                    String& value) {
  MoveCursor(column, row);
  for (;;) {
    while (!KeyWaiting()) {
    }
    uint8_t c = TakeKey();
    if (c == 0) {
      TakeKey();
      continue;
    }
    if (c == 13) return;
    if (c == 8) {
      value.Cut(value.Size() - 1);
      continue;
    }
    value.Append(c);
    ConsoleWrite(c);
  }
}

}  // namespace qvx
