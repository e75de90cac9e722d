// The installer program that qvx-pack carries, and how to find the package
// description block in it (inspect/installer_file.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "inspect/installer_file.h"

namespace qvx::pack {

// The bare installer program, its block still empty, as it was built with
// this qvx-pack.
std::span<const uint8_t> BareInstaller();

using inspect::FindPackageBlock;

}  // namespace qvx::pack
