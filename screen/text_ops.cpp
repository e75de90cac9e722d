#include "screen/text_ops.h"

#include "screen/fixed_notation.h"

namespace qvx {

String FitToWidth(const String& text, uint8_t fill, int width) {
  String fitted = text;
  while (fitted.Size() < width && fitted.Size() < fitted.Capacity()) fitted.Append(fill);
  fitted.Cut(width);
  return fitted;
}

Text<11> IntToText(int32_t value) {
  // Counted in unsigned arithmetic, so the most negative value has digits too.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  uint8_t digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<uint8_t>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  Text<11> text;
  if (value < 0) text.Append('-');
  while (count > 0) text.Append(digits[--count]);
  return text;
}

// The rounding to ten decimals is printf's, written into a stack buffer; a
// value too large for the buffer keeps the digits that fit, which is already
// more bar cells than the screen has.
int WholePartAtTenDecimals(double value) {
  char written[48];
  WriteFixed(value, 10, written, sizeof written);
  const char* at = written;
  bool negative = *at == '-';
  if (negative) ++at;
  int whole = 0;
  for (; *at >= '0' && *at <= '9'; ++at)
    if (whole < 100000000) whole = whole * 10 + (*at - '0');
  return negative ? -whole : whole;
}

}  // namespace qvx
