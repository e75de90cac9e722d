// How keys reach a program, one rule for both platforms: the BIOS keyboard
// buffer with its two-code extended keys, Ctrl-Break, and keys from a pipe or
// a file typed one at a time, as a person types. Each platform keeps a
// KeyboardBuffer and instantiates KeyWaitingRule and TakeKeyRule with its raw
// key source: the keyboard BIOS or DOS's standard input, a host's terminal or
// pipe. The rules are templates, so this layer calls nothing of either
// platform.
#pragma once

#include <cstdint>

#include "platform/bios_key.h"
#include "platform/key_decoder.h"

namespace qvx {

// What a raw key source answers when asked for one key.
enum class KeyPoll : uint8_t { Key, Nothing, Ended, Break };

constexpr uint8_t CtrlCCode = 3;  // typed, it is Ctrl-Break

// The keyboard buffer of Size keys, with the break and the paced input's
// state.
template <int Size>
struct KeyboardBuffer {
  BiosKey Queue[Size] = {};
  uint8_t Head = 0;
  uint8_t Count = 0;
  bool HalfRead = false;       // a code 0 taken, its scan code still queued
  bool BreakFlag = false;      // a Ctrl-Break waits to end the program
  bool EndingOnBreak = false;  // the "^C" of a break is being written
  uint8_t EmptyPolls = 0;      // KeyWaiting calls in a row that found nothing
  bool InputEnded = false;     // the piped input has no key left

  void Clear() {
    Head = Count = 0;
    HalfRead = false;
  }
  // Ctrl-Break as the BIOS gives it: the waiting keys are dropped, a key of
  // code 0 and scan code 0 waits, and the break is pending. Not inlined:
  // several rules raise it, and on DOS every byte of code counts.
  [[gnu::noinline]] void RaiseBreak() {
    Clear();
    Count = 1;
    Queue[0] = BiosKey{0, 0};
    BreakFlag = true;
  }
  // A key as it comes in: a typed Ctrl-C is Ctrl-Break, and a full buffer
  // drops the key, as the BIOS does.
  void Add(BiosKey key) {
    if (key.Code == CtrlCCode) {
      RaiseBreak();
      return;
    }
    if (Count == Size) return;
    Queue[Size == 1 ? 0 : (Head + Count) % Size] = key;
    ++Count;
  }
  // Files a source's answer.
  void File(KeyPoll answer, BiosKey key) {
    if (answer == KeyPoll::Key)
      Add(key);
    else if (answer == KeyPoll::Ended)
      InputEnded = true;
    else if (answer == KeyPoll::Break)
      RaiseBreak();
  }
  // TakeKey's answer from a buffer that holds a key: the character code; a
  // key without one gives 0 and its scan code stays for the next call, as a
  // DOS program reads it.
  uint8_t Take() {
    // A buffer of one key never moves its head.
    const BiosKey& key = Queue[Size == 1 ? 0 : Head];
    if (!HalfRead && key.Code == 0) {
      HalfRead = true;
      return 0;
    }
    uint8_t answer = HalfRead ? key.Scan : key.Code;
    HalfRead = false;
    if (Size > 1) Head = static_cast<uint8_t>((Head + 1) % Size);
    --Count;
    return answer;
  }
  // When a Ctrl-Break is pending and not already being honoured: true once,
  // with the waiting keys dropped; the caller then writes "^C" and a line
  // end and ends the program with 255.
  bool TakeBreak() {
    if (!BreakFlag || EndingOnBreak) return false;
    EndingOnBreak = true;
    BreakFlag = false;
    Clear();
    return true;
  }
};

// Keys from a pipe or a file, decoded like a terminal's bytes and handed out
// one key at a time (an escape sequence is one key).
class PipedKeyStream {
 public:
  // What a byte reader gives besides a byte.
  static constexpr int NoByteYet = -1;  // nothing to read at once
  static constexpr int InputEnd = -2;   // the end, or input that cannot be read

