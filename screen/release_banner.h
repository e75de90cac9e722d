// The release banner between the destination and the extraction.
#pragma once

#include "platform/text.h"

namespace qvx {

// The shown name: the stored name less the scramble constant, trailing code-0
// characters dropped (a name of nothing but code 0 becomes empty). A code 0
// inside the name stays.
Text<10> DecodeReleaserName(Text<10> stored);
// Marks "validation" active, shows the release lines, waits for one key code,
// turns the header into "progress", blanks the field row and marks
// "validation" done.
void ShowReleaseBanner();

}  // namespace qvx
