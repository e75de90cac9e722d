/*
 * Adapts the readback library's check of a screen picture to strings and a vector: the size is
 * settled first, and a picture that passes has its findings gathered through a callback.
 */
#include "tools/picture-check/picture_check.h"

#include "readback/picture_checks.h"

namespace qvx {

namespace {

// Copies by length, so the string no longer depends on the line.
std::string Words(const MessageLine& line) {
  return std::string(line.Chars(), static_cast<size_t>(line.Size()));
}

}  // namespace

std::string RegionRole(const PictureRegion& region) {
  MessageLine line;
  return Words(readback::AddRegionRole(line, region));
}

std::string PictureSizeProblem(int64_t size) {
  if (size == ScreenPictureBytes) return {};
  return "holds " + std::to_string(size) + " bytes; a screen picture is exactly " +
         std::to_string(ScreenPictureBytes) + " (80x25 cells of character and attribute)";
}

std::vector<PictureFinding> CheckPicture(std::span<const uint8_t> picture) {
  std::vector<PictureFinding> findings;
  // The check below gets a bare pointer without a length, so a wrong size has to end here.
  if (std::string problem = PictureSizeProblem(static_cast<int64_t>(picture.size())); !problem.empty()) {
    findings.push_back({problem});
    return findings;
  }
  readback::CheckPicture(
      picture.data(),
      [](void* context, const MessageLine& finding, const readback::PictureFindingPlace& place) {
        // The cast must name the type of the &findings argument below.
        static_cast<std::vector<PictureFinding>*>(context)->push_back(
            {Words(finding), place.Region, place.Column, place.Row});
      },
      &findings);
  return findings;
}

}  // namespace qvx
