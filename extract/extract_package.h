// The extraction loop: the temp archive into the installed tree.
#pragma once

#include "platform/text.h"

namespace qvx {

void ExtractPackage(String destination);

}  // namespace qvx
