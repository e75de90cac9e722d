/*
 * Turns the text of the three grids into arrays of cells and interleaves them into the picture's
 * bytes. Both readers split the text into lines, fill a row-major Grid and stop at the first
 * error, whose line and column count from 1. An error can leave a grid partly filled, so its cells
 * count only when the returned string is empty. ComposePicture checks nothing itself and relies on
 * the limits the readers enforce.
 */
#include <cstdio>
#include <vector>

#include "art.h"
#include "platform/cp437.h"

namespace qvx::art {

namespace {

// The lines of a file, each without its line end (LF or CR LF). A final line
// end does not start another line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      // Only a CR right before the LF goes; any other stays in the line and counts as a character.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // "A\n" gives one line and "A\n\nB" three, the middle one empty; an empty text gives none.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string Where(const std::string& name, int line, int column) {
  return name + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

// Decodes the UTF-8 character at text[at], moving at past it; -1 for a
// malformed sequence.
long NextCharacter(const std::string& text, size_t& at) {
  qvx::Utf8Character c =
      qvx::DecodeUtf8(reinterpret_cast<const uint8_t*>(text.data()) + at, static_cast<int>(text.size() - at));
  if (c.Fault != qvx::Utf8Fault::None) {
    // One byte is skipped, so at moves forward even on a malformed sequence.
    ++at;
    return -1;
  }
  at += static_cast<size_t>(c.Length);
  return static_cast<long>(c.CodePoint);
}

// The value of a hexadecimal digit of either case, or -1.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string ReadGlyphGrid(const std::string& name, const std::string& text, Grid& codes) {
  std::vector<std::string> lines = SplitLines(text);
  if (lines.size() > Rows)
    return name + ": the grid has " + std::to_string(lines.size()) + " lines; the screen has 25 rows";
  // The loop below writes only cells that have a character, so this fill is what pads short and
  // missing lines.
  codes.fill(' ');
  for (size_t row = 0; row < lines.size(); ++row) {
    const std::string& line = lines[row];
    int column = 0;
    // at counts bytes and column counts characters: a two-byte "é" moves at by 2 but column by 1.
    for (size_t at = 0; at < line.size();) {
      long c = NextCharacter(line, at);
      int line_number = static_cast<int>(row) + 1;
      if (c < 0) return Where(name, line_number, column + 1) + "the line is not valid UTF-8";
      // Must come before the store: an 81st character would land in the next row's first cell, and
      // in the last row at 24 * 80 + 80 = 2000, past the end of the grid.
      if (column == Columns)
        return Where(name, line_number, column + 1) + "the line holds more than 80 characters";
      int code = qvx::Cp437FromUnicode(static_cast<uint32_t>(c));
      if (code < 0) {
        char hex[24];
        std::snprintf(hex, sizeof hex, "U+%04lX", c);
        return Where(name, line_number, column + 1) + hex + " is not a glyph of code page 437";
      }
      codes[row * Columns + column++] = static_cast<uint8_t>(code);
    }
  }
  return "";
}

std::string ReadColourGrid(const std::string& name, const std::string& text, int highest, Grid& colours) {
  std::vector<std::string> lines = SplitLines(text);
  if (lines.size() != Rows)
    return name + ": the grid has " + std::to_string(lines.size()) + " lines; it needs exactly 25";
  for (int row = 0; row < Rows; ++row) {
    const std::string& line = lines[row];
    // Keeps line[column] in range below; the size is in bytes, which equals the digits when all
    // are ASCII.
    if (line.size() != Columns)
      return name + ":" + std::to_string(row + 1) + ": the line holds " + std::to_string(line.size()) +
             " characters; it needs exactly 80 hexadecimal digits";
    for (int column = 0; column < Columns; ++column) {
      char c = line[column];
      int value = HexDigit(c);
      if (value < 0) return Where(name, row + 1, column + 1) + "'" + c + "' is not a hexadecimal digit";
      if (value > highest)
        return Where(name, row + 1, column + 1) + "colour " + c + " is above " + std::to_string(highest) +
               (highest == 7 ? " (a background of 8 or more would make the cell blink)" : "");
      colours[row * Columns + column] = static_cast<uint8_t>(value);
    }
  }
  return "";
}

std::array<uint8_t, ScreenPictureBytes> ComposePicture(const Grid& codes, const Grid& foreground,
                                                       const Grid& background) {
  std::array<uint8_t, ScreenPictureBytes> picture{};
  for (int i = 0; i < Cells; ++i) {
    picture[2 * i] = codes[i];
    // Background 4 and foreground 15 give 4Fh. A foreground above 15 would spill into the
    // background bits, and a background above 7 would set the blink bit.
    picture[2 * i + 1] = static_cast<uint8_t>(background[i] << 4 | foreground[i]);
  }
  return picture;
}

}  // namespace qvx::art
