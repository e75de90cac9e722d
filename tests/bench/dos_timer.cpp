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
  uint8_t status, low, high;
  for (;;) {
    ticks = uint32_t{qvx::dos::FarWord(0x40, 0x6E)} << 16 | qvx::dos::FarWord(0x40, 0x6C);
    // The read-back command latches the count and the status of counter 0
    // together: the status first, then the count's low and high byte.
    asm volatile(
        "cli\n\tmovb $0xC2, %%al\n\toutb %%al, $0x43\n\tinb $0x40, %%al\n\tmovb %%al, %0\n\t"
        "inb $0x40, %%al\n\tmovb %%al, %1\n\tinb $0x40, %%al\n\tmovb %%al, %2\n\tsti"
        : "=q"(status), "=q"(low), "=q"(high)
        :
        : "eax");
    // A tick that came between the two reads makes the pair disagree.
    if ((uint32_t{qvx::dos::FarWord(0x40, 0x6E)} << 16 | qvx::dos::FarWord(0x40, 0x6C)) == ticks) break;
  }
  // The chip counts down from 65536 within each tick; in the square-wave
  // mode the BIOS sets (3), by two, twice a tick, its output high for the
  // first half and low for the second.
  uint32_t left = (uint32_t{high} << 8 | low) == 0 ? 65536 : uint32_t{high} << 8 | low;
  uint32_t within = 65536 - left;
  if ((status >> 1 & 3) == 3) within = (status & 0x80 ? 0 : 32768) + within / 2;
  uint64_t periods = uint64_t{ticks} * 65536 + within % 65536;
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
