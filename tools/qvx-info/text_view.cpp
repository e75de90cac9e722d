#include "tools/qvx-info/text_view.h"

#include <new>

#include "tools/qvx-info/layout.h"

namespace qvx::info {

namespace {

constexpr const char* TextHelp[] = {"\x18\x19",   "scroll", "PgUp PgDn", "page", "Home End",
                                    "start, end", "Esc",    "back",      nullptr};

// The one file being read, kept out of the stack for its size. Its block is
// a megabyte, so it lies in zeros that take no room in the program's file,
// and gets its first state when the first file is shown.
union ReadingPlace {
  constexpr ReadingPlace() : Zeros{} {}
  uint8_t Zeros[sizeof(TextRows)];
  TextRows Rows;
};
ReadingPlace Place;
bool Placed = false;

TextRows& Reading() {
  if (!Placed) new (&Place.Rows) TextRows;
  Placed = true;
  return Place.Rows;
}

Text<40> PlaceText(TextRows& t, const TextPage& page) {
  Text<40> s;
  if (t.KnownRows == 0) return s;
  int64_t last = page.Top + BodyRows;
  if (t.AllKnown && last > t.KnownRows) last = t.KnownRows;
  s.Append("rows ");
  s.Append(GroupedNumber(page.Top + 1));
  s.Append("-");
  s.Append(GroupedNumber(last));
  if (t.AllKnown) {
    s.Append(" of ");
    s.Append(GroupedNumber(t.KnownRows));
  } else {
    // The share of the file read down to the page's end, while the row
    // count is not known yet.
    int64_t at = RowOffset(t, last);
    s.Append("  ");
    s.Append(GroupedNumber(t.Size > 0 ? at * 100 / t.Size : 100));
    s.Append("%");
  }
  return s;
}

}  // namespace

int64_t LastTop(TextRows& t) {
  FindRows(t, INT64_MAX);
  return t.KnownRows > BodyRows ? t.KnownRows - BodyRows : 0;
}

bool MoveTextPage(TextRows& t, TextPage& page, int key) {
  int64_t top = page.Top;
  switch (key) {
    case KeyUp:
      --top;
      break;
    case KeyDown:
      ++top;
      break;
    case KeyPageUp:
      top -= BodyRows;
      break;
    case KeyPageDown:
      top += BodyRows;
      break;
    case KeyHome:
      top = 0;
      break;
    case KeyEnd:
      top = LastTop(t);
      break;
    case KeyEscape:
      return false;
    default:
      return true;
  }
  if (top > page.Top) {
    // Only as far as rows exist to fill the page behind the new top.
    FindRows(t, top + BodyRows);
    int64_t limit = t.KnownRows > BodyRows ? t.KnownRows - BodyRows : 0;
    if (top > limit) top = limit > page.Top ? limit : page.Top;
  }
  page.Top = top < 0 ? 0 : top;
  return true;
}

void DrawTextPage(TextRows& t, const TextPage& page, const FileName& shownName) {
  Text<40> place = PlaceText(t, page);
  char placeText[41];
  place.CopyTo(placeText, sizeof placeText);
  DrawTitle(shownName, placeText);
  ClearBody();

  if (t.Error != 0 && t.KnownRows == 0) {
    Text<79> line = shownName;
    line.Append(" cannot be read: ");
    line.Append(ErrorWords(t.Error));
    line.Append(".");
    PutText(2, FirstBodyRow + 1, line, NoteText);
    PutText(2, FirstBodyRow + 3, "Press Esc to go back to the list.", BodyText);
  } else if (t.KnownRows == 0) {
    PutText(2, FirstBodyRow + 1, "This file is empty.", NoteText);
  } else {
    Row rows[BodyRows];
    int n = ReadRows(t, page.Top, rows, BodyRows);
    for (int i = 0; i < n; ++i) PutBytes(1, FirstBodyRow + i, rows[i].Cells, rows[i].Length, BodyText);
    if (t.Error != 0 && page.Top + n >= t.KnownRows) {
      // A read that failed part way: what came before it is shown, and the
      // row after the last one says why the text ends there.
      Text<79> line = "The rest cannot be read: ";
      line.Append(ErrorWords(t.Error));
      line.Append(".");
      if (n < BodyRows) PutText(1, FirstBodyRow + n, line, NoteText);
    }
  }
  DrawHelp(TextHelp);
}

void ViewTextFile(const FileName& openName, const FileName& shownName) {
  TextRows& reading = Reading();
  OpenTextRows(reading, openName);
  TextPage page;
  for (;;) {
    // Rows are found as far as the page needs, so the title can tell whether
    // more follow.
    FindRows(reading, page.Top + BodyRows + 1);
    DrawTextPage(reading, page, shownName);
    if (!MoveTextPage(reading, page, ReadKey())) break;
  }
  CloseTextRows(reading);
}

}  // namespace qvx::info
