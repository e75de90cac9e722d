// The program's own path, the start of another program and the end.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace qvx {

// The full DOS path of the running executable, which the file services open
// for reading. Where a platform can run a program from outside its drives, or
// from too deep in one for a file name (79 characters), the path is "@:\"
// and the file name, a name that only those opens understand.
String OwnProgramPath();
// OwnProgramPath on a drive, for a program that reads the files beside it: a
// platform that can give the executable's folder a drive letter of its own
// does so first. The "@:\" name still when it cannot.
String OwnProgramPathOnDrive();
// Runs the program (path cut to 79 characters, command line of at most 126,
// split into words at spaces) with the installer's environment and current
// directory, the screen and keyboard handed over meanwhile; returns when it
// ends. A program that cannot be started leaves 2 or 3 (missing) or 5 (not a
// program); neither that nor the exit code is an error the caller must stop
// for.
void StartProgram(const String& path, const Text<126>& commandLine);
// Ends the program with the exit code.
[[noreturn]] void EndProgram(int exitCode);

}  // namespace qvx
