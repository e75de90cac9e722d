// A DOS program for the DOS tests that puts the display into another text
// mode before the installer starts, as a user's own mode setting would:
//   TEXTMODE 50   80x50 (VGA, the 8x8 font)
//   TEXTMODE 43   80x43 (350 lines, the 8x8 font)
//   TEXTMODE 40   40x25
// It leaves the cursor behind a prompt on the last row, where a user's prompt
// would be after a while, and ends with exit code 0. Without a word it changes
// nothing and tells the mode a program left: its exit code is the number of
// rows in an 80-column text mode, 0 in any other.
#include <cstdint>

#include "dos/dos_calls.h"

namespace {

using qvx::dos::CallVideo;
using qvx::dos::Registers;

void Video(uint16_t ax, uint16_t bx = 0) {
  Registers r;
  r.AX = ax;
  r.BX = bx;
  CallVideo(r);
}

// The number in the command tail (PSP offset 80h: length, then the text).
int TailNumber() {
  int n = 0;
  uint8_t length = qvx::dos::FarByte(ProgramSegmentPrefix, 0x80);
  for (uint16_t i = 0; i < length; ++i) {
    uint8_t c = qvx::dos::FarByte(ProgramSegmentPrefix, static_cast<uint16_t>(0x81 + i));
    if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
  }
  return n;
}

[[noreturn]] void End(uint8_t code) {
  asm volatile("int $0x21" : : "a"(uint16_t(0x4C00 | code)));
  __builtin_unreachable();
}

}  // namespace

int main() {
  constexpr uint16_t ColourText = 0x0003, NarrowText = 0x0001;
  constexpr uint16_t SmallFont = 0x1112;  // the 8x8 font: 50 rows on 400 lines, 43 on 350
  constexpr uint16_t ScanLines = 0x1201;  // BL 30h: 350 lines at the next mode set
  switch (TailNumber()) {
    case 50:
      Video(ColourText);
      Video(SmallFont);
      break;
    case 43:
      Video(ScanLines, 0x30);
      Video(ColourText);
      Video(SmallFont);
      break;
    case 40:
      Video(NarrowText);
      break;
    default: {
      uint8_t columns = qvx::dos::FarByte(0x40, 0x4A);
      End(columns == 80 ? static_cast<uint8_t>(qvx::dos::FarByte(0x40, 0x84) + 1) : 0);
    }
  }
  // The BIOS keeps the rows less one at 0040:0084.
  uint8_t lastRow = qvx::dos::FarByte(0x40, 0x84);
  Registers r;
  r.AX = 0x0200;
  r.DX = static_cast<uint16_t>(lastRow << 8);
  CallVideo(r);
  for (const char* c = "C:\\START>"; *c; ++c) Video(static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(*c)));
  End(0);
}

// The start-up code calls this should main return, which it never does.
extern "C" [[noreturn]] void ReturnFromMain(int) { End(0); }
