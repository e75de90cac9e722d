#include "tools/qvx-info/row_search.h"

#if defined(__x86_64__)
#include "tools/qvx-info/row_search_body.h"

namespace qvx::info {

#if defined(QVX_WIDE_ROW_SEARCH)
// Built for processors with AVX2, 32 bytes compared at a time.
void FindShortRowsWide(TextRows& t, int64_t count);

bool WideRowSearch = __builtin_cpu_supports("avx2");

void FindShortRows(TextRows& t, int64_t count) {
  if (WideRowSearch)
    FindShortRowsWide(t, count);
  else
    FindShortRowsHere(t, count);
}
#else
bool WideRowSearch = false;

void FindShortRows(TextRows& t, int64_t count) { FindShortRowsHere(t, count); }
#endif

}  // namespace qvx::info
#else
namespace qvx::info {

// Without 64-bit registers (the DOS build) the masks of 64 bytes cost more
// than they save: every row is found byte by byte.
bool WideRowSearch = false;

void FindShortRows(TextRows&, int64_t) {}

}  // namespace qvx::info
#endif
