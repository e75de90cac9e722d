// Text video memory, the cursor-type service and the port decoder in front of
// the emulated VGA registers.
#include "platform/video.h"

#include "emulated/machine.h"
#include "emulated/vga_ports.h"

namespace qvx {

uint8_t* TextVideoMemory() { return Pc().Video; }

void SetCursorType(uint8_t start, uint8_t end) {
  Pc().CursorStart = start;
  Pc().CursorEnd = end;
}

uint8_t PortIn(uint16_t port) {
  Machine& pc = Pc();
  switch (port) {
    case DacReadIndexPort:
      return DacState(pc);
    case DacWriteIndexPort:
      return pc.DacWriteIndex;
    case DacDataPort:
      return ReadDacData(pc);
    case InputStatusPort:
      return ReadInputStatus(pc);
    default:
      return 0xFF;  // nothing answers on the bus
  }
}

void PortOut(uint16_t port, uint8_t value) {
  Machine& pc = Pc();
  switch (port) {
    case DacReadIndexPort:
      SetDacReadIndex(pc, value);
      return;
    case DacWriteIndexPort:
      SetDacWriteIndex(pc, value);
      return;
    case DacDataPort:
      WriteDacData(pc, value);
      return;
    default:
      return;
  }
}

}  // namespace qvx
