// The cursor shapes and the thin wrappers over the console that the
// presentation shares.
#include "platform/console.h"
#include "platform/video.h"
#include "screen/picture.h"

namespace qvx {

namespace {

// clang-format off
constexpr uint8_t CursorScanLines[4][2] = {
  // start  end      shape
  {0x00,    7},   // Block: the whole cell
  {0x06,    7},   // Underline
  {0x20,    0},   // Hidden: bit 5 of the start line switches the cursor off
  {0x04,    7},   // LowerHalf
};
// clang-format on

}  // namespace

// No caller passes a value above 3; such a value leaves the cursor as it is.
void SetCursorShape(uint8_t shape) {
  if (shape < 4) SetCursorType(CursorScanLines[shape][0], CursorScanLines[shape][1]);
}

void ReadCursorPosition(uint8_t& column, uint8_t& row) {
  column = static_cast<uint8_t>(CursorColumn());
  row = static_cast<uint8_t>(CursorRow());
}

void PlaceCursor(uint8_t column, uint8_t row) { MoveCursor(column, row); }

void SetTextColours(uint8_t foreground, uint8_t background) {
  SetForeground(foreground);
  SetBackground(background);
}

void WriteHeaderLabel(const char* label) {
  SetTextColours(15, 0);
  MoveCursor(HeaderLabel.Column, HeaderLabel.Row);
  ConsoleWrite(label);
}

}  // namespace qvx
