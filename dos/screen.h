// The program's own copy of the text page, its cursor and colours. The
// console writes here and to the screen at once; a write through
// TextVideoMemory() reaches the screen at the next presentation (a key wait,
// a retrace wait, a console write, a program start, the end), as on the
// emulated PC. The screen dump reads the screen itself.
#pragma once

#include <cstdint>

#include "platform/console_page.h"

namespace qvx::dos {

constexpr uint16_t TextSegment = 0xB800;

struct ScreenCopy {
  uint8_t Cells[VideoBytes];  // row by row: character, attribute
  uint8_t Column;             // 1-based
  uint8_t Row;
  uint8_t CursorStart;  // as last given to the cursor-type service
  uint8_t CursorEnd;
  uint8_t Attribute;     // TextAttribute
  uint16_t ChangedFrom;  // bytes of Cells not yet on the screen
  uint16_t ChangedTo;
  bool CursorMoved;
};

// Takes over the screen as found: a display in any other mode than 80x25
// colour text (graphics, 40 columns, 43 or 50 rows) is switched to it; the
// page, the cursor and its type are read back, and the colours start as the
// cell's under the cursor.
void StartScreen();
void MarkChanged(int from, int to);
// Brings the screen and the hardware cursor up to date with the copy.
void Present();

}  // namespace qvx::dos
