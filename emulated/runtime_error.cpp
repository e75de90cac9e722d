#include "platform/runtime_error.h"

#include <signal.h>
#include <unistd.h>

#include "emulated/diagnostics.h"
#include "emulated/failure_notes.h"
#include "emulated/machine.h"
#include "platform/process.h"

namespace qvx {

void SetIoError(uint16_t code) { SetHostIoError(code, 0); }

uint16_t TakeIoResult() {
  FailureTaken();
  return ClearIoError();
}

void RuntimeErrorStop(uint16_t code, CallSite site) {
  site = StopSite(site);
  char m[RuntimeErrorMessageLength];
  int length = FormatRuntimeErrorMessage(code, site, m);
  // The reason waits with the other lines while the terminal shows the
  // screen, and comes out when it is handed back.
  DiagnoseStop(code, site);
  FinishMachine();
  // Nobody may read standard output any more (a closed pipe): the message is
  // lost then, but the code must still be the exit code, not death by SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  ssize_t unused = write(STDOUT_FILENO, m, static_cast<size_t>(length));
  (void)unused;
  HoldDiagnostics(false);
  _exit(code);
}

}  // namespace qvx
