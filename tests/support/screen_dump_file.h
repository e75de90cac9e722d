// Reads a screen dump (QVX_SCREEN_DUMP) back for a test: the rows as UTF-8
// text, the attributes, the cursor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvx::testing {

struct ScreenDumpFile {
  bool Read = false;               // the file was there and had the dump's shape
  std::vector<std::string> Rows;   // 25 rows of UTF-8 glyphs
  std::vector<std::string> Attrs;  // 25 rows of 160 hex digits
  int CursorColumn = 0, CursorRow = 0, CursorStart = -1, CursorEnd = -1;

  // The attribute of the cell at (column, row), 1-based.
  uint8_t Attr(int column, int row) const;
};

ScreenDumpFile ReadScreenDump(const std::string& path);

// A new file name in the temporary directory, not yet created.
std::string TempFileName(const std::string& stem);

}  // namespace qvx::testing
