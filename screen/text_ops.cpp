#include "screen/text_ops.h"

#include <bit>

namespace qvx {

// printf's rounding to ten decimals moves the whole part only when the
// fraction is at least 1 - 5e-11, which no double hits exactly; the fraction
// is worked out in whole numbers from the double's bits, so no floating-point
// code is needed (the DOS build has none). A whole part above 100,000,000
// counts as that, already more bar cells than the screen has.
int WholePartAtTenDecimals(double value) {
  constexpr int Cap = 100000000;
  constexpr uint64_t TwiceTenToTheTen = 20000000000;
  auto bits = std::bit_cast<uint64_t>(value);
  bool negative = (bits >> 63) != 0;
  int biased = static_cast<int>(bits >> 52 & 0x7FF);
  // Infinities and NaNs are written as words, without digits; anything below
  // one half rounds to a whole part of 0.
  if (biased == 0x7FF || biased < 1022) return 0;
  uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | uint64_t{1} << 52;
  int below = 1075 - biased;  // value = mantissa / 2^below
  int whole = Cap;            // from 2^52 up, value is a whole number far beyond the cap
  if (below > 0) {
    uint64_t one = uint64_t{1} << below;
    uint64_t w = mantissa >> below;
    uint64_t shortOfNext = one - (mantissa & (one - 1));
    // Rounds up when shortOfNext / one <= 5e-11; the first test keeps the
    // product in 64 bits, since one is at most 2^53.
    if (shortOfNext < (uint64_t{1} << 20) && shortOfNext * TwiceTenToTheTen <= one) ++w;
    whole = w >= Cap ? Cap : static_cast<int>(w);
  }
  return negative ? -whole : whole;
}

}  // namespace qvx
