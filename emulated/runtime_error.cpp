#include "platform/runtime_error.h"

#include <signal.h>
#include <unistd.h>

#include "emulated/diagnostics.h"
#include "emulated/failure_notes.h"
#include "emulated/machine.h"
#include "platform/process.h"

namespace qvx {

uint16_t PendingIoError = 0;

void SetIoError(uint16_t code) { SetHostIoError(code, 0); }

uint16_t TakeIoResult() {
  uint16_t code = PendingIoError;
  PendingIoError = 0;
  FailureTaken();
  return code;
}

void RuntimeErrorStop(uint16_t code, CallSite site) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  char m[] = "Runtime error 000 at 0000:0000.\r\n";
  m[14] = static_cast<char>('0' + code / 100 % 10);
  m[15] = static_cast<char>('0' + code / 10 % 10);
  m[16] = static_cast<char>('0' + code % 10);
  for (int i = 0; i < 4; ++i) {
    m[21 + i] = Hex[(site.Unit >> (12 - 4 * i)) & 15];
    m[26 + i] = Hex[(site.Place >> (12 - 4 * i)) & 15];
  }
  // The reason waits with the other lines while the terminal shows the
  // screen, and comes out when it is handed back.
  DiagnoseStop(code, site);
  FinishMachine();
  // Nobody may read standard output any more (a closed pipe): the message is
  // lost then, but the code must still be the exit code, not death by SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  ssize_t unused = write(STDOUT_FILENO, m, sizeof m - 1);
  (void)unused;
  HoldDiagnostics(false);
  _exit(code);
}

}  // namespace qvx
