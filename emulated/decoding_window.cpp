// The emulated PC has memory enough: the window is a plain array.
#include "platform/decoding_window.h"

#include <cstring>

namespace qvx {

namespace {

uint8_t Window[DecodingWindowBytes];

}  // namespace

bool BorrowDecodingWindow() { return true; }
void ReturnDecodingWindow() {}
uint8_t DecodingWindowByte(uint16_t at) { return Window[at]; }
void SetDecodingWindowByte(uint16_t at, uint8_t b) { Window[at] = b; }
// A copy that lies wholly behind its output moves at once; a nearer one
// repeats its own output, a byte at a time.
void RepeatInDecodingWindow(uint16_t to, uint16_t from, uint16_t count) {
  if (to - from >= count) {
    std::memcpy(Window + to, Window + from, count);
    return;
  }
  for (uint16_t i = 0; i < count; ++i) Window[to + i] = Window[from + i];
}
uint8_t* DecodingWindowInProgram() { return Window; }

}  // namespace qvx
