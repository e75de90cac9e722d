// The installer program on Linux. With arguments it answers them and never
// starts an install; without, a file cut short into its program stops it
// first, then the platform comes up and the main sequence runs and ends the
// program itself, as on DOS.
#include "installer/run_installer.h"
#include "linux-installer/installer_options.h"
#include "linux-installer/program_length.h"
#include "platform/platform_start.h"

int main(int argc, char** argv) {
  if (argc > 1) return qvx::AnswerInstallerOptions(argc, argv);
  qvx::StopWhenProgramCut();
  qvx::StartPlatform();
  qvx::RunInstaller();
}
