#include "screen/fixed_notation.h"

#include <cstdint>
#include <cstring>

namespace qvx {

namespace {

// A non-negative whole number in 16-bit limbs, lowest first. The largest one
// needed is a 53-bit mantissa times 5^1074 (the smallest double made whole
// by a power of ten), 2547 bits. Limbs of 16 bits keep every step within
// 32-bit arithmetic, which a 16-bit target does without helper routines.
constexpr int LimbCount = 160;
// Its decimal digits with the leading zeros that put one before the point:
// the smallest double has 1074 behind it.
constexpr int DigitsMost = 1075;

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

// Multiplies by base^times, in steps whose factor fits a limb.
void MultiplyPower(Whole& w, uint16_t base, uint16_t largestStep, int steps, int times) {
  for (; times >= steps; times -= steps) MultiplySmall(w, largestStep);
  while (times-- > 0) MultiplySmall(w, base);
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

// Appends to a text that is cut at size - 1 characters but counts them all.
struct Output {
  char* At;
  int Size;
  int Length = 0;
  void Put(char c) {
    if (Length + 1 < Size) At[Length] = c;
    ++Length;
  }
  int Finish() {
    if (Size > 0) At[Length < Size ? Length : Size - 1] = '\0';
    return Length;
  }
};

// The finite value's magnitude as a whole number with scale decimal digits
// behind the point: value = mantissa * 2^shift exactly, and times 10^-shift
// when shift < 0 it is whole, the mantissa times 5^-shift.
int ScaledWhole(int exponent, uint64_t mantissa, Whole& w) {
  int shift = exponent ? exponent - 1075 : -1074;
  if (exponent) mantissa |= uint64_t{1} << 52;
  w.Used = 0;
  for (; mantissa; mantissa >>= 16) w.Limb[w.Used++] = static_cast<uint16_t>(mantissa);
  int scale = shift < 0 && w.Used > 0 ? -shift : 0;
  if (shift < 0)
    MultiplyPower(w, 5, 15625, 6, scale);
  else
    MultiplyPower(w, 2, 32768, 15, shift);
  return scale;
}

// Its decimal digits, most significant first, with the leading zeros that put
// at least one before the point; returns how many.
int DecimalDigits(Whole& w, int scale, char* digits) {
  int count = 0;
  while (w.Used > 0) digits[count++] = static_cast<char>('0' + DivideSmall(w, 10));
  while (count <= scale) digits[count++] = '0';
  for (int i = 0; i < count / 2; ++i) {
    char c = digits[i];
    digits[i] = digits[count - 1 - i];
    digits[count - 1 - i] = c;
  }
  return count;
}

// Whether the digits from keep on, dropped, round the kept ones up: past
// half, or half exactly with an odd last digit kept.
bool RoundsUp(const char* digits, int keep, int count) {
  if (digits[keep] != '5') return digits[keep] > '5';
  for (int i = keep + 1; i < count; ++i)
    if (digits[i] != '0') return true;
  return (digits[keep - 1] - '0') % 2 == 1;
}

// Adds one to the kept digits; true when it carries out of the first.
bool AddOne(char* digits, int keep) {
  for (int i = keep - 1; i >= 0; --i) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  return true;
}

}  // namespace

int WriteFixed(double value, int decimals, char* out, int size) {
  if (decimals < 0) decimals = 0;
  if (decimals > FixedDecimalsMax) decimals = FixedDecimalsMax;
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  int exponent = static_cast<int>(bits >> 52 & 0x7FF);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);

  Output o{out, size};
  if (bits >> 63) o.Put('-');
  if (exponent == 0x7FF) {
    for (const char* s = mantissa ? "nan" : "inf"; *s; ++s) o.Put(*s);
    return o.Finish();
  }
  Whole w;
  int scale = ScaledWhole(exponent, mantissa, w);
  // Cut to the decimals asked for, rounded to nearest with ties to even.
  char digits[DigitsMost + FixedDecimalsMax + 2];
  int count = DecimalDigits(w, scale, digits);
  int keep = count - scale + decimals;
  if (scale > decimals) {
    if (RoundsUp(digits, keep, count) && AddOne(digits, keep)) o.Put('1');
  } else {
    for (int i = count; i < keep; ++i) digits[i] = '0';
  }
  for (int i = 0; i < keep; ++i) {
    if (i == keep - decimals) o.Put('.');
    o.Put(digits[i]);
  }
  return o.Finish();
}

}  // namespace qvx
