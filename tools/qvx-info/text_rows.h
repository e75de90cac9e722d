// A text file as rows of the screen, read from the file as they are needed
// and never held whole: lines end at LF, CR LF or a lone CR, tabs go to the
// next multiple of eight columns, and a line longer than the screen goes on
// in the next row. A sparse table of row starts lets the viewer jump to any
// row by seeking near it, whatever the file's size: sizes, offsets and row
// numbers are 64 bits wide, since a host file can be far past 4 GiB.
#pragma once

#include <cstdint>

#include "platform/files.h"
#include "platform/video.h"

namespace qvx::info {

constexpr int RowWidth = ScreenColumns;
constexpr int TabWidth = 8;  // a tab goes on to the next multiple of eight columns
// The block of the file held at once: where the build gives the memory, as
// large as the file services' own transfers, so that a block is read straight
// into place; 4 KB in a 64 KB DOS program.
#if defined(QVX_LARGE_READS)
constexpr int ReadBlock = 1 << 20;
#else
constexpr int ReadBlock = 4096;
#endif
// A coarser table only costs a longer read forward to a row far into a
// large file; this one keeps the viewer within one 64 KB segment on DOS.
constexpr int RowMarks = 512;
// A file this small is read through once when opened, so its row count is
// known from the start.
constexpr int64_t CountAtOpen = 1 << 20;

struct Row {
  uint8_t Cells[RowWidth] = {};
  int Length = 0;
};

struct TextRows {
  RecordFile File;
  int64_t Size = 0;    // bytes, as the file had when opened
  uint16_t Error = 0;  // first failure of an open or read, 0 when none

  // The block of the file last read.
  uint8_t Block[ReadBlock] = {};
  int64_t BlockStart = 0;
  int32_t BlockFill = 0;
  int32_t Next = 0;  // position in the block
  // In the block: the first line end or tab from a row start on, or
  // BlockFill; -1, none looked for, from each fill on.
  int32_t SpecialAt = -1;

  // Marks[i] is where row i * Stride begins. The stride doubles whenever the
  // table fills, so it always covers the rows found so far.
  int64_t Marks[RowMarks] = {};
  int MarkCount = 0;
  int64_t Stride = 16;
  int64_t KnownRows = 0;  // rows found so far
  int64_t KnownEnd = 0;   // where the row after them begins
  bool AllKnown = false;  // KnownRows is the file's row count
};

// Opens the file; on failure Error says why and the file has no rows.
void OpenTextRows(TextRows& t, const FileName& name);
void CloseTextRows(TextRows& t);

// Finds rows until there are at least count, or the file has no more.
void FindRows(TextRows& t, int64_t count);
// Reads rows first, first + 1, ... into out (at most max); returns how many
// exist. first must be below KnownRows unless the file has no rows.
int ReadRows(TextRows& t, int64_t first, Row* out, int max);
// Where row r begins in the file (r at most KnownRows).
int64_t RowOffset(TextRows& t, int64_t r);
// Notes that row (the next one found) begins at offset, in the sparse table
// of row starts, for the finders of rows.
void AddRowMark(TextRows& t, int64_t row, int64_t offset);

}  // namespace qvx::info
