#include "hosts/terminal_keys.h"

namespace qvx {

namespace {
constexpr uint8_t CtrlC = 3;
}  // namespace

void TerminalKeys::PutAll(const KeyDecoder::Keys& keys) {
  for (int i = 0; i < keys.Count; ++i) {
    // Ctrl-C is the PC's Ctrl-Break: it empties the buffer rather than
    // entering it, and what was typed after it still comes.
    if (keys.Key[i].Code == CtrlC) {
      BreakTyped = true;
      Count = 0;
      continue;
    }
    if (Count == Capacity) continue;  // a full buffer drops the key, as the BIOS does
    Ring[(Head + Count++) % Capacity] = keys.Key[i];
  }
}

bool TerminalKeys::Take(BiosKey& key) {
  if (!Count) return false;
  key = Ring[Head];
  Head = (Head + 1) % Capacity;
  --Count;
  return true;
}

}  // namespace qvx
