/*
 * Compares a picture with the exact characters and attributes the installer needs in certain
 * cells, and collects a message for each mismatch instead of stopping at the first. The stage
 * labels, prompts and blank areas go through Expect, which appends to the vector CheckFixedCells
 * returns. A last pass over the whole picture looks for blinking cells. Columns and rows count
 * from 1, and an empty result means that nothing was found.
 */
#include <cstdio>

#include "art.h"

namespace qvx::art {

namespace {

struct StageLabel {
  int Column;  // of the marker; the label starts two columns right of it
  int Row;
  const char* Text;
};

// clang-format off
constexpr StageLabel StageLabels[] = {
  // column row  label
  {40,     10,  "user input"},
  {60,     10,  "validation"},
  {40,     11,  "path creation"},
  {60,     11,  "unpacking files"},
  {40,     12,  "erasing temp"},
  {60,     12,  "done!"},
};
// clang-format on

constexpr uint8_t MarkerCharacter = 254;
constexpr uint8_t MarkerAttribute = 0x04;  // red on black: the pending state
constexpr uint8_t LabelAttribute = 0x05;   // magenta on black
constexpr uint8_t BlankAttribute = 0x0F;   // white on black, what the installer writes in

// Holds only references, so the picture and the vector must outlive it.
struct Expect {
  const std::array<uint8_t, PictureBytes>& Picture;
  std::vector<std::string>& Problems;

  void Cell(int column, int row, uint8_t character, uint8_t attribute, const char* role) {
    // Column 40, row 10 gives 2 * (9 * 80 + 39) = 1518, with the attribute at 1519. The range is
    // not checked, so callers must stay within 80x25.
    int at = 2 * ((row - 1) * Columns + (column - 1));
    uint8_t has_character = Picture[at];
    uint8_t has_attribute = Picture[at + 1];
    if (has_character == character && has_attribute == attribute) return;
    char message[200];
    std::snprintf(message, sizeof message,
                  "cell (%d, %d) holds code %d in %02Xh; the installer needs code %d in %02Xh there (%s)",
                  column, row, has_character, has_attribute, character, attribute, role);
    Problems.push_back(message);
  }
};

}  // namespace

std::vector<std::string> CheckFixedCells(const std::array<uint8_t, PictureBytes>& picture) {
  std::vector<std::string> problems;
  Expect expect{picture, problems};
  for (const StageLabel& stage : StageLabels) {
    std::string role = std::string("the stage \"") + stage.Text + "\"";
    expect.Cell(stage.Column, stage.Row, MarkerCharacter, MarkerAttribute, (role + ", its marker").c_str());
    expect.Cell(stage.Column + 1, stage.Row, ' ', MarkerAttribute,
                (role + ", the gap after its marker").c_str());
    // "user input" with its marker in column 40 covers columns 42 to 51.
    for (int i = 0; stage.Text[i]; ++i)
      expect.Cell(stage.Column + 2 + i, stage.Row, static_cast<uint8_t>(stage.Text[i]), LabelAttribute,
                  (role + ", its label").c_str());
  }
  for (int row = 14; row <= 18; ++row) {
    expect.Cell(45, row, '>', MarkerAttribute, "a prompt of the message window");
    for (int column = 46; column <= 80; ++column)
      expect.Cell(column, row, ' ', BlankAttribute, "the message window");
  }
  for (int row = 7; row <= 8; ++row)
    for (int column = 36; column <= 80; ++column)
      expect.Cell(column, row, ' ', BlankAttribute, "the header and the field or progress row");
  // Starting at 1 in steps of 2 visits attribute bytes only, where bit 7 means blink. For i = 161,
  // i / 2 is cell 80: column 1, row 2. A fixed cell that blinks is reported here as well as by
  // Cell.
  for (int i = 1; i < PictureBytes; i += 2)
    if (picture[i] & 0x80) {
      char message[120];
      std::snprintf(message, sizeof message, "cell (%d, %d) blinks; no cell of the picture may",
                    (i / 2) % Columns + 1, (i / 2) / Columns + 1);
      problems.push_back(message);
    }
  return problems;
}

}  // namespace qvx::art
