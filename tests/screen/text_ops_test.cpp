/*
 * Checks the text helpers UpperCopy and WholePartAtTenDecimals against hand-picked cases, then the
 * second one against a far larger set. That last test takes snprintf as the reference: it prints
 * each value at ten decimals, reads the whole part back and compares both signs.
 */
#include "screen/text_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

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
  // The escape ends at 81 because Z is no hexadecimal digit, so two bytes are expected.
  EXPECT_EQ(Str(UpperCopy(accented)), "\x81Z");
  EXPECT_EQ(UpperCopy(Text<5>()).Size(), 0);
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
  EXPECT_EQ(WholePartAtTenDecimals(123456789.5), 100000000);
  EXPECT_EQ(WholePartAtTenDecimals(-1e300), -100000000);
  EXPECT_EQ(WholePartAtTenDecimals(1.0 / 0.0), 0);  // written "inf"
  EXPECT_EQ(WholePartAtTenDecimals(5e-324), 0);
}

// The whole part of printf's own text at ten decimals, for values on both
// sides of the rounding edge and at random.
TEST(WholePartAtTenDecimals, AgreesWithPrintf) {
  auto printed = [](double v) {
    char s[400];
    std::snprintf(s, sizeof s, "%.10f", v);
    return static_cast<int>(std::strtol(s, nullptr, 10));
  };
  std::vector<double> values;
  for (double whole : {0.0, 1.0, 2.0, 17.0, 4095.0, 99999998.0}) {
    for (double near : {0.99999999994, 0.99999999995, 0.999999999951, 0.9999999999499, 0.5, 0.25, 0.0})
      values.push_back(whole + near);
    // 5e-11 is half a unit of the tenth decimal, so around whole + 1 - 5e-11 the text tips over to
    // the next whole number; these are the doubles next to that edge on either side.
    values.push_back(std::nextafter(whole + 1 - 5e-11, 0.0));
    values.push_back(std::nextafter(whole + 1 - 5e-11, 1e9));
  }
  std::mt19937_64 random(19);
  for (int i = 0; i < 100000; ++i) {
    // 53 random bits fit a double exactly, and scaling down by 0 to 79 powers of two spreads them
    // from large to tiny. Values of 99999999 or more are divided by 1e9, to about 9007199 at most,
    // because beyond the cap of 100000000 the function and printf differ.
    double v = std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 80));
    values.push_back(v < 99999999.0 ? v : v / 1e9);
  }
  for (double v : values) {
    EXPECT_EQ(WholePartAtTenDecimals(v), printed(v)) << std::hexfloat << v;
    EXPECT_EQ(WholePartAtTenDecimals(-v), -printed(v)) << std::hexfloat << -v;
  }
}

}  // namespace
}  // namespace qvx
