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

// FindShortRows. Where the only low bytes among 64 are LFs and the CRs before
// them, the lines end at the LFs; elsewhere each low byte is looked at.
void FindShortRowsHere(TextRows& t, int64_t count) {
  int32_t rowStart = t.Next;
  int64_t rows = t.KnownRows;
  int64_t marked = t.Stride - 1;
  const uint8_t* block = t.Block;
  bool other = false;   // a row to be found byte by byte
  int32_t widened = 0;  // columns the tabs in the row add to its bytes
  auto found = [&](int32_t next) {
    if ((rows & marked) == 0) {
      AddRowMark(t, rows, t.BlockStart + rowStart);
      marked = t.Stride - 1;
    }
    ++rows;
    rowStart = next;
  };
  // The line that ends at at, whose last column is at last.
  auto row = [&](int32_t at, int32_t last) {
    if (widened) {
      other = last - rowStart + widened > RowWidth;
      if (!other) found(at + 1);
      widened = 0;
      return;
    }
    while (last - rowStart > RowWidth) found(rowStart + RowWidth);
    found(at + 1);
  };
  // A tab goes on to the next multiple of eight columns.
  auto tab = [&](int32_t at) {
    int32_t column = at - rowStart + widened;
    other = column >= RowWidth;
    int32_t stop = (column / TabWidth + 1) * TabWidth;
    widened += (stop > RowWidth ? RowWidth : stop) - column - 1;
  };
  // At most 64 lines end in 64 bytes, and one more row may be cut from a long
  // one, so the rows found never pass count.
  for (int32_t base = t.Next; !other && count - rows > 66 && t.BlockFill - base > 64; base += 64) {
    const uint8_t* p = block + base;
    LowBytes b = LowBytesOf(p);
    uint64_t lfAfter = b.Lf >> 1 | uint64_t{p[64] == '\n'} << 63;
    uint64_t paired = b.Cr & lfAfter;  // CRs of CR LFs
    if ((b.Low & ~b.Lf & ~paired) == 0 && !widened) {
      uint64_t crBefore = paired << 1 | uint64_t{base > rowStart && p[-1] == '\r'};
      for (uint64_t ends = b.Lf; ends && !other; ends &= ends - 1) {
        int bit = LowestBit(ends);
        row(base + bit, base + bit - static_cast<int32_t>(crBefore >> bit & 1));
      }
    } else {
      for (uint64_t low = b.Low; low && !other; low &= low - 1) {
        int32_t at = base + LowestBit(low);
        uint8_t c = block[at];
        if (c == '\t') tab(at);
        if (c != '\n' && !(c == '\r' && block[at + 1] != '\n')) continue;
        // A line end: the CR of a CR LF counts as the row's last column.
        row(at, c == '\n' && at > rowStart && block[at - 1] == '\r' ? at - 1 : at);
      }
    }
    // A line going on past these bytes fills the rows that no line end can
    // come into any more.
    other = other || (widened && base + 64 - rowStart + widened > RowWidth + 1);
    while (!other && base + 64 - rowStart > RowWidth + 1) found(rowStart + RowWidth);
  }
  t.KnownRows = rows;
  t.Next = rowStart;
  t.KnownEnd = t.BlockStart + rowStart;
}

}  // namespace

}  // namespace qvx::info
