// The console on the emulated text screen, as the BIOS teletype output and a
// DOS console driver give it: control codes act, everything else is a glyph,
// and the screen scrolls when the cursor runs off its last row.
#include "platform/console.h"

#include <cstring>

#include "emulated/keyboard.h"
#include "emulated/machine.h"

namespace qvx {

namespace {

constexpr int RowBytes = ScreenColumns * 2;

void FillRow(Machine& pc, int row, uint8_t attribute) {
  uint8_t* cell = pc.Video + (row - 1) * RowBytes;
  for (int i = 0; i < RowBytes; i += 2) {
    cell[i] = ' ';
    cell[i + 1] = attribute;
  }
}

void LineFeed(Machine& pc) {
  if (pc.CursorRow < ScreenRows) {
    ++pc.CursorRow;
    return;
  }
  std::memmove(pc.Video, pc.Video + RowBytes, static_cast<size_t>(VideoBytes - RowBytes));
  FillRow(pc, ScreenRows, pc.TextAttribute);
}

// Writes one code at the cursor: a control code acts, any other shows.
void Put(Machine& pc, uint8_t c) {
  switch (c) {
    case 7:
      pc.TheHost->Bell();
      return;
    case 8:
      if (pc.CursorColumn > 1) --pc.CursorColumn;
      return;
    case 10:
      LineFeed(pc);
      return;
    case 13:
      pc.CursorColumn = 1;
      return;
    default:
      break;
  }
  uint8_t* cell = pc.Video + (pc.CursorRow - 1) * RowBytes + (pc.CursorColumn - 1) * 2;
  cell[0] = c;
  cell[1] = pc.TextAttribute;
  if (pc.CursorColumn < ScreenColumns) {
    ++pc.CursorColumn;
    return;
  }
  pc.CursorColumn = 1;
  LineFeed(pc);
}

}  // namespace

void MoveCursor(int column, int row) {
  if (column < 1 || column > ScreenColumns || row < 1 || row > ScreenRows) return;
  Pc().CursorColumn = static_cast<uint8_t>(column);
  Pc().CursorRow = static_cast<uint8_t>(row);
}

int CursorColumn() { return Pc().CursorColumn; }
int CursorRow() { return Pc().CursorRow; }

void SetForeground(int c) {
  uint8_t& a = Pc().TextAttribute;
  a = static_cast<uint8_t>((a & 0x70) | (c & 15) | (c >= 16 ? 0x80 : 0));
}

void SetBackground(int c) {
  uint8_t& a = Pc().TextAttribute;
  a = static_cast<uint8_t>((a & 0x8F) | ((c & 7) << 4));
}

uint8_t TextAttribute() { return Pc().TextAttribute; }

void ConsoleWrite(uint8_t c) {
  PollInterrupt();
  HonourBreak();
  Machine& pc = Pc();
  Put(pc, c);
  pc.TheHost->ConsoleWritten(pc);
}

void ConsoleWrite(const char* s) {
  while (*s) ConsoleWrite(static_cast<uint8_t>(*s++));
}

void ConsoleNewLine() {
  ConsoleWrite(13);
  ConsoleWrite(10);
}

void ClearScreen() {
  Machine& pc = Pc();
  for (int row = 1; row <= ScreenRows; ++row) FillRow(pc, row, pc.TextAttribute);
  pc.CursorColumn = pc.CursorRow = 1;
}

}  // namespace qvx
