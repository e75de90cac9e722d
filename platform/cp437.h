// Code page 437, the character set of the PC's text screen, and its meeting
// with Unicode: the glyph of every code, the way back for typed text, and the
// UTF-8 form that the host's terminal and the screen dump speak.
#pragma once

#include <cstdint>

namespace qvx {

// The Unicode code point that shows each of the 256 codes. The control range
// shows the PC's glyphs (1 is a smiling face), and code 0 shows as a space so
// that no control character ever reaches a terminal. Every glyph lies in the
// basic multilingual plane, so 16 bits hold each, which halves the table in a
// 64 KB DOS program.
extern const uint16_t Cp437Glyphs[256];

// The code whose glyph is the code point, or -1 when code page 437 has none.
// A space gives 32, never the blank code 0.
int Cp437FromUnicode(uint32_t codePoint);

// Writes the UTF-8 form of a code point (at most 4 bytes) and returns its
// length; a value that is no code point (a surrogate, or above 10FFFFh)
// writes U+FFFD.
int EncodeUtf8(uint32_t codePoint, uint8_t* out);

// One UTF-8 character of the n bytes at s: its length with its code point in
// cp, or 0 when the bytes are no UTF-8 (a stray continuation byte, a cut
// sequence, an overlong form, a surrogate, a value past 10FFFFh).
int DecodeUtf8(const uint8_t* s, int n, uint32_t& cp);

// The UTF-8 form of the glyph of a code page 437 code.
inline int EncodeCp437(uint8_t code, uint8_t* out) { return EncodeUtf8(Cp437Glyphs[code], out); }

}  // namespace qvx
