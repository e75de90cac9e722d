// The information viewer that qvx-pack carries, so that a new package has a
// viewer to start without a build of its own.
#pragma once

#include <cstdint>
#include <span>

#include "tools/qvx-pack/installer_image.h"

namespace qvx::pack {

// The viewer program of the target as it was built with this qvx-pack.
std::span<const uint8_t> CarriedViewer(Target target = Target::Linux);

}  // namespace qvx::pack
