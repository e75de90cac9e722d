/*
 * Shows a folder's files as a scrolling list and opens the chosen one for reading. BrowseFolder
 * fills the shared list once, then draws the whole page, waits for a key and acts on it, until
 * Esc. A ListPage holds only two indices into that list; MoveListPage keeps both in step, and the
 * drawing relies on it.
 */
#include "tools/qvx-info/list_view.h"

#include "tools/qvx-info/text_view.h"

namespace qvx::info {

namespace {

constexpr const char* ListHelp[] = {"\x18\x19", "choose", "Enter", "read", "Esc", "quit", nullptr};

// The folder's files, kept out of the stack for their size.
FileList Listed;

// Only a to z are folded; other codes pass unchanged. The result is cut to a byte, so extended
// keys must be kept out by the caller.
uint8_t Upper(int c) { return static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c); }

// The next file after the chosen one whose name begins with the letter,
// going round to the top; the chosen one stays when there is none.
int NextWithInitial(const FileList& list, int chosen, int key) {
  // Starting at 1 lets a repeated letter walk through its matches. The last step comes back to the
  // chosen file: with 5 files and 3 chosen, the order is 4, 0, 1, 2, 3.
  for (int step = 1; step <= list.Count; ++step) {
    int i = (chosen + step) % list.Count;
    if (Upper(list.Files[i].Name[0]) == Upper(key)) return i;
  }
  return chosen;
}

void DrawFileRow(const ListedFile& file, int row, bool chosen) {
  uint8_t nameColour = chosen ? Selected : NameText;
  uint8_t sizeColour = chosen ? Selected : SizeText;
  uint8_t textColour = chosen ? Selected : BodyText;
  // The whole row is filled first, so the bar also covers the blanks between the columns.
  FillCells(1, row, ScreenColumns, ' ', chosen ? Selected : BodyText);
  if (file.Name.Size() > NameWidth) {
    // A long name keeps its start and shows that it goes on.
    PutBytes(NameColumn, row, file.Name.Chars, NameWidth - 1, nameColour);
    // The mark takes the last of the 18 name cells, column 20, after 17 characters of the name.
    FillCells(NameColumn + NameWidth - 1, row, 1, 175, nameColour);
  } else {
    PutText(NameColumn, row, file.Name, nameColour);
  }
  Text<24> size = GroupedNumber(file.Size);
  char sizeText[25];
  size.CopyTo(sizeText, sizeof sizeText);
  PutTextRight(SizeEnd, row, sizeText, sizeColour);
  if (file.Error != 0) {
    Text<60> note = "(cannot be read: ";
    note.Append(ErrorWords(file.Error));
    note.Append(")");
    PutText(SummaryColumn, row, note, chosen ? Selected : NoteText);
  } else {
    PutText(SummaryColumn, row, file.Summary, textColour);
  }
}

}  // namespace

void MoveListPage(const FileList& list, ListPage& page, int key) {
  // With no files the limits below would leave -1 as the chosen index.
  if (list.Count == 0) return;
  int chosen = page.Chosen;
  switch (key) {
    case KeyUp:
      --chosen;
      break;
    case KeyDown:
      ++chosen;
      break;
    case KeyPageUp:
      chosen -= ListRows;
      break;
    case KeyPageDown:
      chosen += ListRows;
      break;
    case KeyHome:
      chosen = 0;
      break;
    case KeyEnd:
      chosen = list.Count - 1;
      break;
    default:
      if (key > ' ' && key < 256) chosen = NextWithInitial(list, chosen, key);
      break;
  }
  // Moves may overshoot and are brought back here: with 30 files, PgDn from 20 gives 42, which
  // becomes 29.
  if (chosen < 0) chosen = 0;
  if (chosen >= list.Count) chosen = list.Count - 1;
  page.Chosen = chosen;
  // The bar stays on the page: the page follows it when it leaves.
  if (chosen < page.Top) page.Top = chosen;
  // Top moves just far enough to put the chosen file on the last row: 29 with 22 rows gives 8, so
  // files 8 to 29 show.
  if (chosen >= page.Top + ListRows) page.Top = chosen - ListRows + 1;
}

void DrawListPage(const Folder& folder, const FileList& list, const ListPage& page) {
  Text<40> count = GroupedNumber(list.Count);
  count.Append(list.Count == 1 ? " file" : " files");
  if (list.Cut) count.Append(" shown, more left out");
  char countText[41];
  count.CopyTo(countText, sizeof countText);
  DrawTitle(folder.DosPath, countText);
  ClearBody();
  // A read error is tested before the count, so an unreadable folder is not reported as one
  // without text files.
  if (list.Error != 0) {
    Text<79> line = "This folder cannot be read: ";
    line.Append(ErrorWords(list.Error));
    line.Append(".");
    PutText(2, FirstListRow, line, NoteText);
  } else if (list.Count == 0) {
    PutText(2, FirstListRow, "There are no text files in this folder.", NoteText);
  } else {
    PutText(NameColumn, ListHeadRow, "File", SizeText);
    PutTextRight(SizeEnd, ListHeadRow, "Bytes", SizeText);
    PutText(SummaryColumn, ListHeadRow, "First line", SizeText);
    for (int i = 0; i < ListRows && page.Top + i < list.Count; ++i)
      DrawFileRow(list.Files[page.Top + i], FirstListRow + i, page.Top + i == page.Chosen);
  }
  DrawHelp(ListHelp);
}

void BrowseFolder(const Folder& folder) {
  ListFolder(folder, Listed);
  ListPage page;
  for (;;) {
    DrawListPage(folder, Listed, page);
    int key = ReadKey();
    if (key == KeyEscape) return;
    // On an empty list Enter falls through to MoveListPage, which does nothing, so no entry is
    // looked up.
    if (key == KeyEnter && Listed.Count > 0) {
      const ListedFile& file = Listed.Files[page.Chosen];
      FileName name;
      // A name that does not fit with its folder prefix opens nothing. Either way the page is
      // drawn again with the same file chosen.
      if (EntryFileName(folder, file.Name, name)) ViewTextFile(name, file.Name);
      continue;
    }
    MoveListPage(Listed, page, key);
  }
}

}  // namespace qvx::info
