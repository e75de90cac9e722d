/*
 * Runs DecodeUtf8 over well-formed and faulty bytes and checks the fault, the length and the code
 * point it reports for the first character. Only that character counts: the z after C3 A9 is left
 * alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"

namespace qvx {
namespace {

// One decoder for keys, host names and the tools' texts: what it makes of
// the bytes at the start of a text.
TEST(Utf8, EachFormIsACharacterOrItsFault) {
  // Length is the number of bytes the character or fault takes up: C3 before a z takes 1, so the z
  // is not swallowed. Faulty forms still report the value their bits spell, as E0 80 AF gives 2Fh,
  // the slash.
  struct Case {
    const char* Name;
    std::string Bytes;
    Utf8Fault Fault;
    int Length;
    uint32_t CodePoint;
  };
  const Case cases[] = {
      {"ASCII", "A", Utf8Fault::None, 1, 'A'},
      {"two bytes", "\xC3\xA9z", Utf8Fault::None, 2, 0xE9},
      {"three bytes", "\xE2\x96\x91", Utf8Fault::None, 3, 0x2591},
      {"four bytes", "\xF0\x9F\x98\x80", Utf8Fault::None, 4, 0x1F600},
      {"the last code point", "\xF4\x8F\xBF\xBF", Utf8Fault::None, 4, 0x10FFFF},
      {"a stray continuation byte", "\x80", Utf8Fault::StrayContinuation, 1, 0x80},
      {"a byte that begins nothing", "\xF8\x80", Utf8Fault::NoLead, 1, 0xF8},
      {"cut by another byte", "\xC3z", Utf8Fault::CutShort, 1, 0},
      {"cut by the end", "\xE2\x96", Utf8Fault::CutShort, 2, 0},
      {"an overlong NUL", "\xC0\x80", Utf8Fault::Overlong, 2, 0},
      {"an overlong slash", "\xE0\x80\xAF", Utf8Fault::Overlong, 3, '/'},
      {"a surrogate", "\xED\xA0\x80", Utf8Fault::Surrogate, 3, 0xD800},
      {"past the last code point", "\xF4\x90\x80\x80", Utf8Fault::PastLast, 4, 0x110000},
      {"a lead beyond F4h", "\xF5\x80\x80\x80", Utf8Fault::PastLast, 4, 0x140000},
  };
  for (const Case& c : cases) {
    Utf8Character found =
        DecodeUtf8(reinterpret_cast<const uint8_t*>(c.Bytes.data()), static_cast<int>(c.Bytes.size()));
    EXPECT_EQ(found.Fault, c.Fault) << c.Name;
    EXPECT_EQ(found.Length, c.Length) << c.Name;
    // A character cut short has no complete value, so the 0 in those rows is only a filler and
    // isn't compared.
    if (c.Fault != Utf8Fault::CutShort) {
      EXPECT_EQ(found.CodePoint, c.CodePoint) << c.Name;
    }
  }
}

}  // namespace
}  // namespace qvx
