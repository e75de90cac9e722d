/*
 * Every interrupt goes through one register block: the caller fills it, the INT runs, and the
 * block comes back with what the call left. Dos builds such a block for DosResult, which calls
 * CallDos and turns the carry flag into an error code, with FailedCallCode sorting out device
 * errors. The far copies reach other segments by switching one segment register for a single
 * string move.
 */
#include "dos/dos_calls.h"

extern "C" {
uint16_t ProgramSegmentPrefix;
volatile uint8_t BreakSeen;
volatile uint8_t DeviceErrorSeen;
volatile uint16_t DeviceErrorNumber;
}

namespace qvx::dos {

namespace {

constexpr uint16_t FailedOnDeviceError = 83;  // the INT 24h handler answered "fail"
constexpr uint16_t DeviceErrorBase = 150;

}  // namespace

// One body per interrupt number, since INT takes its number in the code.
#define QVX_CALL_INTERRUPT(number)                                                                           \
  uint16_t flags;                                                                                            \
  asm volatile("int $" #number "\n\tpushfw\n\tpopw %[flags]"                                                 \
               : "+a"(r.AX), "+b"(r.BX), "+c"(r.CX), "+d"(r.DX), "+S"(r.SI), "+D"(r.DI), [flags] "=m"(flags) \
               :                                                                                             \
               : "memory", "cc");                                                                            \
  return flags

// The registers come back into r, so a repeated call must set its inputs again.
uint16_t CallDos(Registers& r) { QVX_CALL_INTERRUPT(0x21); }
uint16_t CallVideo(Registers& r) { QVX_CALL_INTERRUPT(0x10); }
uint16_t CallKeyboard(Registers& r) { QVX_CALL_INTERRUPT(0x16); }

#undef QVX_CALL_INTERRUPT

uint16_t FailedCallCode(uint16_t ax) {
  // With DeviceErrorNumber 2, an AX of 83 becomes 152; without DeviceErrorSeen it stays 83.
  if (ax == FailedOnDeviceError && DeviceErrorSeen) return DeviceErrorBase + (DeviceErrorNumber & 0xFF);
  return ax;
}

uint16_t DosResult(Registers& r) {
  // Cleared first, or a device error from an earlier call would recolour this one's 83.
  DeviceErrorSeen = 0;
  uint16_t flags = CallDos(r);
  if (!(flags & CarryFlag)) return 0;
  return FailedCallCode(r.AX);
}

uint16_t Dos(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx, uint16_t* axOut, uint16_t* dxOut) {
  Registers r;
  r.AX = ax;
  r.BX = bx;
  r.CX = cx;
  r.DX = dx;
  uint16_t code = DosResult(r);
  // Stored on failure too, when AX holds DOS's raw error code, so check the returned code first.
  if (axOut) *axOut = r.AX;
  if (dxOut) *dxOut = r.DX;
  return code;
}

uint16_t ProgramSegment() {
  uint16_t segment;
  asm("movw %%ds, %0" : "=r"(segment));
  return segment;
}

void CopyToFar(uint16_t segment, uint16_t offset, const void* from, uint16_t count) {
  uint32_t di = offset, si = Offset(from), cx = count;
  // ES is restored because the rest of the program relies on it holding the program's segment.
  asm volatile("pushw %%es\n\tmovw %w[segment], %%es\n\trep movsb\n\tpopw %%es"
               : "+D"(di), "+S"(si), "+c"(cx)
               : [segment] "r"(segment)
               : "memory");
}

void CopyFromFar(void* to, uint16_t segment, uint16_t offset, uint16_t count) {
  uint32_t di = Offset(to), si = offset, cx = count;
  // While DS is switched, the program's own variables are out of reach, so all operands sit in
  // registers beforehand.
  asm volatile("pushw %%ds\n\tmovw %w[segment], %%ds\n\trep movsb\n\tpopw %%ds"
               : "+D"(di), "+S"(si), "+c"(cx)
               : [segment] "r"(segment)
               : "memory");
}

uint8_t FarByte(uint16_t segment, uint16_t offset) {
  uint8_t b;
  CopyFromFar(&b, segment, offset, 1);
  return b;
}

uint16_t FarWord(uint16_t segment, uint16_t offset) {
  uint16_t w;  // the low byte first, as the 386 keeps it
  CopyFromFar(&w, segment, offset, sizeof w);
  return w;
}

}  // namespace qvx::dos
