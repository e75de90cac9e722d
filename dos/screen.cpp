#include "dos/screen.h"

#include "dos/dos_calls.h"
#include "dos/machine.h"

namespace qvx::dos {

namespace {

constexpr uint8_t ColourText = 3;  // 80x25, 16 colours
constexpr uint8_t GreyText = 2;    // the same page without the colour burst
// The BIOS data area: the columns of the mode, and its rows less one, which
// an EGA or VGA BIOS keeps (an older one leaves 0 there, and has 25 rows).
constexpr uint16_t BiosData = 0x40;
constexpr uint16_t ColumnsAt = 0x4A;
constexpr uint16_t LastRowAt = 0x84;

// 80x25 colour text, or the same without the colour burst; a mode of the
// same number with a smaller font (80x43, 80x50) has other rows.
bool IsPageMode(uint8_t mode) {
  if (mode != ColourText && mode != GreyText) return false;
  uint8_t lastRow = FarByte(BiosData, LastRowAt);
  return FarByte(BiosData, ColumnsAt) == ScreenColumns && (lastRow == 0 || lastRow == ScreenRows - 1);
}

}  // namespace

void StartScreen() {
  Registers r;
  r.AX = 0x0F00;  // video mode
  CallVideo(r);
  // The BIOS reads only what each call names: AL for the mode, BH (the page)
  // for the cursor.
  if (!IsPageMode(r.AX & 0x7F)) {
    r.AX = ColourText;
    CallVideo(r);
  }
  r.AX = 0x0300;  // cursor position and type of page 0
  r.BX = 0;
  CallVideo(r);
  Screen.Column = static_cast<uint8_t>((r.DX & 0xFF) + 1);
  Screen.Row = static_cast<uint8_t>((r.DX >> 8) + 1);
  if (Screen.Column > ScreenColumns) Screen.Column = ScreenColumns;
  if (Screen.Row > ScreenRows) Screen.Row = ScreenRows;
  Screen.CursorStart = static_cast<uint8_t>(r.CX >> 8);
  Screen.CursorEnd = static_cast<uint8_t>(r.CX);
  CopyFromFar(Screen.Cells, TextSegment, 0, VideoBytes);
  Screen.Attribute = Screen.Cells[CellOffset(Screen.Column, Screen.Row) + 1] & 0x7F;
  Screen.ChangedFrom = VideoBytes;
  Screen.ChangedTo = 0;
}

void MarkChanged(int from, int to) {
  if (from < Screen.ChangedFrom) Screen.ChangedFrom = static_cast<uint16_t>(from);
  if (to > Screen.ChangedTo) Screen.ChangedTo = static_cast<uint16_t>(to);
}

void Present() {
  if (Screen.ChangedFrom < Screen.ChangedTo) {
    CopyToFar(TextSegment, Screen.ChangedFrom, Screen.Cells + Screen.ChangedFrom,
              static_cast<uint16_t>(Screen.ChangedTo - Screen.ChangedFrom));
    Screen.ChangedFrom = VideoBytes;
    Screen.ChangedTo = 0;
  }
  if (Screen.CursorMoved) {
    Registers r;
    r.AX = 0x0200;
    r.DX = static_cast<uint16_t>((Screen.Row - 1) << 8 | (Screen.Column - 1));
    CallVideo(r);
    Screen.CursorMoved = false;
  }
}

}  // namespace qvx::dos
