// The installer program as DOS runs it, without options: the platform comes
// up, then the main sequence runs and ends the program itself. On Linux,
// linux-installer/main.cpp answers the usual options first. This program
// passes no decoder, and so links none: a DOS installer of a package stored
// as it is stays as small as it was; main_inflating.cpp is the one that
// decodes.
#include "installer/run_installer.h"
#include "platform/platform_start.h"

int main() {
  qvx::StartPlatform();
  qvx::RunInstaller(nullptr);
}
