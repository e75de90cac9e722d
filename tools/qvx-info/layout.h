// The viewer's screen: an 80x25 page with a title bar on row 1, a key-help
// bar on row 25 and the body between, in the colours of the sample package's
// picture. Cells are written straight into text video memory, so a write to
// the last cell never scrolls the page.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace qvx::info {

constexpr int TitleRow = 1;
constexpr int HelpRow = 25;
constexpr int FirstBodyRow = 2;
constexpr int BodyRows = 23;  // rows 2 to 24

// clang-format off
// Attributes: background in the high nibble, foreground in the low one.
constexpr uint8_t BarText      = 0x4F;  // white on red: title and help bars
constexpr uint8_t BarDim       = 0x47;  // light grey on red: words between keys
constexpr uint8_t BodyText     = 0x0F;  // white on black: what is being read
constexpr uint8_t NameText     = 0x0C;  // light red on black: file names
constexpr uint8_t SizeText     = 0x05;  // magenta on black: sizes, column heads
constexpr uint8_t NoteText     = 0x0C;  // light red on black: a file that cannot be read
constexpr uint8_t Selected     = 0x4F;  // white on red: the chosen row of the list
constexpr uint8_t LeftBehind   = 0x07;  // light grey on black: the screen at the end
// clang-format on

// Keys as the viewer tells them apart: a character code, or an extended key
// as 256 plus its scan code.
enum Key : int {
  KeyEnter = 13,
  KeyEscape = 27,
  KeyHome = 256 + 71,
  KeyUp = 256 + 72,
  KeyPageUp = 256 + 73,
  KeyEnd = 256 + 79,
  KeyDown = 256 + 80,
  KeyPageDown = 256 + 81,
};

// Waits for the next key; both codes of an extended key are taken.
int ReadKey();

// Fills count cells of a row from column (1-based) with one character.
void FillCells(int column, int row, int count, uint8_t ch, uint8_t attribute);
// Writes the bytes from column on, cut at column 80; returns the column after
// the last cell written.
int PutBytes(int column, int row, const uint8_t* s, int length, uint8_t attribute);
int PutText(int column, int row, const char* s, uint8_t attribute);
template <int N>
int PutText(int column, int row, const Text<N>& t, uint8_t attribute) {
  return PutBytes(column, row, t.Chars, t.Length, attribute);
}
// Writes the text so that it ends in column lastColumn.
void PutTextRight(int lastColumn, int row, const char* s, uint8_t attribute);

// A bar over a whole row, in BarText.
void DrawBar(int row);
// The title bar: the program's name, then what is shown, and the place
// ending in column 79. What is shown keeps a gap before the place: a path
// too long for the room is cut from the left, behind a mark, so that its
// last names stay.
void DrawTitle(const char* what, const char* place);
template <int N>
void DrawTitle(const Text<N>& what, const char* place) {
  char s[N + 1];
  what.CopyTo(s, N + 1);
  DrawTitle(s, place);
}
// The help bar from pairs of key name and what it does, ended by a null.
void DrawHelp(const char* const* pairs);
void ClearBody();

// Decimal digits with a comma between groups of three, as DIR shows sizes.
Text<24> GroupedNumber(int64_t n);
// What a DOS error code means, in a few words.
const char* ErrorWords(uint16_t code);

}  // namespace qvx::info
