// The check of a screen picture against the regions the installer relies on
// (installer/package/picture_layout.h): the stage markers and their labels,
// the message window's prompts and the blank regions it writes into. A build
// refuses a picture that breaks them, a check of a finished installer reports
// it, qvx-art refuses to write one. Each broken region is one finding.
#pragma once

#include <cstdint>

#include "installer/package/picture_layout.h"
#include "platform/message_line.h"

namespace qvx::readback {

// What the installer uses the region's cells for: "the \"done!\" label".
MessageLine& AddRegionRole(MessageLine& line, const PictureRegion& region);

// Reports one finding for blinking cells and one for each region that the
// 4000 bytes of picture break: the region, its first broken cell and how many.
// The report also gets the broken region (null for the blinking cells) and
// the first broken cell, so that a tool can point into its own sources.
struct PictureFindingPlace {
  const PictureRegion* Region;
  int Column, Row;
};
using PictureFindingReport = void (*)(void* context, const MessageLine& finding,
                                      const PictureFindingPlace& place);
void CheckPicture(const uint8_t* picture, PictureFindingReport report, void* context);

}  // namespace qvx::readback
