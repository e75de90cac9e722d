// The check of a screen picture against the regions the installer relies on
// (readback/picture_checks.h), in the form the tools' own texts take: findings
// as strings, and a picture of the wrong size refused before its cells are
// looked at. qvx-pack's manifest reader and qvx-art use it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "installer/package/package_description.h"
#include "installer/package/picture_layout.h"

namespace qvx {

struct PictureFinding {
  std::string Message;  // the broken region, its first broken cell and how many
  // The broken region (null for blinking cells and a wrong size) and its
  // first broken cell (0, 0 for a wrong size).
  const PictureRegion* Region = nullptr;
  int Column = 0, Row = 0;
};

// What the installer uses the region's cells for: "the \"done!\" label".
std::string RegionRole(const PictureRegion& region);

// Why a file of this many bytes is no screen picture; empty when it is
// exactly 4000.
std::string PictureSizeProblem(int64_t size);

// One finding per region that the 4000 bytes break and one for blinking
// cells; empty when the picture holds every fixed cell.
std::vector<PictureFinding> CheckPicture(std::span<const uint8_t> picture);

}  // namespace qvx
