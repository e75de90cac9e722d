// Decimal fixed notation of a double, digit for digit as printf's "%.Nf"
// writes it: the exact binary value rounded to N decimals, ties to even. Ours
// rather than the C library's, so that a program without one (on DOS) shows
// the same bar as one with it, and computed in integers only, so that no
// floating-point unit is needed.
#pragma once

namespace qvx {

// The most decimals WriteFixed takes; more are written as this many.
constexpr int FixedDecimalsMax = 17;

// Writes value with decimals digits behind the point (none and no point for
// 0) into out, at most size - 1 characters and a terminating zero, and
// returns the length of the whole text, as snprintf does. Negative values and
// negative zero get a "-"; infinities are "inf", NaNs "nan".
int WriteFixed(double value, int decimals, char* out, int size);

}  // namespace qvx
