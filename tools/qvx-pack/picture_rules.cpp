/*
 * Checks a screen picture against the cells the installer relies on and words each finding for the
 * picture's maker. The size comes first, since the other checks find their bytes by cell. Then the
 * whole picture is searched for blink bits, and the cells of each rule in the table are compared
 * with the character and attribute it asks for. Findings keep that order, blinking first and then
 * the rules as the table lists them.
 */
#include "tools/qvx-pack/picture_rules.h"

#include <cstdio>

namespace qvx::pack {

namespace {

// The rules below count columns and rows from 1, both ends included. A rule with a text takes one
// character of it for each column, so the columns must number exactly as many as the characters:
// 42 to 51 are ten, as in "user input".
constexpr uint8_t Marker = 254;
constexpr uint8_t RedOnBlack = 0x04;
constexpr uint8_t MagentaOnBlack = 0x05;
constexpr uint8_t WhiteOnBlack = 0x0F;

// clang-format off
constexpr PictureRule Rules[] = {
  // columns  rows     char    text               attr            role
  {40, 40, 10, 10, Marker, nullptr,           RedOnBlack,     "the \"user input\" marker"},
  {41, 41, 10, 10, ' ',    nullptr,           RedOnBlack,     "the gap after the \"user input\" marker"},
  {42, 51, 10, 10, 0,      "user input",      MagentaOnBlack, "the \"user input\" label"},
  {60, 60, 10, 10, Marker, nullptr,           RedOnBlack,     "the \"validation\" marker"},
  {61, 61, 10, 10, ' ',    nullptr,           RedOnBlack,     "the gap after the \"validation\" marker"},
  {62, 71, 10, 10, 0,      "validation",      MagentaOnBlack, "the \"validation\" label"},
  {40, 40, 11, 11, Marker, nullptr,           RedOnBlack,     "the \"path creation\" marker"},
  {41, 41, 11, 11, ' ',    nullptr,           RedOnBlack,     "the gap after the \"path creation\" marker"},
  {42, 54, 11, 11, 0,      "path creation",   MagentaOnBlack, "the \"path creation\" label"},
  {60, 60, 11, 11, Marker, nullptr,           RedOnBlack,     "the \"unpacking files\" marker"},
  {61, 61, 11, 11, ' ',    nullptr,           RedOnBlack,     "the gap after the \"unpacking files\" marker"},
  {62, 76, 11, 11, 0,      "unpacking files", MagentaOnBlack, "the \"unpacking files\" label"},
  {40, 40, 12, 12, Marker, nullptr,           RedOnBlack,     "the \"erasing temp\" marker"},
  {41, 41, 12, 12, ' ',    nullptr,           RedOnBlack,     "the gap after the \"erasing temp\" marker"},
  {42, 53, 12, 12, 0,      "erasing temp",    MagentaOnBlack, "the \"erasing temp\" label"},
  {60, 60, 12, 12, Marker, nullptr,           RedOnBlack,     "the \"done!\" marker"},
  {61, 61, 12, 12, ' ',    nullptr,           RedOnBlack,     "the gap after the \"done!\" marker"},
  {62, 66, 12, 12, 0,      "done!",           MagentaOnBlack, "the \"done!\" label"},
  {45, 45, 14, 18, '>',    nullptr,           RedOnBlack,     "the message window's prompts"},
  {46, 80, 14, 18, ' ',    nullptr,           WhiteOnBlack,   "the message window"},
  {36, 80,  7,  8, ' ',    nullptr,           WhiteOnBlack,   "the header and the destination row"},
};
// clang-format on

std::string Cell(uint8_t ch, uint8_t attr) {
  char text[48];
  // Characters outside printable ASCII are given by number, so that the message stays readable on
  // any terminal: a correct marker is "character 254 in 04h".
  if (ch >= 32 && ch < 127)
    std::snprintf(text, sizeof text, "'%c' in %02Xh", ch, attr);
  else
    std::snprintf(text, sizeof text, "character %u in %02Xh", ch, attr);
  return text;
}

}  // namespace

std::span<const PictureRule> PictureRules() { return Rules; }

std::string PictureSizeProblem(int64_t size) {
  if (size == PictureBytes) return {};
  return "holds " + std::to_string(size) + " bytes; a screen picture is exactly " +
         std::to_string(PictureBytes) + " (80x25 cells of character and attribute)";
}

std::vector<PictureFinding> CheckPicture(std::span<const uint8_t> picture) {
  std::vector<PictureFinding> findings;
  if (std::string problem = PictureSizeProblem(static_cast<int64_t>(picture.size())); !problem.empty()) {
    findings.push_back({problem});
    // With a wrong size this is the only finding, because the loops below count on all 4000 bytes
    // being there.
    return findings;
  }
  auto at = [&](int column, int row) {
    // The offset of a cell's character; its attribute is the byte after. Cell (40, 10) is number 9
    // * 80 + 39 = 759, so its character is byte 1518.
    return static_cast<size_t>(((row - 1) * PictureColumns + column - 1) * 2);
  };

  int blinking = 0;
  int firstBlink = -1;
  for (int cell = 0; cell < PictureColumns * PictureRows; ++cell) {
    // The search covers the whole picture, as the rules cover only part of it. A blinking cell
    // within a rule's area is reported by that rule too, since its attribute then differs.
    if (picture[static_cast<size_t>(cell * 2 + 1)] & BlinkBit) {
      if (firstBlink < 0) firstBlink = cell;
      ++blinking;
    }
  }
  if (blinking > 0) {
    // Cells are counted from 0 but reported from 1: cell 85 is column 6 of row 2.
    int column = firstBlink % PictureColumns + 1;
    int row = firstBlink / PictureColumns + 1;
    char text[160];
    std::snprintf(text, sizeof text,
                  "%d cell%s with the blink bit set, the first at (%d, %d) in %02Xh; "
                  "the picture's attributes must not blink",
                  blinking, blinking == 1 ? "" : "s", column, row, picture[at(column, row) + 1]);
    findings.push_back({text});
  }

  for (const PictureRule& rule : Rules) {
    int broken = 0;
    int firstColumn = 0;
    int firstRow = 0;
    uint8_t wantChar = 0;
    for (int row = rule.FirstRow; row <= rule.LastRow; ++row) {
      for (int column = rule.FirstColumn; column <= rule.LastColumn; ++column) {
        uint8_t want = rule.Text ? static_cast<uint8_t>(rule.Text[column - rule.FirstColumn]) : rule.Char;
        size_t i = at(column, row);
        if (picture[i] == want && picture[i + 1] == rule.Attr) continue;
        // Keeps the place of the first differing cell, going row by row, and merely counts the
        // others. A message window painted over completely thus makes one finding, not 175.
        if (broken++ == 0) {
          firstColumn = column;
          firstRow = row;
          wantChar = want;
        }
      }
    }
    if (broken == 0) continue;
    // At least one cell differs here, so the first one's place has been set.
    size_t i = at(firstColumn, firstRow);
    char where[64];
    // The wording follows the shape of the rule's area. The single cell has to be tested first, as
    // it would also pass the tests for one row and for one column.
    if (rule.FirstColumn == rule.LastColumn && rule.FirstRow == rule.LastRow)
      std::snprintf(where, sizeof where, "cell (%d, %d)", rule.FirstColumn, rule.FirstRow);
    else if (rule.FirstRow == rule.LastRow)
      std::snprintf(where, sizeof where, "columns %d to %d of row %d", rule.FirstColumn, rule.LastColumn,
                    rule.FirstRow);
    else if (rule.FirstColumn == rule.LastColumn)
      std::snprintf(where, sizeof where, "column %d, rows %d to %d", rule.FirstColumn, rule.FirstRow,
                    rule.LastRow);
    else
      std::snprintf(where, sizeof where, "columns %d to %d, rows %d to %d", rule.FirstColumn, rule.LastColumn,
                    rule.FirstRow, rule.LastRow);
    std::string message = std::string(rule.Role) + " (" + where + "): ";
    // A single wrong cell reads "(40, 10) holds 'X' in 07h instead of character 254 in 04h"; with
    // more than one, their number goes before it.
    if (broken > 1) message += std::to_string(broken) + " cells differ, the first ";
    message += "(" + std::to_string(firstColumn) + ", " + std::to_string(firstRow) + ") holds " +
               Cell(picture[i], picture[i + 1]) + " instead of " + Cell(wantChar, rule.Attr);
    findings.push_back({message});
  }
  return findings;
}

}  // namespace qvx::pack
