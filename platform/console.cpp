// Placeholder console until the emulated console lands.
#include "platform/console.h"

#include "platform/machine.h"
#include "platform/process.h"

namespace qvx {

void MoveCursor(int column, int row) {
  // Tested before the narrowing to a byte, where column 257 would turn into 1.
  if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return;
  Pc().CursorColumn = static_cast<uint8_t>(column);
  Pc().CursorRow = static_cast<uint8_t>(row);
}
int CursorColumn() { return Pc().CursorColumn; }
int CursorRow() { return Pc().CursorRow; }
void SetForeground(int c) {
  uint8_t& a = Pc().TextAttribute;
  // 0x70 keeps the three background bits. Colour 20 on attribute 0x17 gives 0x10 + 4 + 0x80 =
  // 0x94.
  a = static_cast<uint8_t>((a & 0x70) | (c & 15) | (c >= 16 ? 0x80 : 0));
}
void SetBackground(int c) {
  uint8_t& a = Pc().TextAttribute;
  // 0x8F keeps blink and foreground. Colour 12 on attribute 0x17 gives 0x07 + 0x40 = 0x47.
  a = static_cast<uint8_t>((a & 0x8F) | ((c & 7) << 4));
}
uint8_t TextAttribute() { return Pc().TextAttribute; }

void ConsoleWrite(uint8_t c) {
  Machine& pc = Pc();
  // Two bytes a cell, character then attribute, from a 1-based cursor: column 1 of row 2 is at
  // offset 160.
  int at = ((pc.CursorRow - 1) * ScreenColumns + (pc.CursorColumn - 1)) * 2;
  pc.Video[at] = c;
  pc.Video[at + 1] = pc.TextAttribute;
  if (pc.CursorColumn < ScreenColumns) ++pc.CursorColumn;
}
void ConsoleWrite(const char* s) {
  while (*s) ConsoleWrite(static_cast<uint8_t>(*s++));
}
void ConsoleNewLine() {
  Pc().CursorColumn = 1;
  if (Pc().CursorRow < ScreenRows) ++Pc().CursorRow;
}
void ClearScreen() {
  Machine& pc = Pc();
  for (int i = 0; i < VideoBytes; i += 2) {
    pc.Video[i] = ' ';
    pc.Video[i + 1] = pc.TextAttribute;
  }
  pc.CursorColumn = pc.CursorRow = 1;
}

bool KeyWaiting() {
  Machine& pc = Pc();
  if (pc.QueueCount) return true;
  BiosKey k;
  KeyPoll r = pc.TheHost->ReadKey(k, true);
  if (r == KeyPoll::Key) {
    pc.Queue[0] = k;
    pc.QueueHead = 0;
    pc.QueueCount = 1;
  } else {
    EndProgram(255);
  }
  return false;
}

uint8_t TakeKey() {
  Machine& pc = Pc();
  while (!pc.QueueCount) KeyWaiting();
  // Clearing QueueCount below leaves the slot itself unchanged, so k can still be read afterwards.
  BiosKey& k = pc.Queue[pc.QueueHead];
  if (pc.HalfReadKey) {
    pc.HalfReadKey = false;
    pc.QueueCount = 0;
    return k.Scan;
  }
  // The first half of an extended key: QueueCount stays set, so the next call does not wait and
  // takes the scan code from the same slot.
  if (k.Code == 0) {
    pc.HalfReadKey = true;
    return 0;
  }
  pc.QueueCount = 0;
  return k.Code;
}

}  // namespace qvx
