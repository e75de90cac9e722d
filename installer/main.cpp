// The installer program as DOS runs it, without options: the platform comes
// up, then the main sequence runs and ends the program itself. On Linux,
// linux-installer/main.cpp answers the usual options first. This program
// passes no decoder, and so links none: a DOS installer stays as small as a
// package stored as it is needs.
#include "installer/run_installer.h"
#include "platform/platform_start.h"

int main() {
  qvx::StartPlatform();
  qvx::RunInstaller(nullptr);
}
