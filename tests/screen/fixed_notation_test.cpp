/*
 * Compares WriteFixed with the C library's "%.*f" output as text, first for chosen edge values at
 * each decimal count from 0 to FixedDecimalsMax, then for random doubles. Two helpers turn both
 * results into strings, so a mismatch shows the digits. Infinities, NaN, a short buffer and
 * decimal counts outside the range have cases of their own.
 */
#include "screen/fixed_notation.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace qvx {
namespace {

// The length check holds only while the text fits, because WriteFixed returns the uncut length.
// DBL_MAX alone needs 309 digits before the point.
std::string Ours(double v, int decimals) {
  char out[512];
  int n = WriteFixed(v, decimals, out, sizeof out);
  EXPECT_EQ(n, static_cast<int>(std::strlen(out)));
  return out;
}

std::string Printf(double v, int decimals) {
  char out[512];
  std::snprintf(out, sizeof out, "%.*f", decimals, v);
  return out;
}

double FromBits(uint64_t bits) {
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The values where a rounding or carrying rule shows: ties, carries through
// every digit, the limits of the format, the signed zero.
TEST(WriteFixed, WritesWhatPrintfWritesAtTheEdges) {
  // 2.5 at 0 decimals is an exact tie and goes to the even "2"; 0.99999999999 at 10 decimals
  // carries through every nine to 1.0000000000.
  const double values[] = {0.0,
                           -0.0,
                           1.0,
                           0.5,
                           1.5,
                           2.5,
                           -2.5,
                           0.125,
                           0.375,
                           9.99999999995,
                           0.99999999999,
                           -0.99999999999,
                           -0.5,
                           1e-11,
                           5e-11,
                           0.1,
                           1.0 / 3.0,
                           123456789012.345678,
                           1e22,
                           1e23,
                           DBL_MAX,
                           -DBL_MAX,
                           DBL_MIN,
                           FromBits(1),  // the smallest subnormal
                           FromBits(0x000FFFFFFFFFFFFFull),
                           4503599627370495.5,
                           9007199254740993.0};
  for (double v : values)
    for (int decimals = 0; decimals <= FixedDecimalsMax; ++decimals)
      EXPECT_EQ(Ours(v, decimals), Printf(v, decimals)) << v << " at " << decimals;
}

TEST(WriteFixed, WritesWhatPrintfWritesForRandomValues) {
  // The fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937_64 random(20240613);
  for (int i = 0; i < 20000; ++i) {
    // Every bit pattern but the NaNs and infinities, so every exponent comes up.
    uint64_t bits = random();
    // The shift binds tighter than the mask: this takes the 11 exponent bits, which are all ones
    // just for infinities and NaNs.
    if ((bits >> 52 & 0x7FF) == 0x7FF) continue;
    double v = FromBits(bits);
    // Values of a size that has decimals to round, too.
    double near = std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 64));
    int decimals = static_cast<int>(random() % (FixedDecimalsMax + 1));
    ASSERT_EQ(Ours(v, decimals), Printf(v, decimals)) << std::hexfloat << v;
    // near is an integer below 2^53 divided by 2^0 to 2^63, so the scaling is exact.
    ASSERT_EQ(Ours(near, decimals), Printf(near, decimals)) << std::hexfloat << near;
  }
}

TEST(WriteFixed, NamesInfinitiesAndNans) {
  EXPECT_EQ(Ours(std::numeric_limits<double>::infinity(), 10), "inf");
  EXPECT_EQ(Ours(-std::numeric_limits<double>::infinity(), 10), "-inf");
  EXPECT_EQ(Ours(std::numeric_limits<double>::quiet_NaN(), 10), "nan");
}

TEST(WriteFixed, CutsAtTheBufferLikeSnprintf) {
  char out[8];
  std::memset(out, 'x', sizeof out);
  // The full text "3.2500000000" has 12 characters; size 5 leaves room for four and the
  // terminator.
  EXPECT_EQ(WriteFixed(3.25, 10, out, 5), 12);
  EXPECT_STREQ(out, "3.25");
  EXPECT_EQ(out[5], 'x');
  EXPECT_EQ(WriteFixed(3.25, 10, out, 0), 12);
  EXPECT_EQ(out[0], '3');  // nothing written at size 0
}

TEST(WriteFixed, TakesAtMostTheLargestDecimalCount) {
  EXPECT_EQ(Ours(0.5, FixedDecimalsMax + 5), Printf(0.5, FixedDecimalsMax));
  // A negative count acts as 0, where the tie 2.5 rounds to even.
  EXPECT_EQ(Ours(2.5, -1), "2");
}

}  // namespace
}  // namespace qvx
