// The installer program that qvx-pack carries, and how to find the package
// description block in it (inspect/installer_file.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "inspect/installer_file.h"
#include "installer/package/package_description.h"

namespace qvx::pack {

// The bare installer program, its block still empty, as it was built with
// this qvx-pack.
std::span<const uint8_t> BareInstaller();

// The package description block in an installer or in the bare program.
inline std::optional<size_t> FindPackageBlock(std::span<const uint8_t> bytes, size_t from = 0) {
  return inspect::FindPackageBlock(bytes, PackageSignature, from);
}

}  // namespace qvx::pack
