#include "platform/runtime_error.h"

namespace qvx {

CallSite LastWriteSite = {0, 0};
uint16_t PendingIoError = 0;

int FormatRuntimeErrorMessage(uint16_t code, CallSite site, char* out) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  static constexpr char Pattern[] = "Runtime error 000 at 0000:0000.\r\n";
  static_assert(sizeof Pattern - 1 == RuntimeErrorMessageLength);
  for (int i = 0; i < RuntimeErrorMessageLength; ++i) out[i] = Pattern[i];
  // The digits from the last one back, the colon between the two words kept.
  for (int i = 16; i >= 14; --i) {
    out[i] = static_cast<char>('0' + code % 10);
    code = static_cast<uint16_t>(code / 10);
  }
  uint32_t words = uint32_t{site.Unit} << 16 | site.Place;
  for (int i = 29; i >= 21; --i) {
    if (i == 25) continue;
    out[i] = Hex[words & 15];
    words >>= 4;
  }
  return RuntimeErrorMessageLength;
}

}  // namespace qvx
