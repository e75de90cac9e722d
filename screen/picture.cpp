// Placeholder until the picture code lands: what the main sequence needs to run.
#include "screen/picture.h"

#include <cstring>

#include "installer/package_description.h"
#include "platform/console.h"
#include "platform/video.h"

namespace qvx {

void ShowScreenPicture() { std::memcpy(TextVideoMemory(), ScreenPicture(), ScreenPictureBytes); }

void SetCursorShape(uint8_t shape) {
  static constexpr uint8_t Lines[4][2] = {{0, 7}, {6, 7}, {0x20, 0}, {4, 7}};
  if (shape < 4) SetCursorType(Lines[shape][0], Lines[shape][1]);
}

void DrawStageMarker(uint8_t column, uint8_t row, uint8_t colour, uint8_t background) {
  MoveCursor(column, row);
  SetForeground(colour);
  SetBackground(background);
  ConsoleWrite(uint8_t{254});
}

void WriteWithBrightInitials(String message, uint8_t colour) {
  SetForeground(colour);
  ConsoleWrite(message);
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

}  // namespace qvx
