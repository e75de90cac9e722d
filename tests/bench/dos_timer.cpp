// The time in a DOS machine, for the DOS benchmark: one line on standard
// output, the BIOS's timer ticks since midnight (18.2 a second) and the
// timer chip's count within the tick, as one number of its 1,193,182 Hz
// periods. DOSBox counts them in the machine's own time, which at a fixed
// cycles setting does not depend on how busy the host is.
#include <cstdint>

#include "dos/dos_calls.h"

namespace {

[[noreturn]] void End(uint8_t code) {
  asm volatile("int $0x21" : : "a"(uint16_t(0x4C00 | code)));
  __builtin_unreachable();
}

}  // namespace

int main() {
  uint32_t ticks;
  uint16_t count;
  for (;;) {
    ticks = uint32_t{qvx::dos::FarWord(0x40, 0x6E)} << 16 | qvx::dos::FarWord(0x40, 0x6C);
    uint8_t low, high;
    asm volatile(
        "cli\n\tmovb $0, %%al\n\toutb %%al, $0x43\n\tinb $0x40, %%al\n\tmovb %%al, %0\n\tinb $0x40, %%al\n\t"
        "movb %%al, %1\n\tsti"
        : "=q"(low), "=q"(high)
        :
        : "eax");
    count = static_cast<uint16_t>(high << 8 | low);
    // A tick that came between the two reads makes the pair disagree.
    if ((uint32_t{qvx::dos::FarWord(0x40, 0x6E)} << 16 | qvx::dos::FarWord(0x40, 0x6C)) == ticks) break;
  }
  // The chip counts down from 65536 within each tick.
  uint64_t periods = uint64_t{ticks} * 65536 + (65536 - uint32_t{count}) % 65536;
  char text[24];
  int n = 0;
  char digits[24];
  do {
    digits[n++] = static_cast<char>('0' + periods % 10);
    periods /= 10;
  } while (periods);
  int length = 0;
  while (n) text[length++] = digits[--n];
  text[length++] = '\r';
  text[length++] = '\n';
  qvx::dos::Dos(0x4000, 1, static_cast<uint16_t>(length), qvx::dos::Offset(text));
  End(0);
}

extern "C" [[noreturn]] void ReturnFromMain(int) { End(0); }
