// The cells of a screen picture that the installer relies on: the stage
// markers and their labels, the message window's prompts and the blank
// regions it writes into. The build refuses a picture that breaks them and
// the check reports it; both read this one table.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qvx::pack {

constexpr int PictureColumns = 80;
constexpr int PictureRows = 25;
constexpr int PictureBytes = PictureColumns * PictureRows * 2;
constexpr uint8_t BlinkBit = 0x80;

// A rectangle of cells, (column, row) counted from 1, that holds either one
// character throughout or, on one row, a text with one character per cell.
struct PictureRule {
  uint8_t FirstColumn, LastColumn, FirstRow, LastRow;
  uint8_t Char;      // when Text is null
  const char* Text;  // the label, one character per column
  uint8_t Attr;
  const char* Role;  // what the installer uses the cells for
};

std::span<const PictureRule> PictureRules();

struct PictureFinding {
  std::string Message;  // the broken rule, its first broken cell and how many
};

// Why a file of this many bytes is no screen picture; empty when it is
// exactly 4000.
std::string PictureSizeProblem(int64_t size);

// Every rule that the 4000 cells break, the blink bit included; empty when
// the picture holds every fixed cell.
std::vector<PictureFinding> CheckPicture(std::span<const uint8_t> picture);

}  // namespace qvx::pack
