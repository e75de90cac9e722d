// The console on the real text screen: the page rules of both platforms on
// the program's copy of the page, each change shown at once.
#include "platform/console.h"

#include "dos/dos_calls.h"
#include "dos/keyboard.h"
#include "dos/machine.h"
#include "dos/screen.h"
#include "platform/console_page.h"

namespace qvx {

namespace {

using dos::Screen;

ConsolePage Page() { return {Screen.Cells, &Screen.Column, &Screen.Row}; }

void Ring() {
  dos::Registers r;
  r.AX = 0x0E07;  // the BIOS teletype sounds the bell and leaves the cursor
  dos::CallVideo(r);
}

}  // namespace

void MoveCursor(int column, int row) {
  if (!OnPage(column, row)) return;
  Screen.Column = static_cast<uint8_t>(column);
  Screen.Row = static_cast<uint8_t>(row);
  Screen.CursorMoved = true;
}

int CursorColumn() { return Screen.Column; }
int CursorRow() { return Screen.Row; }

void SetForeground(int c) { Screen.Attribute = WithForeground(Screen.Attribute, c); }
void SetBackground(int c) { Screen.Attribute = WithBackground(Screen.Attribute, c); }
uint8_t TextAttribute() { return Screen.Attribute; }

void ConsoleWrite(uint8_t c) {
  dos::PollBreak();
  dos::HonourBreak();
  int cell = CellOffset(Screen.Column, Screen.Row);
  switch (PutOnPage(Page(), Screen.Attribute, c)) {
    case PutResult::Bell:
      Ring();
      break;
    case PutResult::Drew:
      dos::MarkChanged(cell, cell + 2);
      break;
    case PutResult::Scrolled:
      dos::MarkChanged(0, VideoBytes);
      break;
    case PutResult::Moved:
      break;
  }
  Screen.CursorMoved = true;
  dos::Present();
}

void ClearScreen() {
  BlankRows(Page(), 1, ScreenRows, Screen.Attribute);
  dos::MarkChanged(0, VideoBytes);
  Screen.Column = Screen.Row = 1;
  Screen.CursorMoved = true;
}

}  // namespace qvx
