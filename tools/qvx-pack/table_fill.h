// Filling a short package table up to its 18 rows. The installer re-enters
// an existing directory without reading a byte of the payload, so a row
// that repeats a directory row right behind it changes nothing installed.
// The filling goes right behind the first directory row: the end screen
// shows the lines of the last three rows, and the package's own rows stay
// the last ones for as long as there are three of them after it.
#pragma once

#include <string>
#include <vector>

#include "tools/qvx-pack/manifest.h"

namespace qvx::pack {

struct TableFill {
  int First = 0;  // the first filling row (1-based), 0 when none was needed
  int Count = 0;
  std::string Directory;  // the directory the filling rows enter again
};

// Fills rows up to the table's 18 when they hold at least one directory row
// and fewer than 18 rows; returns what was filled. Rows of more than 18, or
// with no directory row to repeat, are left as they are.
TableFill FillTable(std::vector<ManifestRow>& rows);

// The one line that says how the table was filled, without its place.
std::string FillNote(const TableFill& fill, size_t given);

}  // namespace qvx::pack
