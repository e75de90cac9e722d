// The console services on the 80x25 colour text screen: cursor, colours,
// character output with wrapping and scrolling, and the BIOS keyboard.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace qvx {

// Does nothing outside columns 1-80 or rows 1-25.
void MoveCursor(int column, int row);
int CursorColumn();
int CursorRow();

// Below 16: that foreground, blink cleared. 16 and above: c mod 16 with blink.
// The background stays.
void SetForeground(int c);
// The background becomes c mod 8; foreground and blink stay.
void SetBackground(int c);
uint8_t TextAttribute();

// Writes at the cursor in TextAttribute. Codes 7 (bell), 8 (left, not past
// column 1), 10 (down) and 13 (column 1) act; every other code shows as its
// glyph. After column 80 the cursor goes to column 1 of the next row; below
// row 25 the screen scrolls up, the new row blank in TextAttribute. A pending
// Ctrl-Break ends the program here with "^C".
// The forms of more than one code are ConsoleWrite of each code, written
// here so that this layer calls nothing of the platform below it.
void ConsoleWrite(uint8_t c);
inline void ConsoleWrite(const char* s) {
  while (*s) ConsoleWrite(static_cast<uint8_t>(*s++));
}
template <int N>
void ConsoleWrite(const Text<N>& t) {
  for (int i = 0; i < t.Size(); ++i) ConsoleWrite(t[i]);
}
// Column 1 of the next row, scrolling below row 25.
inline void ConsoleNewLine() {
  ConsoleWrite(13);
  ConsoleWrite(10);
}
// Spaces in TextAttribute everywhere, cursor at (1, 1).
void ClearScreen();

// True when a key is queued; consumes nothing.
bool KeyWaiting();
// Waits for a key and returns its code. An extended key gives 0 and leaves its
// scan code for the next TakeKey (KeyWaiting is true meanwhile). A pending
// Ctrl-Break ends the program here with "^C" and exit code 255.
uint8_t TakeKey();

}  // namespace qvx
