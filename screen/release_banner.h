// The release banner between the destination and the extraction.
#pragma once

#include "platform/text.h"

namespace qvx {

// The shown name: the stored name less the scramble constant, trailing code-0
// characters dropped.
Text<10> DecodeReleaserName(Text<10> stored);
void ShowReleaseBanner();

}  // namespace qvx
