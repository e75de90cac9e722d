// The small text operations of the progress display.
#pragma once

#include <cstdint>

#include "platform/dos_names.h"
#include "platform/text.h"

namespace qvx {

// A copy with each of a to z made upper case; every other character, and the
// length, stay.
template <int N>
constexpr Text<N> UpperCopy(const Text<N>& text) {
  Text<N> copy = text;
  for (int i = 0; i < copy.Size(); ++i) copy[i] = DosUpper(copy[i]);
  return copy;
}

// The whole number that stands before the decimal point when value is
// written in fixed notation with ten decimals ("0.99999999999" is written
// "1.0000000000" and gives 1; "-0.5000000000" gives 0).
int WholePartAtTenDecimals(double value);

}  // namespace qvx
