#include "platform/console.h"
#include "screen/picture.h"

namespace qvx {

// Each character is written on its own, so the colour can change between any
// two; colour + 8 goes to SetForeground unadjusted, as the callers pass 2.
void WriteWithBrightInitials(const char* message, uint8_t colour) {
  bool bright = true;  // at the start and behind each space
  SetForeground(colour);
  for (; *message != '\0'; ++message) {
    auto character = static_cast<uint8_t>(*message);
    if (bright) SetForeground(colour + 8);
    ConsoleWrite(character);
    bright = character == ' ';
    if (!bright) SetForeground(colour);
  }
}

}  // namespace qvx
