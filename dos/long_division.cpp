// The compiler's helpers for 64-bit division, which a 32-bit processor does
// in steps: the viewer counts file sizes and offsets in 64 bits.
#include <cstdint>

namespace {

uint64_t Divide(uint64_t n, uint64_t d, uint64_t& rest) {
  uint64_t quotient = 0;
  uint64_t r = 0;
  for (int bit = 63; bit >= 0; --bit) {
    r = r << 1 | (n >> bit & 1);
    if (r >= d) {
      r -= d;
      quotient |= uint64_t{1} << bit;
    }
  }
  rest = r;
  return quotient;
}

uint64_t Magnitude(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

}  // namespace

// The compiler calls these by their names only after its own optimisation
// of the whole program, so they must survive it.
extern "C" {

[[gnu::used]] uint64_t __udivmoddi4(uint64_t n, uint64_t d, uint64_t* rest) {
  uint64_t r;
  uint64_t q = Divide(n, d, r);
  if (rest) *rest = r;
  return q;
}

[[gnu::used]] uint64_t __udivdi3(uint64_t n, uint64_t d) { return __udivmoddi4(n, d, nullptr); }

[[gnu::used]] uint64_t __umoddi3(uint64_t n, uint64_t d) {
  uint64_t r;
  __udivmoddi4(n, d, &r);
  return r;
}

// Signed: the quotient truncated towards zero, the remainder with the sign
// of the dividend.
[[gnu::used]] int64_t __divdi3(int64_t n, int64_t d) {
  uint64_t q = __udivmoddi4(Magnitude(n), Magnitude(d), nullptr);
  return static_cast<int64_t>((n < 0) != (d < 0) ? 0 - q : q);
}

[[gnu::used]] int64_t __divmoddi4(int64_t n, int64_t d, int64_t* rest) {
  uint64_t r;
  uint64_t q = __udivmoddi4(Magnitude(n), Magnitude(d), &r);
  if (rest) *rest = static_cast<int64_t>(n < 0 ? 0 - r : r);
  return static_cast<int64_t>((n < 0) != (d < 0) ? 0 - q : q);
}

[[gnu::used]] int64_t __moddi3(int64_t n, int64_t d) {
  uint64_t r;
  __udivmoddi4(Magnitude(n), Magnitude(d), &r);
  return static_cast<int64_t>(n < 0 ? 0 - r : r);
}

}  // extern "C"
