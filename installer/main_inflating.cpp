// The DOS installer program of a compressed package: main.cpp with the
// decoder, which qvx-pack carries beside it and writes into an installer
// only when the package asks for compression.
#include "extract/inflate_payload.h"
#include "installer/run_installer.h"
#include "platform/platform_start.h"

int main() {
  qvx::StartPlatform();
  qvx::RunInstaller(qvx::InflatePayload);
}
