#include "tools/qvx-pack/installer_report.h"

#include <unistd.h>
#include <zlib.h>

#include "installer/package/package_description.h"
#include "readback/installer_report.h"

namespace qvx::pack {

namespace {

// The build writes the checksum with zlib, and the check computes it the
// same way; the installer's own table must agree with both.
uint32_t ZlibCrc(uint32_t crc, const uint8_t* bytes, size_t size) {
  return static_cast<uint32_t>(crc32_z(crc, bytes, size));
}

constexpr readback::ReportSetting Setting = {"qvx-pack", STDOUT_FILENO, STDERR_FILENO, ZlibCrc,
                                             PackageSignature};

}  // namespace

int ListInstaller(const std::string& file) {
  return readback::ListInstaller(file.c_str(), file.c_str(), Setting);
}

int CheckInstaller(const std::string& file) {
  return readback::CheckInstaller(file.c_str(), file.c_str(), Setting);
}

}  // namespace qvx::pack
