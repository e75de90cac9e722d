// The installer program: the platform comes up, then the main sequence runs
// and ends the program itself.
#include "installer/run_installer.h"
#include "platform/machine.h"

int main() {
  qvx::StartMachine();
  qvx::RunInstaller();
}
