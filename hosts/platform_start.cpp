#include "platform/platform_start.h"

#include <unistd.h>

#include "emulated/diagnostics.h"
#include "emulated/machine.h"
#include "hosts/hosts.h"

namespace qvx {

// The terminal host draws the screen only where someone can see it; with
// standard output redirected the run is unattended and nothing is drawn.
// Before either opens anything, a closed standard descriptor gets /dev/null,
// so that no file opened later takes its number.
void StartPlatform() {
  GuardStandardDescriptors();
  StartMachine(isatty(STDOUT_FILENO) ? TerminalHost() : HeadlessHost());
}

}  // namespace qvx
