#include "platform/runtime_error.h"

namespace qvx {

CallSite LastWriteSite = {0, 0};
uint16_t PendingIoError = 0;

int FormatRuntimeErrorMessage(uint16_t code, CallSite site, char* out) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  static constexpr char Pattern[] = "Runtime error 000 at 0000:0000.\r\n";
  static_assert(sizeof Pattern - 1 == RuntimeErrorMessageLength);
  for (int i = 0; i < RuntimeErrorMessageLength; ++i) out[i] = Pattern[i];
  out[14] = static_cast<char>('0' + code / 100 % 10);
  out[15] = static_cast<char>('0' + code / 10 % 10);
  out[16] = static_cast<char>('0' + code % 10);
  for (int i = 0; i < 4; ++i) {
    out[21 + i] = Hex[(site.Unit >> (12 - 4 * i)) & 15];
    out[26 + i] = Hex[(site.Place >> (12 - 4 * i)) & 15];
  }
  return RuntimeErrorMessageLength;
}

}  // namespace qvx
