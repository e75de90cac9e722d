#include "dos/keyboard.h"

#include "dos/dos_calls.h"
#include "dos/screen.h"
#include "platform/bios_key.h"
#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/process.h"

namespace qvx {

namespace dos {

namespace {

constexpr uint8_t CtrlC = 3;
constexpr uint16_t StandardInput = 0;
constexpr uint16_t IsDevice = 0x80;  // IOCTL device information
constexpr uint16_t IsConsoleInput = 0x01;

bool Piped = false;
bool BreakPending = false;
bool EndingOnBreak = false;

// The key that has come in and not yet been taken. Keys enter one at a time
// (a poll takes one in only once it has found none waiting), so one slot
// holds what the emulated PC's queue would.
bool Held = false;
BiosKey HeldKey;
bool HalfRead = false;  // a code 0 taken, its scan code still held
uint8_t EmptyPolls = 0;
bool InputEnded = false;

KeyDecoder Decoder;
KeyDecoder::Keys Decoded;
int NextDecoded = 0;
bool DecoderFinished = false;

void Hold(BiosKey key) {
  if (key.Code == CtrlC) {
    RaiseBreak();
    return;
  }
  Held = true;
  HeldKey = key;
}

// The next piped key into the slot, or the end of the input: standard input
// is read one byte at a time, so what this program leaves unread stays for
// the program it starts.
void FetchPiped() {
  for (;;) {
    if (NextDecoded < Decoded.Count) {
      Hold(Decoded.Key[NextDecoded++]);
      return;
    }
    if (DecoderFinished) {
      InputEnded = true;
      return;
    }
    uint8_t byte = 0;
    uint16_t got;
    NextDecoded = 0;
    if (Dos(0x3F00, StandardInput, 1, Offset(&byte), &got) == 0 && got == 1) {
      Decoded = Decoder.Feed(byte, 0);
    } else {
      // The end, or input that cannot be read: what the decoder holds (a
      // lone Escape) is the last key.
      Decoded = Decoder.Finish();
      DecoderFinished = true;
    }
  }
}

// The keyboard BIOS: the next key without taking it, and taking it.
bool BiosKeyWaiting(BiosKey& key) {
  Registers r;
  r.AX = 0x0100;
  if (CallKeyboard(r) & ZeroFlag) return false;
  key = {static_cast<uint8_t>(r.AX), static_cast<uint8_t>(r.AX >> 8)};
  return true;
}

BiosKey BiosTakeKey() {
  Registers r;
  CallKeyboard(r);
  return {static_cast<uint8_t>(r.AX), static_cast<uint8_t>(r.AX >> 8)};
}

void DropWaitingKeys() {
  Held = HalfRead = false;
  BiosKey key;
  while (BiosKeyWaiting(key)) BiosTakeKey();
}

}  // namespace

void StartKeyboard() {
  uint16_t information;
  bool console = Dos(0x4400, StandardInput, 0, 0, nullptr, &information) == 0 && (information & IsDevice) &&
                 (information & IsConsoleInput);
  Piped = !console;
}

void PollBreak() {
  if (BreakSeen) {
    BreakSeen = 0;
    RaiseBreak();
  }
}

void RaiseBreak() {
  DropWaitingKeys();
  Held = true;
  HeldKey = BiosKey{0, 0};
  BreakPending = true;
}

void HonourBreak() {
  if (!BreakPending || EndingOnBreak) return;
  EndingOnBreak = true;
  BreakPending = false;
  DropWaitingKeys();
  ConsoleWrite('^');
  ConsoleWrite('C');
  ConsoleNewLine();
  EndProgram(255);
}

}  // namespace dos

using namespace dos;

bool KeyWaiting() {
  Present();
  PollBreak();
  if (Held) {
    EmptyPolls = 0;
    return true;
  }
  if (!Piped) {
    BiosKey key;
    if (!BiosKeyWaiting(key)) return false;
    BiosTakeKey();
    Hold(key);
    return true;
  }
  if (EmptyPolls < 255) ++EmptyPolls;
  if (InputEnded) {
    // Nothing more can come: a program that keeps waiting gets Ctrl-Break.
    if (EmptyPolls < 2) return false;
    RaiseBreak();
    return true;
  }
  // This poll has answered no; only now may the next piped key come in.
  FetchPiped();
  // The poll that finds the input ended counts as the first empty one.
  if (InputEnded) EmptyPolls = 1;
  return false;
}

uint8_t TakeKey() {
  Present();
  PollBreak();
  HonourBreak();
  while (!Held) {
    if (!Piped)
      Hold(BiosTakeKey());
    else if (InputEnded)
      RaiseBreak();
    else
      FetchPiped();
    PollBreak();
  }
  HonourBreak();
  EmptyPolls = 0;
  if (HalfRead) {
    HalfRead = false;
    Held = false;
    return HeldKey.Scan;
  }
  if (HeldKey.Code == 0) {
    // The scan code stays for the next call, as a DOS program reads it.
    HalfRead = true;
    return 0;
  }
  Held = false;
  return HeldKey.Code;
}

}  // namespace qvx
