// The VGA registers behind the emulated ports, one file per register group:
// the DAC (vga_dac.cpp) and the input status register (vga_retrace.cpp).
// Only the installer's ports are emulated; every other port reads FFh and
// ignores writes.
#pragma once

#include <cstdint>

#include "emulated/machine.h"

namespace qvx {

constexpr uint16_t DacReadIndexPort = 0x3C7;
constexpr uint16_t DacWriteIndexPort = 0x3C8;
constexpr uint16_t DacDataPort = 0x3C9;
constexpr uint16_t InputStatusPort = 0x3DA;

void SetDacReadIndex(Machine& pc, uint8_t index);
void SetDacWriteIndex(Machine& pc, uint8_t index);
// 3C7h read: 3 while the DAC is set for reading, 0 for writing.
uint8_t DacState(const Machine& pc);
uint8_t ReadDacData(Machine& pc);
void WriteDacData(Machine& pc, uint8_t value);

// The status: bit 3 while the vertical retrace runs (bit 0 with it, the
// display being blanked then), nothing otherwise.
constexpr uint8_t StatusInRetrace = 0x09;
constexpr uint8_t StatusDisplaying = 0x00;

// Bit 3 while the vertical retrace runs (bit 0 with it). A read that would repeat the previous answer first
// sleeps until the status changes, so a program waiting on the retrace sleeps.
uint8_t ReadInputStatus(Machine& pc);

}  // namespace qvx
