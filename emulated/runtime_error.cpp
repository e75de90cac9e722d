#include "platform/runtime_error.h"

#include <unistd.h>

#include "emulated/machine.h"
#include "platform/process.h"

namespace qvx {

void SetIoError(uint16_t code) {
  if (Pc().IoError == 0) Pc().IoError = code;
}

uint16_t TakeIoResult() {
  uint16_t code = Pc().IoError;
  Pc().IoError = 0;
  return code;
}

void CheckIo(CallSite site) {
  if (Pc().IoError != 0) RuntimeErrorStop(Pc().IoError, site);
}

void RuntimeErrorStop(uint16_t code, CallSite site) {
  char m[RuntimeErrorMessageLength];
  int length = FormatRuntimeErrorMessage(code, site, m);
  FinishMachine();
  ssize_t unused = write(STDOUT_FILENO, m, static_cast<size_t>(length));
  (void)unused;
  _exit(code);
}

}  // namespace qvx
