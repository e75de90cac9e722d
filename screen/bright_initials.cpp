#include "platform/console.h"
#include "screen/picture.h"

namespace qvx {

// Each character is written on its own, so the colour can change between any
// two; colour + 8 goes to SetForeground unadjusted, as the callers pass 2.
void WriteWithBrightInitials(String message, uint8_t colour) {
  bool bright = true;
  SetForeground(colour);
  for (int i = 0; i < message.Size(); ++i) {
    if (bright) {
      SetForeground(colour + 8);
      bright = false;
    }
    if (message[i] == ' ') bright = true;
    ConsoleWrite(message[i]);
    if (!bright) SetForeground(colour);
  }
}

}  // namespace qvx
