#include "platform/cp437.h"

namespace qvx {

namespace {

// clang-format off
// The code point of every code's glyph. Only the packed form below is kept in
// the program; this table is its readable source.
constexpr uint16_t Glyphs[256] = {
  //  x0      x1      x2      x3      x4      x5      x6      x7      x8      x9      xA      xB      xC      xD      xE      xF
  0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 0x
  0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 1x
  0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 2x
  0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 3x
  0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 4x
  0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 5x
  0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 6x
  0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 7x
  0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 8x
  0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 9x
  0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // Ax
  0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // Bx
  0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // Cx
  0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // Dx
  0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // Ex
  0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // Fx
};
// clang-format on

// Codes 20h to 7Eh show as their own ASCII characters. The other 161 glyphs
// are kept as their lower byte and, two to a byte, the index of their upper
// byte among the few that occur: 242 bytes where the plain table takes 512,
// which counts in a 64 KB DOS program.
constexpr uint8_t GlyphPages[] = {0x00, 0x01, 0x03, 0x20, 0x21, 0x22, 0x23, 0x25, 0x26};
constexpr int PackedGlyphs = 0x20 + 0x100 - 0x7F;

// The place of a code outside the ASCII range among the packed glyphs.
constexpr uint8_t PackedIndex(uint8_t code) { return static_cast<uint8_t>(code < 0x20 ? code : code - 0x5F); }

struct GlyphPacking {
  uint8_t Low[PackedGlyphs] = {};
  uint8_t Page[(PackedGlyphs + 1) / 2] = {};
};

constexpr GlyphPacking Pack() {
  GlyphPacking p;
  for (int code = 0; code < 256; ++code) {
    if (code >= 0x20 && code < 0x7F) continue;
    uint8_t i = PackedIndex(static_cast<uint8_t>(code));
    uint8_t page = 0;
    while (GlyphPages[page] != Glyphs[code] >> 8) ++page;
    p.Low[i] = static_cast<uint8_t>(Glyphs[code]);
    p.Page[i / 2] = static_cast<uint8_t>(p.Page[i / 2] | page << (i % 2 * 4));
  }
  return p;
}

constexpr GlyphPacking Packed = Pack();

constexpr uint8_t PageAt(uint8_t i) { return static_cast<uint8_t>(Packed.Page[i / 2] >> (i % 2 * 4) & 0x0F); }

// The glyph at a place among the packed ones.
constexpr uint16_t PackedGlyph(uint8_t i) {
  return static_cast<uint16_t>(GlyphPages[PageAt(i)] << 8 | Packed.Low[i]);
}

constexpr uint16_t Unpack(uint8_t code) {
  if (code >= 0x20 && code < 0x7F) return code;
  return PackedGlyph(PackedIndex(code));
}

constexpr bool PackingKeepsEveryGlyph() {
  for (int code = 0; code < 256; ++code)
    if (Unpack(static_cast<uint8_t>(code)) != Glyphs[code]) return false;
  return true;
}
static_assert(PackingKeepsEveryGlyph());

}  // namespace

uint16_t Cp437Glyph(uint8_t code) { return Unpack(code); }

int Cp437FromUnicode(uint32_t codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<int>(codePoint);
  // Only the packed glyphs are left to search. Code 0 is left out: it shares
  // the space's glyph, and typing a space means 32.
  for (uint8_t i = 1; i < PackedGlyphs; ++i)
    if (PackedGlyph(i) == codePoint) return i < 0x20 ? i : i + 0x5F;
  return -1;
}

bool Utf8Reader::Take(uint8_t byte) {
  Cut = false;
  if (Left == 0) {
    Taken = 1;
    Value = byte;
    // A lead byte tells the length; C0h, C1h and F5h to F7h begin forms that
    // can only be overlong or too large, which their last byte shows.
    if (byte < 0xC0 || byte >= 0xF8) return true;
    Left = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    Value = byte & (0x3Fu >> Left);
    return false;
  }
  if ((byte & 0xC0) != 0x80) {
    Left = 0;
    Cut = true;
    return true;
  }
  Value = Value << 6 | (byte & 0x3Fu);
  ++Taken;
  return --Left == 0;
}

// The smallest value that needs each length: anything less is written with
// fewer bytes, and a longer form could hide a quote or a line end.
// Each least value is a power of two: 80h, 800h and 10000h.
bool Utf8Reader::ShortestMultiByteForm() const {
  static constexpr uint8_t LeastBit[5] = {0, 0, 7, 11, 16};
  return !Cut && Taken > 1 && Value >> LeastBit[Taken] != 0;
}

Utf8Fault Utf8Reader::Fault() const {
  if (Cut) return Utf8Fault::CutShort;
  if (Taken == 1)
    return Value < 0x80 ? Utf8Fault::None : Value < 0xC0 ? Utf8Fault::StrayContinuation : Utf8Fault::NoLead;
  if (!ShortestMultiByteForm()) return Utf8Fault::Overlong;
  if (Value >> 11 == 0xD800 >> 11) return Utf8Fault::Surrogate;
  return Value > 0x10FFFF ? Utf8Fault::PastLast : Utf8Fault::None;
}

void Utf8Reader::End() {
  if (Left == 0) return;
  Left = 0;
  Cut = true;
}

Utf8Character DecodeUtf8(const uint8_t* s, int n) {
  Utf8Reader reader;
  int i = 0;
  while (i < n && !reader.Take(s[i])) ++i;
  if (i == n) reader.End();
  return {reader.Fault(), reader.Length(), reader.CodePoint()};
}

int EncodeUtf8(uint32_t codePoint, uint8_t* out) {
  bool valid = (codePoint < 0xD800 || codePoint > 0xDFFF) && codePoint <= 0x10FFFF;
  uint32_t cp = valid ? codePoint : 0xFFFD;
  if (cp < 0x80) {
    out[0] = static_cast<uint8_t>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<uint8_t>(0xC0 | (cp >> 6));
    out[1] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<uint8_t>(0xE0 | (cp >> 12));
    out[1] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<uint8_t>(0xF0 | (cp >> 18));
  out[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
  return 4;
}

}  // namespace qvx
