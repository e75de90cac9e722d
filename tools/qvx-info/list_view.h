// The list of the folder's files: one row per file with its name, size and
// first line, a red bar on the chosen one; Enter reads it, Esc ends.
#pragma once

#include "tools/qvx-info/file_list.h"
#include "tools/qvx-info/layout.h"
#include "tools/qvx-info/own_directory.h"

namespace qvx::info {

constexpr int ListHeadRow = FirstBodyRow;  // column heads
constexpr int FirstListRow = FirstBodyRow + 1;
constexpr int ListRows = BodyRows - 1;

// clang-format off
// Columns of a list row.
constexpr int NameColumn    = 3;   // the name, cut to NameWidth
constexpr int NameWidth     = 18;
constexpr int SizeEnd       = 34;  // the size ends here
constexpr int SummaryColumn = 37;  // the first line, to column 80
// clang-format on

struct ListPage {
  int Chosen = 0;  // index of the file under the bar
  int Top = 0;     // index of the file on the first list row
};

// Applies one moving key (arrows, PgUp, PgDn, Home, End, or a letter that
// goes to the next name beginning with it) to the page.
void MoveListPage(const FileList& list, ListPage& page, int key);
void DrawListPage(const Folder& folder, const FileList& list, const ListPage& page);

// Lists the folder and lets the user read its files, until Esc.
void BrowseFolder(const Folder& folder);

}  // namespace qvx::info
