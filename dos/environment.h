// The environment block that DOS gives the program, and its own path in it.
#pragma once

#include "platform/text.h"

namespace qvx::dos {

// The value of a variable, empty when it is not set.
String EnvironmentValue(const char* name);
// The program's own full path, which DOS 3 and later put behind the
// environment's strings.
String ProgramPathInEnvironment();

}  // namespace qvx::dos
