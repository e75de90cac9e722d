// The extraction loop: the temp archive into the installed tree.
#pragma once

#include "platform/text.h"

namespace qvx {

void ExtractPackage(const String& destination);

}  // namespace qvx
