// Placeholder process services until they land.
#include "platform/process.h"

#include <unistd.h>

#include "platform/machine.h"

namespace qvx {

String OwnProgramPath() { return String(); }
void StartProgram(const String&, const Text<126>&) {}
void EndProgram(int exitCode) {
  FinishMachine();
  _exit(exitCode);
}

}  // namespace qvx
