// The check of a screen picture against the regions the installer relies on
// (installer/package/picture_layout.h): the stage markers and their labels,
// the message window's prompts and the blank regions it writes into. qvx-pack
// refuses a picture that breaks them and reports it in its check; qvx-art
// refuses to write one. Each broken region is one finding.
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
};

// What the installer uses the region's cells for: "the \"done!\" label".
std::string RegionRole(const PictureRegion& region);

// One finding per region that the 4000 bytes break and one for blinking
// cells; empty when the picture holds every fixed cell.
std::vector<PictureFinding> CheckPicture(std::span<const uint8_t> picture);

}  // namespace qvx
