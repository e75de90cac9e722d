// Reading a finished installer back: the list of what it carries and the
// check of everything a package build keeps consistent, the payload's
// checksum among it. qvx-pack's list and check and the Linux installer's
// --list and --check run these, written with fixed buffers and write(2).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qvx::readback {

// The payload's CRC-32 over further bytes, as PayloadCrc computes it.
using ChecksumFunction = uint32_t (*)(uint32_t crc, const uint8_t* bytes, size_t size);

struct ReportSetting {
  const char* Program;  // names the error messages: "qvx-pack"
  int Out;              // descriptors of the report and of the errors
  int Err;
  ChecksumFunction Checksum;
  const uint8_t* Signature;  // the block's signature (FindPackageBlock)
};

// Each reads the installer at path, which the report and its errors call
// shown, and returns the exit code: 0, or 1 when the file is no installer
// (both) or a rule fails (check).
int ListInstaller(const char* shown, const char* path, const ReportSetting& setting);
int CheckInstaller(const char* shown, const char* path, const ReportSetting& setting);

}  // namespace qvx::readback
