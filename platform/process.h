// The program's own path, the start of another program and the end.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace qvx {

// The full DOS path of the running executable. When the executable lies in
// no mapped drive it is named "@:\" and its file name, a name that only the
// file services understand and that reaches nothing else.
String OwnProgramPath();
// Runs the program (path cut to 79 characters, command line of at most 126)
// with the installer's environment and current directory, the terminal handed
// over meanwhile; returns when it ends. Sets 2 when it cannot be started;
// neither that nor the exit code is an error the caller must stop for.
void StartProgram(const String& path, const Text<126>& commandLine);
// Ends the program: screen dump, host handed back, exit code.
[[noreturn]] void EndProgram(int exitCode);

}  // namespace qvx
