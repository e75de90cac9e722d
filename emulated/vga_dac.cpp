// The DAC's colour table behind ports 3C7h to 3C9h. Each index write starts a
// new three-access cycle (red, green, blue); after the third access the index
// moves to the next entry, wrapping from 255 to 0.
#include "emulated/vga_ports.h"

namespace qvx {

namespace {

constexpr uint8_t SixBits = 63;

void Advance(uint8_t& index, uint8_t& component) {
  if (++component < 3) return;
  component = 0;
  index = static_cast<uint8_t>(index + 1);
}

}  // namespace

void SetDacReadIndex(Machine& pc, uint8_t index) {
  pc.DacReadIndex = index;
  pc.DacReadComponent = 0;
  pc.DacReading = true;
}

void SetDacWriteIndex(Machine& pc, uint8_t index) {
  pc.DacWriteIndex = index;
  pc.DacWriteComponent = 0;
  pc.DacReading = false;
}

uint8_t DacState(const Machine& pc) { return pc.DacReading ? 3 : 0; }

uint8_t ReadDacData(Machine& pc) {
  uint8_t value = pc.Dac[pc.DacReadIndex][pc.DacReadComponent];
  Advance(pc.DacReadIndex, pc.DacReadComponent);
  return value;
}

void WriteDacData(Machine& pc, uint8_t value) {
  // The DAC keeps six bits per component; the top two of the byte are lost.
  pc.Dac[pc.DacWriteIndex][pc.DacWriteComponent] = value & SixBits;
  Advance(pc.DacWriteIndex, pc.DacWriteComponent);
}

}  // namespace qvx
