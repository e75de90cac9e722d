// Placeholder video hardware until the emulation lands.
#include "platform/video.h"

#include "platform/machine.h"

namespace qvx {

uint8_t* TextVideoMemory() { return Pc().Video; }
void SetCursorType(uint8_t start, uint8_t end) {
  Pc().CursorStart = start;
  Pc().CursorEnd = end;
}
uint8_t PortIn(uint16_t) { return 0xFF; }
void PortOut(uint16_t, uint8_t) {}

}  // namespace qvx
