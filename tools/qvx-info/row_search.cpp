#include "tools/qvx-info/row_search.h"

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
