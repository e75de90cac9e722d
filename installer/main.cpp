// The installer program: the platform comes up, then the main sequence runs
// and ends the program itself.
#include "installer/run_installer.h"
#include "platform/platform_start.h"

int main() {
  qvx::StartPlatform();
  qvx::RunInstaller();
}
