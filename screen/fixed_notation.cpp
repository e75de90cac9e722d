#include "screen/fixed_notation.h"

#include <cstdint>
#include <cstring>

namespace qvx {

namespace {

// A non-negative whole number in 16-bit limbs, lowest first: the largest
// double (below 2^1024) times 10^17 needs 1081 bits. Limbs of 16 bits keep
// every step within 32-bit arithmetic, which a 16-bit target does without
// helper routines.
constexpr int LimbCount = 70;

struct Whole {
  uint16_t Limb[LimbCount];
  int Used;
};

void MultiplySmall(Whole& w, uint16_t factor) {
  uint32_t carry = 0;
  for (int i = 0; i < w.Used; ++i) {
    uint32_t t = uint32_t{w.Limb[i]} * factor + carry;
    w.Limb[i] = static_cast<uint16_t>(t);
    carry = t >> 16;
  }
  if (carry) w.Limb[w.Used++] = static_cast<uint16_t>(carry);
}

// Divides in place and returns the remainder.
uint16_t DivideSmall(Whole& w, uint16_t divisor) {
  uint32_t rest = 0;
  for (int i = w.Used - 1; i >= 0; --i) {
    uint32_t t = rest << 16 | w.Limb[i];
    w.Limb[i] = static_cast<uint16_t>(t / divisor);
    rest = t % divisor;
  }
  while (w.Used > 0 && w.Limb[w.Used - 1] == 0) --w.Used;
  return static_cast<uint16_t>(rest);
}

bool Bit(const Whole& w, int n) { return n / 16 < w.Used && (w.Limb[n / 16] >> (n % 16) & 1); }

void ShiftLeft(Whole& w, int bits) {
  int limbs = bits / 16;
  int rest = bits % 16;
  w.Limb[w.Used] = 0;
  for (int i = w.Used; i >= 0; --i) {
    uint32_t high = uint32_t{w.Limb[i]} << rest;
    uint32_t low = i > 0 ? uint32_t{w.Limb[i - 1]} << rest >> 16 : 0;
    w.Limb[i + limbs] = static_cast<uint16_t>(high | low);
  }
  for (int i = 0; i < limbs; ++i) w.Limb[i] = 0;
  w.Used += limbs + 1;
  while (w.Used > 0 && w.Limb[w.Used - 1] == 0) --w.Used;
}

// Divides by 2^bits, rounding to nearest with ties to even.
void ShiftRightRounded(Whole& w, int bits) {
  bool half = Bit(w, bits - 1);
  bool below = false;
  for (int n = 0; n < bits - 1 && n < w.Used * 16 && !below; ++n) below = Bit(w, n);
  Whole q{};
  for (int n = bits; n < w.Used * 16; ++n)
    if (Bit(w, n)) {
      int at = n - bits;
      q.Limb[at / 16] = static_cast<uint16_t>(q.Limb[at / 16] | 1u << (at % 16));
      if (at / 16 >= q.Used) q.Used = at / 16 + 1;
    }
  w = q;
  if (half && (below || Bit(w, 0))) {
    // Adding one carries through the limbs that are all ones.
    int i = 0;
    while (i < w.Used && w.Limb[i] == 0xFFFF) w.Limb[i++] = 0;
    if (i == w.Used) w.Limb[w.Used++] = 0;
    ++w.Limb[i];
  }
}

// Appends to a text that is cut at size - 1 characters but counts them all.
struct Output {
  char* At;
  int Size;
  int Length = 0;
  void Put(char c) {
    if (Length + 1 < Size) At[Length] = c;
    ++Length;
  }
  void Put(const char* s) {
    while (*s) Put(*s++);
  }
  int Finish() {
    if (Size > 0) At[Length < Size ? Length : Size - 1] = '\0';
    return Length;
  }
};

}  // namespace

int WriteFixed(double value, int decimals, char* out, int size) {
  if (decimals < 0) decimals = 0;
  if (decimals > FixedDecimalsMax) decimals = FixedDecimalsMax;
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  bool negative = bits >> 63;
  int exponent = static_cast<int>(bits >> 52 & 0x7FF);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);

  Output o{out, size};
  if (negative) o.Put('-');
  if (exponent == 0x7FF) {
    o.Put(mantissa ? "nan" : "inf");
    return o.Finish();
  }
  // value = mantissa * 2^shift exactly.
  int shift = exponent ? exponent - 1075 : -1074;
  if (exponent) mantissa |= uint64_t{1} << 52;

  Whole w{};
  for (int i = 0; i < 4; ++i) w.Limb[i] = static_cast<uint16_t>(mantissa >> (16 * i));
  w.Used = 4;
  while (w.Used > 0 && w.Limb[w.Used - 1] == 0) --w.Used;
  for (int i = 0; i < decimals; ++i) MultiplySmall(w, 10);
  if (shift > 0) ShiftLeft(w, shift);
  if (shift < 0) ShiftRightRounded(w, -shift);

  // The digits come lowest first; at least one stands before the point.
  char digits[LimbCount * 5 + FixedDecimalsMax + 2];
  int count = 0;
  while (w.Used > 0 || count <= decimals) digits[count++] = static_cast<char>('0' + DivideSmall(w, 10));
  while (count > 0) {
    if (count == decimals) o.Put('.');
    o.Put(digits[--count]);
  }
  return o.Finish();
}

}  // namespace qvx
