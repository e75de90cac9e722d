// Keys from the terminal's bytes: the shared key decoder turns bytes and the
// time they arrived into BIOS keys, which wait here until the keyboard takes
// them.
#pragma once

#include <cstdint>

#include "emulated/machine.h"
#include "platform/key_decoder.h"

namespace qvx {

class TerminalKeys {
 public:
  // Room for a pasted line or two; the BIOS buffer behind it holds 16.
  static constexpr int Capacity = 256;

  // A byte that arrived at time now.
  void Feed(uint8_t byte, uint64_t now) { PutAll(Decoder.Feed(byte, now)); }
  // Settles what the passing of time settles: a lone Esc.
  void Expire(uint64_t now) {
    if (Decoder.Holding() && now >= Decoder.Deadline()) PutAll(Decoder.Timeout(now));
  }
  // When Expire next has something to do; 0 when nothing waits on time.
  uint64_t Deadline() const { return Decoder.Holding() ? Decoder.Deadline() : 0; }
  // The input has ended: whatever is held is a key now.
  void Finish() { PutAll(Decoder.Finish()); }
  // The next key, oldest first.
  bool Take(BiosKey& key);
  bool Ready() const { return Count != 0; }
  // Whether Ctrl-C was typed since the last call; it is never queued.
  bool TakeBreak() {
    bool typed = BreakTyped;
    BreakTyped = false;
    return typed;
  }
  // Ctrl-Break empties the keyboard buffer.
  void Clear() { Count = 0; }

 private:
  void PutAll(const KeyDecoder::Keys& keys);

  KeyDecoder Decoder;
  BiosKey Ring[Capacity] = {};
  int Head = 0;
  int Count = 0;
  bool BreakTyped = false;
};

}  // namespace qvx
