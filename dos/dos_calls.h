// The software interrupts of DOS and the BIOS, and the memory outside the
// program's own segment. DS and ES always hold the program's segment, so the
// offsets that C++ pointers are serve as DOS's DS:DX and ES:DI as they stand.
#pragma once

#include <cstdint>

extern "C" {
// Set by the start-up code before main.
extern uint16_t ProgramSegmentPrefix;
// Set by the interrupt handlers in start.S.
extern volatile uint8_t BreakSeen;
extern volatile uint8_t DeviceErrorSeen;
extern volatile uint16_t DeviceErrorNumber;
void BreakHandler();
void DeviceErrorHandler();
}

namespace qvx::dos {

struct Registers {
  uint16_t AX = 0;
  uint16_t BX = 0;
  uint16_t CX = 0;
  uint16_t DX = 0;
  uint16_t SI = 0;
  uint16_t DI = 0;
};

constexpr uint16_t CarryFlag = 0x0001;
constexpr uint16_t ZeroFlag = 0x0040;

// Each makes the call and returns the flags it left.
uint16_t CallDos(Registers& r);       // INT 21h
uint16_t CallVideo(Registers& r);     // INT 10h
uint16_t CallKeyboard(Registers& r);  // INT 16h

// A DOS call that fails with the carry flag and an error code in AX: 0 when
// it succeeded. A call that a device error failed gives 150 plus the device's
// error number, as the failure rule wants it.
uint16_t DosResult(Registers& r);
// The code of a call that DOS failed with AX, DeviceErrorSeen cleared
// before it.
uint16_t FailedCallCode(uint16_t ax);
// The same for the many calls that take only AX, BX, CX and DX; what DOS
// leaves in AX (a handle, a count) and DX comes back through the pointers.
uint16_t Dos(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx, uint16_t* axOut = nullptr,
             uint16_t* dxOut = nullptr);

// The offset of an object in the program's segment, for a register.
inline uint16_t Offset(const volatile void* p) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}
uint16_t ProgramSegment();

// Memory in another segment (the screen, the environment, the interrupt
// table).
void CopyToFar(uint16_t segment, uint16_t offset, const void* from, uint16_t count);
void CopyFromFar(void* to, uint16_t segment, uint16_t offset, uint16_t count);
uint8_t FarByte(uint16_t segment, uint16_t offset);
uint16_t FarWord(uint16_t segment, uint16_t offset);

}  // namespace qvx::dos
