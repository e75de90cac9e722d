/*
 * Appends text, DOS names and numbers to one fixed buffer. Add and PadTo do the writing and stop
 * at Capacity, and the other appenders go through them. No terminating zero is written, so Chars
 * needs Size beside it.
 */
#include "platform/message_line.h"

#include <cstring>

#include "platform/cp437.h"

namespace qvx {

MessageLine& MessageLine::Add(const char* text) { return Add(text, static_cast<int>(std::strlen(text))); }

MessageLine& MessageLine::Add(const char* text, int length) {
  // With Length at 1020, ten bytes add only four.
  int n = length < Capacity - Length ? length : Capacity - Length;
  std::memcpy(Text + Length, text, static_cast<size_t>(n));
  Length += n;
  return *this;
}

MessageLine& MessageLine::AddDos(const uint8_t* name, int length) {
  for (int i = 0; i < length; ++i) {
    uint8_t c = name[i];
    if (c < 32 || c == 127) {
      Add("\\x").AddDigits(c, 2, 16);
    } else if (c < 128) {
      Add(reinterpret_cast<const char*>(&c), 1);
    } else {
      uint8_t utf8[4];
      Add(reinterpret_cast<const char*>(utf8), EncodeCp437(c, utf8));
    }
  }
  return *this;
}

MessageLine& MessageLine::AddNumber(int64_t n, int width) {
  // Negated as unsigned, because the magnitude of the lowest int64_t does not fit the signed type.
  uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  char text[21];
  int count = 0;
  do {
    text[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (n < 0) text[count++] = '-';
  // -42 in width 6 has count 3 and gets three spaces; a number wider than width gets none.
  PadTo(Length + width - count);
  while (count) Add(&text[--count], 1);
  return *this;
}

MessageLine& MessageLine::PadTo(int size) {
  while (Length < size && Length < Capacity) Text[Length++] = ' ';
  return *this;
}

// Digits gather last first, then go out reversed: 10 with width 2 and base 16 gathers A, 0 and
// adds 0A. The width must not exceed the 32 characters of text.
MessageLine& MessageLine::AddDigits(uint32_t n, int width, int base) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  char text[32];
  int count = 0;
  do {
    text[count++] = Digits[n % static_cast<uint32_t>(base)];
    n /= static_cast<uint32_t>(base);
  } while (n || count < width);
  while (count) Add(&text[--count], 1);
  return *this;
}

}  // namespace qvx
