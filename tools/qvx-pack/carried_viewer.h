// The information viewer that qvx-pack carries, so that a new package has a
// viewer to start without a build of its own.
#pragma once

#include <cstdint>
#include <span>

namespace qvx::pack {

// The viewer program as it was built with this qvx-pack.
std::span<const uint8_t> CarriedViewer();

}  // namespace qvx::pack
