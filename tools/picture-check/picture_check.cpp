#include "tools/picture-check/picture_check.h"

#include <cstdio>

namespace qvx {

namespace {

std::string Cell(uint8_t ch, uint8_t attr) {
  char text[48];
  if (ch >= 32 && ch < 127)
    std::snprintf(text, sizeof text, "'%c' in %02Xh", ch, attr);
  else
    std::snprintf(text, sizeof text, "character %u in %02Xh", ch, attr);
  return text;
}

std::string Where(const ScreenArea& a) {
  char where[64];
  if (a.Width == 1 && a.Height == 1)
    std::snprintf(where, sizeof where, "cell (%d, %d)", a.Column, a.Row);
  else if (a.Height == 1)
    std::snprintf(where, sizeof where, "columns %d to %d of row %d", a.Column, a.LastColumn(), a.Row);
  else if (a.Width == 1)
    std::snprintf(where, sizeof where, "column %d, rows %d to %d", a.Column, a.Row, a.LastRow());
  else
    std::snprintf(where, sizeof where, "columns %d to %d, rows %d to %d", a.Column, a.LastColumn(), a.Row,
                  a.LastRow());
  return where;
}

size_t At(int column, int row) { return static_cast<size_t>(((row - 1) * PictureColumns + column - 1) * 2); }

// The blink bit is one finding for the whole picture, naming the first cell.
void CheckBlink(std::span<const uint8_t> picture, std::vector<PictureFinding>& findings) {
  int blinking = 0;
  int firstBlink = -1;
  for (int cell = 0; cell < PictureColumns * PictureRows; ++cell) {
    if (picture[static_cast<size_t>(cell * 2 + 1)] & BlinkBit) {
      if (firstBlink < 0) firstBlink = cell;
      ++blinking;
    }
  }
  if (blinking == 0) return;
  int column = firstBlink % PictureColumns + 1;
  int row = firstBlink / PictureColumns + 1;
  char text[160];
  std::snprintf(text, sizeof text,
                "%d cell%s with the blink bit set, the first at (%d, %d) in %02Xh; "
                "the picture's attributes must not blink",
                blinking, blinking == 1 ? "" : "s", column, row, picture[At(column, row) + 1]);
  findings.push_back({text});
}

void CheckRegion(std::span<const uint8_t> picture, const PictureRegion& region,
                 std::vector<PictureFinding>& findings) {
  const ScreenArea& a = region.Area;
  int broken = 0;
  int firstColumn = 0;
  int firstRow = 0;
  for (int row = a.Row; row <= a.LastRow(); ++row) {
    for (int column = a.Column; column <= a.LastColumn(); ++column) {
      size_t i = At(column, row);
      if (picture[i] == region.CharacterAt(column) && picture[i + 1] == region.Attribute) continue;
      if (broken++ == 0) {
        firstColumn = column;
        firstRow = row;
      }
    }
  }
  if (broken == 0) return;
  size_t i = At(firstColumn, firstRow);
  std::string message = RegionRole(region) + " (" + Where(a) + "): ";
  if (broken > 1) message += std::to_string(broken) + " cells differ, the first ";
  message += "(" + std::to_string(firstColumn) + ", " + std::to_string(firstRow) + ") holds " +
             Cell(picture[i], picture[i + 1]) + " instead of " +
             Cell(region.CharacterAt(firstColumn), region.Attribute);
  findings.push_back({message});
}

}  // namespace

std::string RegionRole(const PictureRegion& region) {
  std::string stage = region.Of < StageCount ? std::string("\"") + StageMarkers[region.Of].Label + "\"" : "";
  switch (region.Kind) {
    case RegionKind::Marker:
      return "the " + stage + " marker";
    case RegionKind::MarkerGap:
      return "the gap after the " + stage + " marker";
    case RegionKind::StageLabel:
      return "the " + stage + " label";
    case RegionKind::Prompts:
      return "the message window's prompts";
    case RegionKind::WindowBlank:
      return "the message window";
    case RegionKind::HeaderBlank:
      return "the header and the destination row";
  }
  return "a fixed region";
}

std::vector<PictureFinding> CheckPicture(std::span<const uint8_t> picture) {
  std::vector<PictureFinding> findings;
  if (picture.size() != ScreenPictureBytes) {
    findings.push_back({"holds " + std::to_string(picture.size()) + " bytes; a screen picture is exactly " +
                        std::to_string(ScreenPictureBytes) + " (80x25 cells of character and attribute)"});
    return findings;
  }
  CheckBlink(picture, findings);
  for (const PictureRegion& region : PictureRegions) CheckRegion(picture, region, findings);
  return findings;
}

}  // namespace qvx
