// Reading one file: its rows between the title and help bars, moved with the
// arrows, PgUp, PgDn, Home and End, left with Esc.
#pragma once

#include "platform/files.h"
#include "tools/qvx-info/text_rows.h"

namespace qvx::info {

// Which row of the file is at the top of the page.
struct TextPage {
  int64_t Top = 0;
};

// The first row that may be at the top: the page ends with the last row.
int64_t LastTop(TextRows& t);
// Applies one key to the page; false for a key that leaves the view.
bool MoveTextPage(TextRows& t, TextPage& page, int key);
// Draws the title, the rows from page.Top and the help bar.
void DrawTextPage(TextRows& t, const TextPage& page, const FileName& shownName);

// Shows the file until Esc; the screen keeps its last page.
void ViewTextFile(const FileName& openName, const FileName& shownName);

}  // namespace qvx::info
