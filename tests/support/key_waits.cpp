/*
 * Both waits poll without sleeping between looks.
 */
#include "tests/support/key_waits.h"

#include "platform/console.h"

namespace qvx::testing {

std::string PollLikeTheField(bool echo) {
  std::string taken;
  bool enter = false;
  for (;;) {
    if (!KeyWaiting()) {
      // Enter alone does not end the loop: with 13 and then 65 waiting, both are taken before it
      // returns.
      if (enter) return taken;
      continue;
    }
    uint8_t c = TakeKey();
    enter = enter || c == 13;
    taken += static_cast<char>(c);
    if (echo) ConsoleWrite(c);
  }
}

uint8_t WaitForAnyKey() {
  while (!KeyWaiting()) {
  }
  return TakeKey();
}

}  // namespace qvx::testing
