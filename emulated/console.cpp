// The console on the emulated text screen, as the BIOS teletype output and a
// DOS console driver give it: control codes act, everything else is a glyph,
// and the screen scrolls when the cursor runs off its last row.
#include "platform/console.h"

#include "emulated/keyboard.h"
#include "emulated/machine.h"
#include "platform/console_page.h"

namespace qvx {

namespace {

ConsolePage Page(Machine& pc) { return {pc.Video, &pc.CursorColumn, &pc.CursorRow}; }

}  // namespace

void MoveCursor(int column, int row) {
  if (!OnPage(column, row)) return;
  Pc().CursorColumn = static_cast<uint8_t>(column);
  Pc().CursorRow = static_cast<uint8_t>(row);
}

int CursorColumn() { return Pc().CursorColumn; }
int CursorRow() { return Pc().CursorRow; }

void SetForeground(int c) { Pc().TextAttribute = WithForeground(Pc().TextAttribute, c); }
void SetBackground(int c) { Pc().TextAttribute = WithBackground(Pc().TextAttribute, c); }
uint8_t TextAttribute() { return Pc().TextAttribute; }

void ConsoleWrite(uint8_t c) {
  PollInterrupt();
  HonourBreak();
  Machine& pc = Pc();
  if (PutOnPage(Page(pc), pc.TextAttribute, c) == PutResult::Bell) pc.TheHost->Bell();
  pc.TheHost->ConsoleWritten(pc);
}

void ClearScreen() {
  Machine& pc = Pc();
  BlankRows(Page(pc), 1, ScreenRows, pc.TextAttribute);
  pc.CursorColumn = pc.CursorRow = 1;
}

}  // namespace qvx
