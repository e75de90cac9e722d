// The check that the temp archive holds something.
#pragma once

namespace qvx {

// Ends the program with exit code 0 when the temp archive is empty; otherwise
// reads its first two bytes and returns with it closed.
void CheckTempArchive();

}  // namespace qvx
