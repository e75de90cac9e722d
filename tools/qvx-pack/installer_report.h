// qvx-pack's list and check of a finished installer: readback's reports
// (readback/installer_report.h) on standard output and standard error, the
// payload's checksum computed with zlib.
#pragma once

#include <string>

namespace qvx::pack {

// The exit code: 0, or 1 when the file is no installer (both) or a rule
// fails (check).
int ListInstaller(const std::string& file);
int CheckInstaller(const std::string& file);

}  // namespace qvx::pack
