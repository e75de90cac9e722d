#include "hosts/terminal_output.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

namespace qvx {

void TerminalOutput::Byte(uint8_t b) {
  if (Used == Capacity) Flush();
  // Without a terminal (tests) the buffer only ever grows to its capacity.
  if (Used == Capacity) Used = 0;
  Buffer[Used++] = b;
}

void TerminalOutput::Bytes(const char* s) {
  while (*s) Byte(static_cast<uint8_t>(*s++));
}

void TerminalOutput::Bytes(const uint8_t* s, int n) {
  for (int i = 0; i < n; ++i) Byte(s[i]);
}

void TerminalOutput::Number(unsigned n) {
  char digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n);
  while (count) Byte(static_cast<uint8_t>(digits[--count]));
}

void TerminalOutput::Csi() {
  Byte(0x1B);
  Byte('[');
}

void TerminalOutput::Flush() {
  if (Fd < 0) return;
  int done = 0;
  while (done < Used) {
    ssize_t n = write(Fd, Buffer + done, static_cast<size_t>(Used - done));
    if (n < 0 && errno == EINTR) continue;
    // A terminal left non-blocking by someone else takes the rest once it
    // has room; one that stays full for a second has gone away.
    if (n < 0 && errno == EAGAIN) {
      pollfd room{Fd, POLLOUT, 0};
      if (poll(&room, 1, 1000) > 0) continue;
    }
    if (n <= 0) break;
    done += static_cast<int>(n);
    Total += static_cast<uint64_t>(n);
  }
  Used = 0;
}

}  // namespace qvx
