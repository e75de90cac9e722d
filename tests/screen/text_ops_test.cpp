#include "screen/text_ops.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace qvx {
namespace {

template <int N>
std::string Str(const Text<N>& t) {
  return std::string(reinterpret_cast<const char*>(t.Chars), t.Size());
}

TEST(UpperCopy, RaisesOnlyAToZ) {
  Text<20> mixed("c:\\games\\qvx-1.0{}`~");
  EXPECT_EQ(Str(UpperCopy(mixed)), "C:\\GAMES\\QVX-1.0{}`~");
  Text<5> accented;
  accented.Append(uint8_t{0x81});  // u with diaeresis stays as it is
  accented.Append('z');
  EXPECT_EQ(Str(UpperCopy(accented)), "\x81Z");
  EXPECT_EQ(UpperCopy(Text<5>()).Size(), 0);
}

struct FitCase {
  const char* In;
  int Width;
  const char* Out;
};

TEST(FitToWidth, PadsOrCutsToTheWidth) {
  constexpr FitCase Cases[] = {
      {"", 4, "...."}, {"ab", 4, "ab.."}, {"abcd", 4, "abcd"}, {"abcdef", 4, "abcd"}, {"abc", 0, ""},
  };
  for (const FitCase& c : Cases) EXPECT_EQ(Str(FitToWidth(String(c.In), '.', c.Width)), c.Out) << c.In;
  EXPECT_EQ(FitToWidth(String("x"), ' ', 255).Size(), 255);
}

TEST(IntToText, DecimalDigitsWithASignForNegatives) {
  EXPECT_EQ(Str(IntToText(0)), "0");
  EXPECT_EQ(Str(IntToText(4)), "4");
  EXPECT_EQ(Str(IntToText(72)), "72");
  EXPECT_EQ(Str(IntToText(100)), "100");
  EXPECT_EQ(Str(IntToText(-7)), "-7");
  EXPECT_EQ(Str(IntToText(INT32_MAX)), "2147483647");
  EXPECT_EQ(Str(IntToText(INT32_MIN)), "-2147483648");
}

TEST(WholePartAtTenDecimals, TakesTheDigitsBeforeThePointOfTheRoundedText) {
  EXPECT_EQ(WholePartAtTenDecimals(1.0), 1);
  EXPECT_EQ(WholePartAtTenDecimals(2.75), 2);
  EXPECT_EQ(WholePartAtTenDecimals(0.5), 0);
  EXPECT_EQ(WholePartAtTenDecimals(0.99999999999), 1);  // written 1.0000000000
  EXPECT_EQ(WholePartAtTenDecimals(0.9999999999), 0);   // written 0.9999999999
  EXPECT_EQ(WholePartAtTenDecimals(-0.5), 0);
  EXPECT_EQ(WholePartAtTenDecimals(-1.5), -1);
  EXPECT_EQ(WholePartAtTenDecimals(1e300), 100000000);  // capped, far beyond any bar
}

}  // namespace
}  // namespace qvx
