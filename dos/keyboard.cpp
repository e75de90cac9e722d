#include "dos/keyboard.h"

#include "dos/dos_calls.h"
#include "dos/machine.h"
#include "dos/screen.h"
#include "platform/bios_key.h"
#include "platform/console.h"
#include "platform/keyboard_rules.h"
#include "platform/process.h"

namespace qvx {

namespace dos {

namespace {

constexpr uint16_t StandardInput = 0;
constexpr uint16_t IsDevice = 0x80;  // IOCTL device information
constexpr uint16_t IsConsoleInput = 0x01;

bool& Piped = TheMachine.PipedKeys;
KeyboardBuffer<1>& Keys = TheMachine.Keys;
PipedKeyStream& PipedInput = TheMachine.PipedInput;

// The next byte of standard input: it is read one byte at a time, so what
// this program leaves unread stays for the program it starts.
int ReadStandardInput() {
  uint8_t byte = 0;
  uint16_t got;
  if (Dos(0x3F00, StandardInput, 1, Offset(&byte), &got) == 0 && got == 1) return byte;
  return PipedKeyStream::InputEnd;
}

void FetchPiped() {
  BiosKey key;
  Keys.File(PipedInput.Next(key, [] { return ReadStandardInput(); }), key);
}

// The keyboard BIOS: whether a key waits, and taking it.
bool BiosKeyWaiting() {
  Registers r;
  r.AX = 0x0100;
  return !(CallKeyboard(r) & ZeroFlag);
}

BiosKey BiosTakeKey() {
  Registers r;
  CallKeyboard(r);
  return {static_cast<uint8_t>(r.AX), static_cast<uint8_t>(r.AX >> 8)};
}

// A key that has come in through the keyboard BIOS, if any, into the buffer.
void TakeBiosKey() {
  if (BiosKeyWaiting()) Keys.Add(BiosTakeKey());
}

void DropBiosKeys() {
  while (BiosKeyWaiting()) BiosTakeKey();
}

// The keyboard rules' key source on DOS: the keyboard BIOS, or standard
// input when it is not the console.
struct DosKeys {
  static bool Paced() { return Piped; }
  // Every key call shows the screen first, so the screen is already shown
  // when the program waits.
  static void PollBreak() {
    dos::Present();
    dos::PollBreak();
  }
  static void Present() {}
  static void Fetch() { FetchPiped(); }
  static void TakeArrived() { TakeBiosKey(); }
  // DOS waits busy: there is nothing else to run, and the next poll asks the
  // keyboard BIOS again.
  static void Idle() {}
  static void AwaitArrival() {}
  static void WaitForKey() {
    if (Piped)
      FetchPiped();
    else
      Keys.Add(BiosTakeKey());
    dos::PollBreak();
  }
  static void HonourBreak() { dos::HonourBreak(); }
};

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
  DropBiosKeys();
  Keys.RaiseBreak();
}

void HonourBreak() {
  if (!Keys.TakeBreak()) return;
  DropBiosKeys();
  ConsoleWrite('^');
  ConsoleWrite('C');
  ConsoleNewLine();
  EndProgram(255);
}

}  // namespace dos

bool KeyWaiting() {
  dos::DosKeys source;
  return KeyWaitingRule(dos::Keys, source);
}

uint8_t TakeKey() {
  dos::DosKeys source;
  return TakeKeyRule(dos::Keys, source);
}

}  // namespace qvx
