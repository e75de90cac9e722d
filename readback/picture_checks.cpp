/*
 * Compares a text screen, two bytes per cell, with the layout's fixed regions and words what
 * differs. CheckPicture makes one pass for the blink bit, then one per region in table order. Each
 * pass counts its bad cells, remembers the first in reading order and calls the report at most
 * once. The passes share no state, so one cell can appear in both a blink and a region finding.
 */
#include "readback/picture_checks.h"

#include <cstddef>

namespace qvx::readback {

namespace {

// Columns and rows count from 1: (1, 1) gives 0 and (2, 1) gives 2, the character's offset, with
// the attribute one byte further. The cell must lie inside the picture.
size_t At(int column, int row) { return static_cast<size_t>(((row - 1) * PictureColumns + column - 1) * 2); }

// Character 219 with attribute 7 reads "character 219 in 07h".
MessageLine& AddCell(MessageLine& line, uint8_t ch, uint8_t attr) {
  if (ch >= 32 && ch < 127)
    line.Add("'").Add(reinterpret_cast<const char*>(&ch), 1).Add("'");
  else
    line.Add("character ").AddNumber(ch);
  return line.Add(" in ").AddDigits(attr, 2, 16).Add("h");
}

MessageLine& AddPlace(MessageLine& line, const ScreenArea& a) {
  // Tested first, since a single cell also meets both tests below and would read "columns 3 to 3".
  if (a.Width == 1 && a.Height == 1)
    return line.Add("cell (").AddNumber(a.Column).Add(", ").AddNumber(a.Row).Add(")");
  if (a.Height == 1)
    return line.Add("columns ")
        .AddNumber(a.Column)
        .Add(" to ")
        .AddNumber(a.LastColumn())
        .Add(" of row ")
        .AddNumber(a.Row);
  if (a.Width == 1)
    return line.Add("column ").AddNumber(a.Column).Add(", rows ").AddNumber(a.Row).Add(" to ").AddNumber(
        a.LastRow());
  line.Add("columns ").AddNumber(a.Column).Add(" to ").AddNumber(a.LastColumn());
  return line.Add(", rows ").AddNumber(a.Row).Add(" to ").AddNumber(a.LastRow());
}

// The blink bit is one finding for the whole picture, naming the first cell.
void CheckBlink(const uint8_t* picture, PictureFindingReport report, void* context) {
  int blinking = 0;
  // Cell 0 is a valid index, so -1 stands for none found yet.
  int first = -1;
  for (int cell = 0; cell < PictureColumns * PictureRows; ++cell) {
    if (!(picture[cell * 2 + 1] & BlinkBit)) continue;
    if (first < 0) first = cell;
    ++blinking;
  }
  if (blinking == 0) return;
  // Turns the index back into 1-based coordinates: index PictureColumns gives column 1, row 2.
  int column = first % PictureColumns + 1;
  int row = first / PictureColumns + 1;
  MessageLine finding;
  finding.AddNumber(blinking)
      .Add(blinking == 1 ? " cell" : " cells")
      .Add(" with the blink bit set, the first at (");
  finding.AddNumber(column).Add(", ").AddNumber(row).Add(") in ").AddDigits(picture[At(column, row) + 1], 2,
                                                                            16);
  finding.Add("h; the picture's attributes must not blink");
  report(context, finding, {nullptr, column, row});
}

void CheckRegion(const uint8_t* picture, const PictureRegion& region, PictureFindingReport report,
                 void* context) {
  const ScreenArea& a = region.Area;
  int broken = 0;
  int firstColumn = 0;
  int firstRow = 0;
  for (int row = a.Row; row <= a.LastRow(); ++row) {
    for (int column = a.Column; column <= a.LastColumn(); ++column) {
      size_t i = At(column, row);
      // The expected character depends on the column alone, so every row of a region must hold the
      // same text.
      if (picture[i] == region.CharacterAt(column) && picture[i + 1] == region.Attribute) continue;
      if (broken++ == 0) {
        firstColumn = column;
        firstRow = row;
      }
    }
  }
  if (broken == 0) return;
  size_t i = At(firstColumn, firstRow);
  MessageLine finding;
  AddPlace(AddRegionRole(finding, region).Add(" ("), a).Add("): ");
  if (broken > 1) finding.AddNumber(broken).Add(" cells differ, the first ");
  finding.Add("(").AddNumber(firstColumn).Add(", ").AddNumber(firstRow).Add(") holds ");
  AddCell(finding, picture[i], picture[i + 1]).Add(" instead of ");
  AddCell(finding, region.CharacterAt(firstColumn), region.Attribute);
  // The region pointer refers to the table entry, but the finding is a local that ends with this
  // call.
  report(context, finding, {&region, firstColumn, firstRow});
}

}  // namespace

MessageLine& AddRegionRole(MessageLine& line, const PictureRegion& region) {
  // The label is looked up before the kind is known, so the bound keeps a region without a stage
  // from indexing past the markers.
  const char* label = region.Of < StageCount ? StageMarkers[region.Of].Label : "";
  switch (region.Kind) {
    case RegionKind::Marker:
      return line.Add("the \"").Add(label).Add("\" marker");
    case RegionKind::MarkerGap:
      return line.Add("the gap after the \"").Add(label).Add("\" marker");
    case RegionKind::StageLabel:
      return line.Add("the \"").Add(label).Add("\" label");
    case RegionKind::Prompts:
      return line.Add("the message window's prompts");
    case RegionKind::WindowBlank:
      return line.Add("the message window");
    case RegionKind::HeaderBlank:
      return line.Add("the header and the destination row");
  }
  return line.Add("a fixed region");
}

void CheckPicture(const uint8_t* picture, PictureFindingReport report, void* context) {
  CheckBlink(picture, report, context);
  for (const PictureRegion& region : PictureRegions) CheckRegion(picture, region, report, context);
}

}  // namespace qvx::readback
