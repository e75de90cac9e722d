// The window in a block that DOS gives out of the memory the program leaves
// free (its header asks for no more than it needs), reached through FS, which
// nothing else of the program uses; FS is set again at each access, so no
// call in between can have moved it.
#include "platform/decoding_window.h"

#include "dos/dos_calls.h"
#include "platform/runtime_error.h"

namespace qvx {

namespace {

constexpr uint16_t WindowParagraphs = DecodingWindowBytes / 16;
uint16_t WindowSegment = 0;

}  // namespace

bool BorrowDecodingWindow() {
  dos::Registers r;
  r.AX = 0x4800;
  r.BX = WindowParagraphs;
  uint16_t code = dos::DosResult(r);
  if (code != 0) {
    SetIoError(code);
    return false;
  }
  WindowSegment = r.AX;
  return true;
}

void ReturnDecodingWindow() {
  if (WindowSegment == 0) return;
  // DOS takes the block in ES, which otherwise always holds our segment.
  uint16_t ax = 0x4900;
  asm volatile("pushw %%es\n\tmovw %w[segment], %%es\n\tint $0x21\n\tpopw %%es"
               : "+a"(ax)
               : [segment] "r"(WindowSegment)
               : "cc", "memory");
  WindowSegment = 0;
}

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

void CopyFromDecodingWindow(uint16_t at, uint8_t* to, uint16_t count) {
  dos::CopyFromFar(to, WindowSegment, at, count);
}

}  // namespace qvx
