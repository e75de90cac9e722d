// The check that the temp archive holds what the package table needs.
#pragma once

namespace qvx {

// Ends the program with exit code 0 when the temp archive is empty; otherwise
// reads its first two bytes and returns with it closed, or stops with 100
// when it holds fewer bytes than the table's file rows.
void CheckTempArchive();

}  // namespace qvx
