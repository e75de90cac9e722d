/*
 * Applies single character codes to a text page and reports what changed, so that the caller knows
 * how much to redraw. PutOnPage takes both of its steps to a new row through LineFeed, which
 * scrolls on the last row. The page is passed by value but holds pointers, so the caller's own
 * cells and cursor change. The cursor must be on the page on entry, as no range is tested.
 */
#include "platform/console_page.h"

#include <cstring>

namespace qvx {

namespace {

constexpr int RowBytes = ScreenColumns * 2;

bool LineFeed(ConsolePage page, uint8_t attribute) {
  if (*page.Row < ScreenRows) {
    ++*page.Row;
    return false;
  }
  // The two ranges overlap, which memmove allows and memcpy does not.
  std::memmove(page.Cells, page.Cells + RowBytes, static_cast<size_t>(VideoBytes - RowBytes));
  BlankRows(page, ScreenRows, 1, attribute);
  return true;
}

}  // namespace

void BlankRows(ConsolePage page, int firstRow, int rows, uint8_t attribute) {
  uint8_t* cell = page.Cells + (firstRow - 1) * RowBytes;
  for (int i = 0; i < rows * RowBytes; i += 2) {
    cell[i] = ' ';
    cell[i + 1] = attribute;
  }
}

PutResult PutOnPage(ConsolePage page, uint8_t attribute, uint8_t c) {
  switch (c) {
    case 7:
      return PutResult::Bell;
    case 8:
      if (*page.Column > 1) --*page.Column;
      return PutResult::Moved;
    case 10:
      return LineFeed(page, attribute) ? PutResult::Scrolled : PutResult::Moved;
    case 13:
      *page.Column = 1;
      return PutResult::Moved;
    default:
      break;
  }
  uint8_t* cell = page.Cells + CellOffset(*page.Column, *page.Row);
  cell[0] = c;
  cell[1] = attribute;
  if (*page.Column < ScreenColumns) {
    ++*page.Column;
    return PutResult::Drew;
  }
  *page.Column = 1;
  // A scroll also moves the cell just drawn, so Drew would understate the change.
  return LineFeed(page, attribute) ? PutResult::Scrolled : PutResult::Drew;
}

uint8_t WithForeground(uint8_t attribute, int c) {
  return static_cast<uint8_t>((attribute & 0x70) | (c & 15) | (c >= 16 ? 0x80 : 0));
}

uint8_t WithBackground(uint8_t attribute, int c) {
  return static_cast<uint8_t>((attribute & 0x8F) | ((c & 7) << 4));
}

}  // namespace qvx
