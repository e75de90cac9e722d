// The installer program on Linux. With arguments it answers them and starts
// no install, except --target DIR, which installs into a host directory
// unattended; an install, with or without --target, first stops when the
// file is cut short into its program. Without arguments the platform comes
// up and the main sequence runs and ends the program itself, as on DOS.
// Its size matters little here, so the one program takes compressed
// packages and stored ones alike.
#include "extract/inflate_payload.h"
#include "installer/run_installer.h"
#include "linux-installer/installer_options.h"
#include "linux-installer/program_length.h"
#include "linux-installer/target_install.h"
#include "platform/platform_start.h"

int main(int argc, char** argv) {
  if (argc > 1) {
    if (const char* dir = qvx::TargetDirectory(argc, argv)) {
      qvx::StopWhenProgramCut();
      return qvx::InstallIntoTarget(dir);
    }
    return qvx::AnswerInstallerOptions(argc, argv);
  }
  qvx::StopWhenProgramCut();
  qvx::StartPlatform();
  qvx::RunInstaller(qvx::InflatePayload);
}
