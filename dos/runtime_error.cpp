#include "platform/runtime_error.h"

#include "dos/dos_calls.h"
#include "dos/program.h"
#include "dos/screen.h"

namespace qvx {

namespace {

constexpr uint16_t StandardOutput = 1;

}  // namespace

void SetIoError(uint16_t code) { PendIoError(code); }

uint16_t TakeIoResult() { return ClearIoError(); }

// The screen is shown and dumped first, so that the line, on a console,
// appears below the program's last output.
void RuntimeErrorStop(uint16_t code, CallSite site) {
  char m[RuntimeErrorMessageLength];
  auto length = static_cast<uint16_t>(FormatRuntimeErrorMessage(code, site, m));
  dos::Present();
  dos::Dos(0x4000, StandardOutput, length, dos::Offset(m));
  dos::Leave(static_cast<uint8_t>(code));
}

}  // namespace qvx
