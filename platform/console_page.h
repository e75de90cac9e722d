// The console's rules on an 80x25 text page, shared by both platforms: what
// writing one code does to the cells and the cursor, and how the colour calls
// change TextAttribute. Each platform keeps the page where its screen is and
// shows the result its own way.
#pragma once

#include <cstdint>

#include "platform/video.h"

namespace qvx {

// A page and its cursor (1-based); the fields point into the platform's own
// state.
struct ConsolePage {
  uint8_t* Cells;
  uint8_t* Column;
  uint8_t* Row;
};

enum class PutResult : uint8_t { Moved, Drew, Scrolled, Bell };

// Writes one code at the cursor in the attribute: 7 rings (the cursor stays),
// 8 goes one column left (not past column 1), 10 one row down, 13 to column
// 1; every other code shows as its glyph and moves the cursor on, to the next
// row after column 80. Below row 25 the page scrolls up, the new row blank in
// the attribute. Drew: only the cell at the cursor before the call changed.
PutResult PutOnPage(ConsolePage page, uint8_t attribute, uint8_t c);
// Spaces in the attribute over a run of rows (1-based).
void BlankRows(ConsolePage page, int firstRow, int rows, uint8_t attribute);
// The byte offset of a cell in the page.
constexpr int CellOffset(int column, int row) { return ((row - 1) * ScreenColumns + (column - 1)) * 2; }

// Below 16: that foreground, blink cleared; 16 and above: c mod 16 with
// blink. The background stays.
uint8_t WithForeground(uint8_t attribute, int c);
// The background becomes c mod 8; foreground and blink stay.
uint8_t WithBackground(uint8_t attribute, int c);
constexpr bool OnPage(int column, int row) {
  return column >= 1 && column <= ScreenColumns && row >= 1 && row <= ScreenRows;
}

}  // namespace qvx
