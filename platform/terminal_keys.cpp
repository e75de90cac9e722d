// Stand-in decoding until the shared key decoder is in.
#include "platform/terminal_keys.h"

namespace qvx {

namespace {
constexpr uint64_t EscTimeout = 50'000'000;
}

void TerminalKeys::Put(BiosKey key) {
  // Ctrl-C is the PC's Ctrl-Break; it never reaches the program as a key.
  if (key.Code == 3) {
    BreakTyped = true;
    return;
  }
  // When the ring is full the new key is dropped and the older ones stay in order; otherwise Head
  // + Count, wrapped at Capacity, is the next free slot.
  if (Count == Capacity) return;
  Ring[(Head + Count++) % Capacity] = key;
}

// An Escape byte may be the Escape key or the start of a sequence, so it waits in Pending for what
// follows. ESC [ A becomes a key with code 0 and scan 48h; a sequence with another third byte puts
// no key.
void TerminalKeys::Feed(uint8_t byte, uint64_t now) {
  if (PendingCount == 0 && byte != 0x1B) {
    if (byte == 0x7F) byte = 8;
    Put(BiosKey{byte, 0});
    return;
  }
  if (PendingCount == 0) PendingSince = now;
  Pending[PendingCount++] = byte;
  if (PendingCount >= 3 && Pending[1] == '[') {
    uint8_t scan = 0;
    switch (Pending[2]) {
      case 'A':
        scan = 0x48;
        break;
      case 'B':
        scan = 0x50;
        break;
      case 'C':
        scan = 0x4D;
        break;
      case 'D':
        scan = 0x4B;
        break;
      default:
        break;
    }
    if (scan) Put(BiosKey{0, scan});
    PendingCount = 0;
  } else if (PendingCount == 8) {
    PendingCount = 0;
  }
}

void TerminalKeys::Expire(uint64_t now) {
  if (PendingCount == 1 && now - PendingSince >= EscTimeout) Finish();
}

// 0 means that nothing waits on time: only a lone Escape byte expires.
uint64_t TerminalKeys::Deadline() const { return PendingCount == 1 ? PendingSince + EscTimeout : 0; }

void TerminalKeys::Finish() {
  if (PendingCount == 1) Put(BiosKey{27, 1});
  PendingCount = 0;
}

bool TerminalKeys::Take(BiosKey& key) {
  if (!Count) return false;
  key = Ring[Head];
  Head = (Head + 1) % Capacity;
  --Count;
  return true;
}

}  // namespace qvx
