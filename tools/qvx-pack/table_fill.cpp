/*
 * Pads a short row list in place and returns a record of the padding, from which the note is later
 * worded.
 */
#include "tools/qvx-pack/table_fill.h"

#include "tools/qvx-pack/package_rules.h"

namespace qvx::pack {

TableFill FillTable(std::vector<ManifestRow>& rows) {
  TableFill fill;
  // Also keeps the subtraction for Count above zero.
  if (rows.size() >= PackageRowCount) return fill;
  size_t first = 0;
  while (first < rows.size() && rows[first].Kind != DirectoryKind) ++first;
  if (first == rows.size()) return fill;
  ManifestRow again = rows[first];
  // From 0-based index to the 1-based row behind it: index 0 gives row 2.
  fill.First = static_cast<int>(first) + 2;
  fill.Count = static_cast<int>(PackageRowCount - rows.size());
  fill.Directory = again.Name;
  rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(first) + 1, static_cast<size_t>(fill.Count), again);
  return fill;
}

// Needs a non-zero Count: an empty fill would read "rows 0 to -1".
std::string FillNote(const TableFill& fill, size_t given) {
  // The end is inclusive: First 2, Count 3 gives "rows 2 to 4".
  std::string rows = fill.Count == 1 ? "row " + std::to_string(fill.First)
                                     : "rows " + std::to_string(fill.First) + " to " +
                                           std::to_string(fill.First + fill.Count - 1);
  return std::to_string(given) + (given == 1 ? " row" : " rows") + " given; " + rows + " enter " +
         Quoted(fill.Directory) + " again to fill the table's " + std::to_string(PackageRowCount) +
         ", which takes no bytes and changes nothing installed";
}

}  // namespace qvx::pack
