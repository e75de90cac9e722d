// The rows of a text found in bulk, where the bytes allow it.
#pragma once

#include <cstdint>

#include "tools/qvx-info/text_rows.h"

namespace qvx::info {

// Rows found from the block's present position, 64 bytes at a time: a line
// is a row for each 80 columns or part of them, ended by its LF, the LF of
// its CR LF or a lone CR (which a full row takes too), and a tab only widens
// its row. Stops short of count, near the block's end, and at a row that a
// tab makes too wide to be cut in bulk; the rows byte by byte take it from
// there.
void FindShortRows(TextRows& t, int64_t count);

// True where the search compares 32 bytes at a time (x86-64 with AVX2); set
// false, it takes the build for every processor, as the tests do to compare.
extern bool WideRowSearch;

}  // namespace qvx::info
