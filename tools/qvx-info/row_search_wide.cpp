// The row search again, built for processors with AVX2 (the build gives
// this file -mavx2, and the bit counts that every such processor has); it
// only runs where the processor has it.
#include "tools/qvx-info/row_search_body.h"

namespace qvx::info {

void FindShortRowsWide(TextRows& t, int64_t count) { FindShortRowsHere(t, count); }

}  // namespace qvx::info
