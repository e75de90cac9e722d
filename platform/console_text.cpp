// The console calls that are only ConsoleWrite of single codes, the same on
// every platform.
#include "platform/console.h"

namespace qvx {

void ConsoleWrite(const char* s) {
  while (*s) ConsoleWrite(static_cast<uint8_t>(*s++));
}

void ConsoleNewLine() {
  ConsoleWrite(13);
  ConsoleWrite(10);
}

}  // namespace qvx
