// Turns the bytes a terminal or a pipe sends into keys as the BIOS keyboard
// buffer holds them: characters as their code page 437 codes, the editing and
// function keys in the two-code form (code 0 and the scan code). Time is an
// input, never read here, so a lone Escape is settled by a Timeout call and
// the decoder is tested without sleeping.
#pragma once

#include <cstdint>

#include "platform/bios_key.h"
#include "platform/cp437.h"

namespace qvx {

class KeyDecoder {
 public:
  // No call completes more keys than this: a paste's unfinished end marker
  // given back as text, and the byte that broke it.
  static constexpr int MaxKeys = 8;
  // A terminal sends an escape sequence in one burst; an Escape that nothing
  // has followed for this long was the Escape key.
  static constexpr uint64_t EscapeTimeout = 50'000'000;  // nanoseconds

  struct Keys {
    BiosKey Key[MaxKeys];
    uint8_t Count = 0;
    void Add(BiosKey k) {
      if (Count < MaxKeys) Key[Count++] = k;
    }
  };

  // One byte, received at time now (nanoseconds on any monotonic clock).
  Keys Feed(uint8_t byte, uint64_t now);
  // One byte whose time does not count (piped input, never settled by a
  // timeout): its keys are added to out.
  void Feed(uint8_t byte, Keys& out);
  // Nothing has arrived up to now: an escape sequence begun EscapeTimeout or
  // longer ago is settled as it stands (a lone Escape is the Escape key).
  Keys Timeout(uint64_t now);
  // The input has ended: whatever is held is settled.
  Keys Finish();
  void Finish(Keys& out);
  // True while an escape sequence waits for more bytes or its timeout.
  bool Holding() const { return At != State::Ground; }
  // When Timeout settles what is held.
  uint64_t Deadline() const { return EscapeSince + EscapeTimeout; }

 private:
  enum class State : uint8_t { Ground, Escape, Csi, LinuxFunction, Ss3 };
  static constexpr int SequenceMax = 16;

  void Ground(uint8_t byte, Keys& out);
  void Text(uint8_t byte, Keys& out);
  // Takes a byte of a UTF-8 character; false when the byte cuts the one
  // under way short and counts on its own.
  bool TakeUtf8(uint8_t byte, Keys& out);
  void Sequence(uint8_t byte, Keys& out);
  void AfterEscape(uint8_t byte, Keys& out);
  // A byte of a CSI or SS3 sequence, or of the Linux console's function keys;
  // false when it cannot be part of one.
  bool InSequence(uint8_t byte, Keys& out);
  bool InLinuxFunction(uint8_t byte, Keys& out);
  void FinishCsi(uint8_t final, Keys& out);
  void FinishSs3(uint8_t final, Keys& out);
  void Settle(Keys& out);
  void PasteByte(uint8_t byte, Keys& out);
  // The bytes of a paste's end marker seen so far, typed as text after all.
  void TypeHeldMarker(Keys& out);

  State At = State::Ground;
  uint64_t EscapeSince = 0;
  uint8_t Params[SequenceMax] = {};  // parameter and intermediate bytes of a sequence
  uint8_t ParamCount = 0;
  bool ParamsOverflow = false;
  Utf8Reader Utf8;
  bool AfterCr = false;    // a line feed right behind a carriage return is the same Enter
  bool Pasting = false;    // inside a bracketed paste, everything is text
  uint8_t PasteMatch = 0;  // bytes of the paste's end marker seen so far
};

}  // namespace qvx
