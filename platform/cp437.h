// Code page 437, the character set of the PC's text screen, and its meeting
// with Unicode: the glyph of every code, the way back for typed text, and the
// UTF-8 form that the host's terminal and the screen dump speak.
#pragma once

#include <cstdint>

namespace qvx {

// The Unicode code point that shows a code. The control range shows the PC's
// glyphs (1 is a smiling face), and code 0 shows as a space so that no
// control character ever reaches a terminal. Every glyph lies in the basic
// multilingual plane, so 16 bits hold each.
uint16_t Cp437Glyph(uint8_t code);

// The code whose glyph is the code point, or -1 when code page 437 has none.
// A space gives 32, never the blank code 0.
int Cp437FromUnicode(uint32_t codePoint);

// Writes the UTF-8 form of a code point (at most 4 bytes) and returns its
// length; a value that is no code point (a surrogate, or above 10FFFFh)
// writes U+FFFD.
int EncodeUtf8(uint32_t codePoint, uint8_t* out);

// Why bytes are no UTF-8 character.
enum class Utf8Fault : uint8_t {
  None,
  StrayContinuation,  // a continuation byte where a character begins
  NoLead,             // a byte that begins no form (F8h and above)
  CutShort,           // the form ends before its last continuation byte
  Overlong,           // a longer form than the value needs
  Surrogate,          // D800h to DFFFh, which are no characters
  PastLast,           // above 10FFFFh
};

// UTF-8 read one byte at a time, the one rule for the bytes a terminal or a
// pipe sends, host names and the tools' texts alike.
class Utf8Reader {
 public:
  // Takes the next byte: true when it ends a character (Fault() None, the
  // code point in CodePoint()) or shows that the bytes are none; false while
  // a character goes on. A byte that cuts a character short is not taken
  // (CutShort), so it counts on its own.
  bool Take(uint8_t byte);
  // Found from what was taken, when asked.
  Utf8Fault Fault() const;
  bool CutShort() const { return Cut; }
  // A form of two bytes or more, none of them too many for its value: what
  // a reader that looks the value up in a table of characters (where no
  // surrogate or value past 10FFFFh stands) needs to know.
  bool ShortestMultiByteForm() const;
  uint32_t CodePoint() const { return Value; }
  // The bytes taken for the character, the fault's own included.
  int Length() const { return Taken; }
  // A character has begun and not ended.
  bool Within() const { return Left > 0; }
  // The end of the bytes: a character under way is cut short.
  void End();
  void Reset() { Left = 0; }

 private:
  uint32_t Value = 0;
  uint8_t Left = 0;  // continuation bytes still expected
  uint8_t Taken = 0;
  bool Cut = false;
};

// One UTF-8 character at the start of the n bytes at s: its code point and
// length, or the fault and the bytes it lies in.
struct Utf8Character {
  Utf8Fault Fault;
  int Length;
  uint32_t CodePoint;
};
Utf8Character DecodeUtf8(const uint8_t* s, int n);

// The UTF-8 form of the glyph of a code page 437 code.
inline int EncodeCp437(uint8_t code, uint8_t* out) { return EncodeUtf8(Cp437Glyph(code), out); }

}  // namespace qvx
