// The bulk part of the row search, included by the files that build it for
// one kind of processor each: the lines between the line ends and tabs, the
// bytes looked at 64 at a time. The definitions have internal linkage, so
// each build keeps its own.
#pragma once

#include <cstdint>

#if defined(__AVX2__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "tools/qvx-info/text_rows.h"

namespace qvx::info {

// Each file that includes this builds its own copy, for its processor.
// NOLINTBEGIN(misc-definitions-in-headers)
namespace {

// Among the 64 bytes at p, one bit for each: the bytes below 14 (the line
// ends and tabs are among them, and hardly anything else in a text), the
// LFs and the CRs.
struct LowBytes {
  uint64_t Low = 0, Lf = 0, Cr = 0;
};

LowBytes LowBytesOf(const uint8_t* p) {
  LowBytes b;
#if defined(__AVX2__)
  const __m256i top = _mm256_set1_epi8(13), zero = _mm256_setzero_si256();
  const __m256i lf = _mm256_set1_epi8('\n'), cr = _mm256_set1_epi8('\r');
  for (int at = 0; at < 64; at += 32) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at));
    b.Low |= uint64_t{static_cast<uint32_t>(
                 _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_subs_epu8(v, top), zero)))}
             << at;
    b.Lf |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, lf)))} << at;
    b.Cr |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, cr)))} << at;
  }
#elif defined(__SSE2__)
  const __m128i top = _mm_set1_epi8(13), zero = _mm_setzero_si128();
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  for (int at = 0; at < 64; at += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    b.Low |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(v, top), zero)))}
             << at;
    b.Lf |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)))} << at;
    b.Cr |= uint64_t{static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)))} << at;
  }
#else
  for (int i = 0; i < 64; ++i) {
    b.Low |= uint64_t{p[i] < 14} << i;
    b.Lf |= uint64_t{p[i] == '\n'} << i;
    b.Cr |= uint64_t{p[i] == '\r'} << i;
  }
#endif
  return b;
}

int Ones(uint64_t bits) {
#if defined(__POPCNT__)
  return __builtin_popcountll(bits);
#else
  bits -= (bits >> 1) & 0x5555555555555555u;
  bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((bits * 0x0101010101010101u) >> 56);
#endif
}

int HighestBit(uint64_t bits) {
#if defined(__GNUC__)
  return 63 - __builtin_clzll(bits);
#else
  int n = 63;
  while (!(bits >> 63)) {
    bits <<= 1;
    --n;
  }
  return n;
#endif
}

int LowestBit(uint64_t bits) {
#if defined(__GNUC__)
  return __builtin_ctzll(bits);
#else
  int n = 0;
  while (!(bits & 1)) {
    bits >>= 1;
    ++n;
  }
  return n;
#endif
}

// FindShortRows, over one block: the rows found so far, the row being
// followed, and whether a row must be left to the search byte by byte.
class ShortRows {
 public:
  ShortRows(TextRows& t, int64_t count)
      : T(t), Count(count), Rows(t.KnownRows), Marked(t.Stride - 1), RowStart(t.Next) {}

  void Find() {
    // At most 64 lines end in 64 bytes, and one more row may be cut from a
    // long one, so the rows found never pass count.
    for (int32_t base = T.Next; !Other && Count - Rows > 66 && T.BlockFill - base > 64; base += 64) {
      const uint8_t* p = T.Block + base;
      LowBytes b = LowBytesOf(p);
      uint64_t lfAfter = b.Lf >> 1 | uint64_t{p[64] == '\n'} << 63;
      uint64_t paired = b.Cr & lfAfter;  // the CRs of CR LFs
      if ((b.Low & ~b.Lf & ~paired) == 0 && !Widened)
        AtLineFeeds(base, b.Lf, paired << 1 | uint64_t{base > RowStart && p[-1] == '\r'});
      else
        AtLowBytes(base, b.Low);
      GoOnPast(base + 64);
    }
    T.KnownRows = Rows;
    T.Next = RowStart;
    T.KnownEnd = T.BlockStart + RowStart;
  }

 private:
  // Only LFs end lines here; crBefore has the bit of each LF after a CR.
  // The first line may have begun long before; every later one is shorter
  // than the 64 bytes, so it is one row and they are only counted.
  void AtLineFeeds(int32_t base, uint64_t ends, uint64_t crBefore) {
    if (!ends) return;
    int first = LowestBit(ends);
    Line(base + first, base + first - static_cast<int32_t>(crBefore >> first & 1));
    uint64_t later = ends & (ends - 1);
    if (!later || Other) return;
    int n = Ones(later);
    // The rows to mark among them: row j begins after the j-th LF.
    for (int64_t r = (Rows + Marked) & ~Marked; r < Rows + n; r = (r + 1 + Marked) & ~Marked) {
      uint64_t after = ends;
      for (int64_t j = r - Rows; j > 0; --j) after &= after - 1;
      AddRowMark(T, r, T.BlockStart + base + LowestBit(after) + 1);
      Marked = T.Stride - 1;
    }
    Rows += n;
    RowStart = base + HighestBit(later) + 1;
  }

  void AtLowBytes(int32_t base, uint64_t low) {
    for (; low && !Other; low &= low - 1) {
      int32_t at = base + LowestBit(low);
      uint8_t c = T.Block[at];
      if (c == '\t') Tab(at);
      bool lineEnd = c == '\n' || (c == '\r' && T.Block[at + 1] != '\n');
      // The CR of a CR LF counts as the row's last column.
      if (lineEnd) Line(at, c == '\n' && at > RowStart && T.Block[at - 1] == '\r' ? at - 1 : at);
    }
  }

  // The row ends before at, the next one begins at next.
  void Found(int32_t next) {
    if ((Rows & Marked) == 0) {
      AddRowMark(T, Rows, T.BlockStart + RowStart);
      Marked = T.Stride - 1;
    }
    ++Rows;
    RowStart = next;
  }

  // The line that ends at at, its last column at last: a row for each 80
  // columns, or one row as wide as its tabs make it.
  void Line(int32_t at, int32_t last) {
    if (Widened) {
      Other = last - RowStart + Widened > RowWidth;
      if (!Other) Found(at + 1);
      Widened = 0;
      return;
    }
    while (last - RowStart > RowWidth) Found(RowStart + RowWidth);
    Found(at + 1);
  }

  // A tab goes on to the next multiple of eight columns.
  void Tab(int32_t at) {
    int32_t column = at - RowStart + Widened;
    Other = column >= RowWidth;
    int32_t stop = (column / TabWidth + 1) * TabWidth;
    Widened += (stop > RowWidth ? RowWidth : stop) - column - 1;
  }

  // A line going on past end fills the rows that no line end can come into
  // any more; one that tabs widen is left to the search byte by byte.
  void GoOnPast(int32_t end) {
    if (Widened && end - RowStart + Widened > RowWidth + 1) Other = true;
    while (!Other && end - RowStart > RowWidth + 1) Found(RowStart + RowWidth);
  }

  TextRows& T;
  int64_t Count;
  int64_t Rows;
  int64_t Marked;  // a row is marked when these bits of its number are 0
  int32_t RowStart;
  int32_t Widened = 0;  // columns the tabs in the row add to its bytes
  bool Other = false;   // a row to be found byte by byte
};

void FindShortRowsHere(TextRows& t, int64_t count) { ShortRows(t, count).Find(); }

}  // namespace
// NOLINTEND(misc-definitions-in-headers)

}  // namespace qvx::info