  // The next key: Key, Nothing when the reader has no byte yet, Ended once
  // every key is out and the input has ended. readByte() returns a byte,
  // NoByteYet or InputEnd.
  template <typename ReadByte>
  KeyPoll Next(BiosKey& key, ReadByte readByte) {
    for (;;) {
      if (NextDecoded < Decoded.Count) {
        key = Decoded.Key[NextDecoded++];
        return KeyPoll::Key;
      }
      if (Ended) return KeyPoll::Ended;
      int byte = readByte();
      if (byte == NoByteYet) return KeyPoll::Nothing;
      NextDecoded = 0;
      Decoded.Count = 0;
      if (byte >= 0) {
        Decoder.Feed(static_cast<uint8_t>(byte), Decoded);
      } else {
        // What the decoder holds (a lone Escape) is the last key.
        Decoder.Finish(Decoded);
        Ended = true;
      }
    }
  }
  // A key can be had at once, or the input has ended.
  bool Ready() const { return NextDecoded < Decoded.Count || Ended; }

 private:
  KeyDecoder Decoder;
  KeyDecoder::Keys Decoded;  // keys of the last byte not yet handed out
  uint8_t NextDecoded = 0;
  bool Ended = false;
};

// KeyWaiting on a buffer fed by a source, which gives:
//   bool Paced()        keys typed one at a time (piped input)
//   void PollBreak()    raises a Ctrl-Break noted outside the rule
//   void Present()      shows the screen before the program waits
//   void Fetch()        one key into the buffer if one is there at once
//   void TakeArrived()  a live keyboard's keys that have come in
//   void Idle()         waits without using the processor for a key
//   void AwaitArrival() for a live keyboard polled in a loop: waits so, and
//                       takes what has come in
// Piped keys come in one at a time: a poll that finds the buffer empty
// answers no, and only then may the next key come in, so keys meant for a
// later wait are not swallowed as typed-ahead input. Once the input has
// ended, a program that polls on gets Ctrl-Break at the second empty poll.
template <typename Buffer, typename Source>
bool KeyWaitingRule(Buffer& b, Source& source) {
  source.PollBreak();
  bool paced = source.Paced();
  bool endedBefore = b.InputEnded;
  if (!paced && b.Count == 0) source.TakeArrived();
  if (b.Count > 0) {
    b.EmptyPolls = 0;
    return true;
  }
  if (b.EmptyPolls < 255) ++b.EmptyPolls;
  source.Present();
  if (endedBefore) {
    if (b.EmptyPolls < 2) return false;
    b.RaiseBreak();
    return true;
  }
  if (paced) {
    // A program that polls on and on idles until the input has more.
    if (b.EmptyPolls >= 2) source.Idle();
    source.Fetch();
  } else if (b.EmptyPolls >= 2) {
    source.AwaitArrival();
    if (b.Count > 0) {
      b.EmptyPolls = 0;
      return true;
    }
  }
  // The poll that finds the input ended counts as the first empty one.
  if (b.InputEnded) b.EmptyPolls = 1;
  return false;
}

// TakeKey on the same buffer and source, which also gives:
//   void WaitForKey()   files a key or the end of the input, waiting for it
//   void HonourBreak()  when the buffer's TakeBreak says so, writes "^C"
//                       and a line end and ends the program with 255
// A break pending before or after the wait ends the program; a TakeKey on
// an empty buffer once the input has ended gets Ctrl-Break.
template <typename Buffer, typename Source>
uint8_t TakeKeyRule(Buffer& b, Source& source) {
  source.PollBreak();
  source.HonourBreak();
  while (b.Count == 0) {
    source.Present();
    if (b.InputEnded)
      b.RaiseBreak();
    else
      source.WaitForKey();
  }
  source.HonourBreak();
  b.EmptyPolls = 0;
  return b.Take();
}

}  // namespace qvx
