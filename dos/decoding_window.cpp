// The window is the start of the transfer buffer, the block that DOS gives
// out of the memory the program leaves free (its header asks for no more
// than it needs), so that a full window goes to the archive and into the
// checksum without leaving it. It is reached through FS, set again at each
// access, so no call in between can have moved it.
#include "platform/decoding_window.h"

#include "dos/machine.h"
#include "dos/transfer_buffer.h"
#include "platform/runtime_error.h"

namespace qvx {

namespace {

const uint16_t& WindowSegment = dos::TheMachine.TransferBlock.Segment;
constexpr uint16_t NotEnoughMemory = 8;

}  // namespace

bool BorrowDecodingWindow() {
  if (dos::TransferBufferBytes() >= DecodingWindowBytes + DecodingScratchBytes) return true;
  SetIoError(NotEnoughMemory);
  return false;
}

// The transfer buffer stays for the extraction; the program gives it back
// before it starts another.
void ReturnDecodingWindow() {}

uint8_t DecodingWindowByte(uint16_t at) {
  uint8_t b;
  asm volatile("movw %w[segment], %%fs\n\tmovb %%fs:(%k[at]), %[b]"
               : [b] "=q"(b)
               : [segment] "r"(WindowSegment), [at] "r"(uint32_t{at})
               : "memory");
  return b;
}

void SetDecodingWindowByte(uint16_t at, uint8_t b) {
  asm volatile("movw %w[segment], %%fs\n\tmovb %[b], %%fs:(%k[at])"
               :
               : [segment] "r"(WindowSegment), [at] "r"(uint32_t{at}), [b] "q"(b)
               : "memory");
}

// One string move inside the window's segment: MOVSB goes forward, a byte
// at a time, from DS:SI to ES:DI.
void RepeatInDecodingWindow(uint16_t to, uint16_t from, uint16_t count) {
  asm volatile(
      "pushw %%ds\n\tpushw %%es\n\tmovw %w[segment], %%ds\n\tmovw %w[segment], %%es\n\t"
      "cld\n\trep movsb\n\tpopw %%es\n\tpopw %%ds"
      : "+S"(from), "+D"(to), "+c"(count)
      : [segment] "a"(WindowSegment)
      : "cc", "memory");
}

uint8_t* DecodingWindowInProgram() { return nullptr; }

}  // namespace qvx
