// The installer program on Linux. With arguments it answers them and never
// starts an install; without, the platform comes up and the main sequence
// runs and ends the program itself, as on DOS. Its size matters little here,
// so the one program takes compressed packages and stored ones alike.
#include "extract/inflate_payload.h"
#include "installer/run_installer.h"
#include "linux-installer/installer_options.h"
#include "platform/platform_start.h"

int main(int argc, char** argv) {
  if (argc > 1) return qvx::AnswerInstallerOptions(argc, argv);
  qvx::StartPlatform();
  qvx::RunInstaller(qvx::InflatePayload);
}
