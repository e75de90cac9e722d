// Keys from a pipe or a file, as the headless host reads them from standard
// input: one byte read at a time, so that whatever the program leaves unread
// stays for a program it starts, and decoded like a terminal's keys.
#pragma once

#include "emulated/machine.h"
#include "platform/keyboard_rules.h"

namespace qvx {

class PipedKeys {
 public:
  explicit PipedKeys(int fd) : Fd(fd) {}

  // The next key. wait: block until a byte comes or the input ends;
  // otherwise answer Nothing when no byte is ready. A signal that interrupts
  // the wait also gives Nothing, so that the caller can look at it.
  KeyPoll Read(BiosKey& key, bool wait);
  // Waits, without using the processor, until a key can be read at once (or
  // the input has ended), at most timeoutMs milliseconds; a signal ends the
  // wait early.
  void WaitUntilReady(int timeoutMs);

 private:
  int Fd;
  PipedKeyStream Stream;
};

// The headless host's virtual time in nanoseconds. Tests read it here: a test
// built with RTTI may not call the host's virtual functions itself under the
// undefined-behaviour sanitizer, since the platform is built without RTTI.
uint64_t HeadlessClock();

}  // namespace qvx
