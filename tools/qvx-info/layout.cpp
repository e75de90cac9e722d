/*
 * Draws the viewer's page by storing character and attribute bytes in text video memory, and puts
 * keys, numbers and error codes into the form the views use. The drawing routines all end in
 * FillCells or PutBytes, which stop at the right edge but leave a valid row and a column of at
 * least 1 to the caller. PutBytes and PutText return the next column, so pieces can be set side by
 * side without measuring them.
 */
#include "tools/qvx-info/layout.h"

#include <cstring>

#include "platform/console.h"
#include "platform/video.h"

namespace qvx::info {

// A first code of 0 announces an extended key, whose scan code the second call takes. Up gives 0
// and then 72, so 328, which keeps it apart from the letter H, code 72.
int ReadKey() {
  uint8_t code = TakeKey();
  if (code != 0) return code;
  return 256 + TakeKey();
}

namespace {

uint8_t* Cell(int column, int row) {
  return TextVideoMemory() + ((row - 1) * ScreenColumns + (column - 1)) * 2;
}

}  // namespace

void FillCells(int column, int row, int count, uint8_t ch, uint8_t attribute) {
  for (int c = column; c < column + count && c <= ScreenColumns; ++c) {
    uint8_t* cell = Cell(c, row);
    cell[0] = ch;
    cell[1] = attribute;
  }
}

int PutBytes(int column, int row, const uint8_t* s, int length, uint8_t attribute) {
  for (int i = 0; i < length && column <= ScreenColumns; ++i, ++column) {
    uint8_t* cell = Cell(column, row);
    cell[0] = s[i];
    cell[1] = attribute;
  }
  return column;
}

int PutText(int column, int row, const char* s, uint8_t attribute) {
  return PutBytes(column, row, reinterpret_cast<const uint8_t*>(s), static_cast<int>(std::strlen(s)),
                  attribute);
}

void PutTextRight(int lastColumn, int row, const char* s, uint8_t attribute) {
  int length = static_cast<int>(std::strlen(s));
  int column = lastColumn - length + 1;
  // A text of 5 that ends in column 3 would start at -1, so its first 2 characters are dropped and
  // the rest starts in column 1.
  if (column < 1) {
    s += 1 - column;
    column = 1;
  }
  PutText(column, row, s, attribute);
}

void DrawBar(int row) { FillCells(1, row, ScreenColumns, ' ', BarText); }

void DrawTitle(const char* what, const char* place) {
  constexpr int Gap = 2;
  constexpr uint8_t CutMark = 174;  // the CP437 left guillemet
  DrawBar(TitleRow);
  int column = PutText(2, TitleRow, "QVX-INFO", BarText);
  // A vertical bar in the CP437 line set keeps the name apart from the rest.
  FillCells(column + 1, TitleRow, 1, 179, BarDim);
  column += 3;
  // The cells from here to the gap before the place, which ends in column 79.
  int room = ScreenColumns - static_cast<int>(std::strlen(place)) - Gap - column;
  int length = static_cast<int>(std::strlen(what));
  // With a place of 7 characters the room is 80 - 7 - 2 - 13 = 58, so a text of 60 gets the mark
  // in column 13 and its last 57 characters in columns 14 to 70.
  if (length > room) {
    // The mark in the first cell, the last characters in the rest.
    if (room > 0) FillCells(column++, TitleRow, 1, CutMark, BarText);
    what += room > 1 ? length - (room - 1) : length;
  }
  PutText(column, TitleRow, what, BarText);
  PutTextRight(ScreenColumns - 1, TitleRow, place, BarText);
}

void DrawHelp(const char* const* pairs) {
  DrawBar(HelpRow);
  int column = 2;
  // Either null of a pair ends the loop, so a key without its words is not drawn.
  for (int i = 0; pairs[i] && pairs[i + 1]; i += 2) {
    column = PutText(column, HelpRow, pairs[i], BarText);
    column = PutText(column + 1, HelpRow, pairs[i + 1], BarDim) + 2;
  }
}

void ClearBody() {
  for (int row = FirstBodyRow; row < FirstBodyRow + BodyRows; ++row)
    FillCells(1, row, ScreenColumns, ' ', BodyText);
}

Text<24> GroupedNumber(int64_t n) {
  char digits[24];
  int count = 0;
  bool negative = n < 0;
  uint64_t v = negative ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  // Digits come lowest first with a comma in every fourth slot, so 1234567 is stored as 765,432,1
  // and read back from the end. The test at the bottom lets 0 give one digit.
  do {
    if (count % 4 == 3) digits[count++] = ',';
    digits[count++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  Text<24> out;
  if (negative) out.Append('-');
  while (count > 0) out.Append(static_cast<uint8_t>(digits[--count]));
  return out;
}

const char* ErrorWords(uint16_t code) {
  switch (code) {
    case 2:
      return "file not found";
    case 3:
      return "path not found";
    case 4:
      return "too many open files";
    case 5:
      return "access denied";
    case 15:
      return "invalid drive";
    case 100:
      return "file shorter than its size";
    case 150:
      return "disk write-protected";
    case 152:
      return "drive not ready";
    case 160:
      return "write fault";
    case 161:
      return "read fault";
    default:
      return "device error";
  }
}

}  // namespace qvx::info
