// The release banner between the destination and the extraction.
#pragma once

namespace qvx {

// Marks "validation" active, shows the release lines, waits for one key code,
// turns the header into "progress", blanks the field row and marks
// "validation" done.
void ShowReleaseBanner();

}  // namespace qvx
