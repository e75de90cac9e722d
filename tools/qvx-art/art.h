// The pieces of qvx-art: the readers of the three grids. Glyphs are read with
// the installer's own code page 437 table, so the grid shows what the terminal
// host will show.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "installer/package/package_description.h"

namespace qvx::art {

constexpr int Columns = PictureColumns;
constexpr int Rows = PictureRows;
constexpr int Cells = Columns * Rows;

using Grid = std::array<uint8_t, Cells>;

// The glyph grid: up to 25 lines of UTF-8, one character per cell. A short
// line, and a missing line at the end, are filled with spaces, so an editor
// that strips trailing blanks changes nothing. Returns an empty string or the
// first error, prefixed with the file name and line.
std::string ReadGlyphGrid(const std::string& name, const std::string& text, Grid& codes);

// A colour grid: exactly 25 lines of exactly 80 hexadecimal digits, none
// above highest (15 for the foreground, 7 for the background, so that no cell
// blinks).
std::string ReadColourGrid(const std::string& name, const std::string& text, int highest, Grid& colours);

// The 4000 bytes of the screen file.
std::array<uint8_t, ScreenPictureBytes> ComposePicture(const Grid& codes, const Grid& foreground,
                                                       const Grid& background);

}  // namespace qvx::art
