// The installer programs that qvx-pack carries, and how to find the package
// description block in it (readback/installer_file.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "installer/package/package_description.h"
#include "readback/installer_file.h"

namespace qvx::pack {

// The platforms an installer is built for.
enum class Target { Linux, Dos };

// The bare installer program of the target, its block still empty, as it was
// built with this qvx-pack: on DOS the one with the decoder of compressed
// payloads when decodes is set (on Linux one program does both).
std::span<const uint8_t> BareInstaller(Target target = Target::Linux, bool decodes = false);

// The package description block in an installer or in the bare program.
inline std::optional<size_t> FindPackageBlock(std::span<const uint8_t> bytes, size_t from = 0) {
  return readback::FindPackageBlock(bytes, PackageSignature, from);
}

// Where a DOS MZ executable's image ends, as its header declares it: what
// DOS loads. Anything after that is appended data.
std::optional<uint64_t> MzImageEnd(std::span<const uint8_t> file);

}  // namespace qvx::pack
