// The environment block that DOS gives the program, and its own path in it.
#pragma once

#include "platform/text.h"

namespace qvx::dos {

// The value of a variable, named with its "=" ("PATH="), into out,
// zero-terminated and cut to size - 1 characters; false when it is not set or
// empty.
bool EnvironmentValue(const char* nameAndEquals, char* out, int size);
// The program's own full path, which DOS 3 and later put behind the
// environment's strings.
String ProgramPathInEnvironment();

}  // namespace qvx::dos
