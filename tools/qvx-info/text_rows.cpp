#include "tools/qvx-info/text_rows.h"

#include "platform/runtime_error.h"

namespace qvx::info {

namespace {

void NoteError(TextRows& t) {
  uint16_t code = TakeIoResult();
  if (t.Error == 0) t.Error = code;
}

int64_t Position(const TextRows& t) { return t.BlockStart + t.Next; }

// The block that holds the given offset; a failed or short read ends the
// text there.
void Fill(TextRows& t, int64_t offset) {
  t.BlockStart = offset;
  t.BlockFill = 0;
  t.Next = 0;
  t.SpecialAt = -1;
  if (t.Error != 0 || offset >= t.Size) return;
  auto want = static_cast<int32_t>(t.Size - offset < ReadBlock ? t.Size - offset : ReadBlock);
  SeekLongRecord(t.File, offset);
  int32_t got = 0;
  ReadRecords(t.File, t.Block, want, &got);
  NoteError(t);
  if (t.Error != 0) got = 0;
  // A file that shrank since it was opened ends where its bytes end.
  if (got < want) t.Size = offset + got;
  t.BlockFill = got;
}

void SeekTo(TextRows& t, int64_t offset) {
  if (offset >= t.BlockStart && offset < t.BlockStart + t.BlockFill) {
    t.Next = static_cast<int32_t>(offset - t.BlockStart);
    t.SpecialAt = -1;
    return;
  }
  Fill(t, offset);
}

// The next byte, or -1 at the end of the text.
int Peek(TextRows& t) {
  if (t.Next >= t.BlockFill) {
    if (t.BlockFill == 0 && Position(t) >= t.Size) return -1;
    Fill(t, Position(t));
    if (t.BlockFill == 0) return -1;
  }
  return t.Block[t.Next];
}

void Skip(TextRows& t) { ++t.Next; }

// Takes the line end (LF, CR LF or a lone CR) that comes next, if one does.
bool TakeLineEnd(TextRows& t) {
  int c = Peek(t);
  if (c != '\n' && c != '\r') return false;
  Skip(t);
  if (c == '\r' && Peek(t) == '\n') Skip(t);
  return true;
}

// A character at the column of the row (a tab as blanks to the next stop,
// within the row); returns the column after it. Only the columns are
// counted when there is no row to fill.
int PutCharacter(Row* row, int column, uint8_t c) {
  int end = column + 1;
  if (c == '\t') {
    end = (column / TabWidth + 1) * TabWidth;
    if (end > RowWidth) end = RowWidth;
    c = ' ';
  }
  if (row)
    for (int i = column; i < end; ++i) row->Cells[i] = c;
  return end;
}

// One screen row from the present position; false at the end of the text.
// A line end that follows a full row belongs to that row, so a line of
// exactly 80 columns takes one row.
bool ReadRow(TextRows& t, Row* row) {
  if (Peek(t) < 0) return false;
  int column = 0;
  while (Peek(t) >= 0 && !TakeLineEnd(t) && column < RowWidth) {
    auto c = static_cast<uint8_t>(Peek(t));
    Skip(t);
    column = PutCharacter(row, column, c);
  }
  if (row) row->Length = column;
  return true;
}

bool Special(uint8_t c) { return c == '\n' || c == '\r' || c == '\t'; }

// Where the first line end or tab lies in the n bytes at p, or n.
int32_t FirstSpecial(const uint8_t* p, int32_t n) {
  int32_t i = 0;
  while (i < n && !Special(p[i])) ++i;
  return i;
}

// The same step as ReadRow without a row to fill, taken from one line end or
// tab to the next within the block; only a row at the block's end goes byte
// by byte.
bool SkipRow(TextRows& t) {
  if (t.BlockFill - t.Next < RowWidth + 2) return ReadRow(t, nullptr);
  int column = 0;
  for (int32_t at = t.Next;;) {
    // The next special byte is looked for once, and stays found while the
    // rows before it are passed.
    if (t.SpecialAt < at) t.SpecialAt = at + FirstSpecial(t.Block + at, t.BlockFill - at);
    int32_t plain = t.SpecialAt - at;
    if (column + plain > RowWidth) {
      t.Next = at + (RowWidth - column);
      return true;
    }
    column += plain;
    at = t.SpecialAt;
    uint8_t c = t.Block[at];
    if (c != '\t') {
      // A line end within the row, or right after a full one, ends it.
      t.Next = at + 1;
      if (c == '\r' && t.Block[t.Next] == '\n') ++t.Next;
      return true;
    }
    if (column == RowWidth) {
      t.Next = at;  // the tab begins the next row
      return true;
    }
    column = PutCharacter(nullptr, column, c);
    ++at;
  }
}

}  // namespace

// The stride is a power of two, so the test for a marked row is a mask.
void AddRowMark(TextRows& t, int64_t row, int64_t offset) {
  if ((row & (t.Stride - 1)) != 0) return;
  if (row / t.Stride >= RowMarks) {
    // Keep every other mark and double the stride.
    for (int i = 0; i < t.MarkCount / 2; ++i) t.Marks[i] = t.Marks[2 * i];
    t.MarkCount /= 2;
    t.Stride *= 2;
    if ((row & (t.Stride - 1)) != 0) return;
  }
  t.Marks[row / t.Stride] = offset;
  t.MarkCount = static_cast<int>(row / t.Stride) + 1;
}

void OpenTextRows(TextRows& t, const FileName& name) {
  t.Error = 0;
  t.Size = 0;
  t.BlockStart = t.BlockFill = t.Next = 0;
  t.SpecialAt = -1;
  t.Marks[0] = 0;
  t.MarkCount = 1;
  t.Stride = 16;
  t.KnownRows = 0;
  t.KnownEnd = 0;
  t.AllKnown = false;
  OpenRecordFile(t.File, name, 1);
  NoteError(t);
  if (t.Error != 0) {
    t.AllKnown = true;
    return;
  }
  t.Size = LongRecordCount(t.File);
  NoteError(t);
  if (t.Size <= CountAtOpen) FindRows(t, INT64_MAX);
}

void CloseTextRows(TextRows& t) {
  if (t.File.Handle < 0) return;
  CloseFile(t.File);
  TakeIoResult();
}

void FindRows(TextRows& t, int64_t count) {
  if (t.AllKnown || t.KnownRows >= count) return;
  SeekTo(t, t.KnownEnd);
  while (t.KnownRows < count) {
    int64_t start = Position(t);
    if (!SkipRow(t)) {
      t.AllKnown = true;
      break;
    }
    AddRowMark(t, t.KnownRows, start);
    ++t.KnownRows;
    t.KnownEnd = Position(t);
  }
}

int64_t RowOffset(TextRows& t, int64_t r) {
  if (r >= t.KnownRows) return t.KnownEnd;
  auto mark = static_cast<int>(r / t.Stride);
  SeekTo(t, t.Marks[mark]);
  for (int64_t skip = r - mark * t.Stride; skip > 0; --skip) ReadRow(t, nullptr);
  return Position(t);
}

int ReadRows(TextRows& t, int64_t first, Row* out, int max) {
  if (first >= t.KnownRows) return 0;
  SeekTo(t, RowOffset(t, first));
  int n = 0;
  while (n < max && ReadRow(t, &out[n])) ++n;
  return n;
}

}  // namespace qvx::info
