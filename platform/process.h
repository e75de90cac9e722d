// The program's own path, the start of another program and the end.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace qvx {

// The full DOS path of the running executable. When the executable lies in
// no mapped drive, or its DOS path would not fit a file name (79 characters),
// it is named "@:\" and its file name, a name that only the file services'
// opens for reading understand and that reaches nothing else.
String OwnProgramPath();
// OwnProgramPath on a drive, for a program that reads the files beside it:
// on the emulated PC an executable that lies in no mapped drive (or too deep
// in one) first gets a drive of its own, the last free letter from Z: down
// to D: mapped onto its host directory, and is named on it ("Z:\QVX-INFO.EXE").
// The "@:\" name still when no letter is free.
String OwnProgramPathOnDrive();
// True, with hostPath set to the executable, when the name is the "@:\" name
// that OwnProgramPath gives (case ignored, perhaps cut to a file name).
bool OwnProgramHostPath(const uint8_t* name, int length, char* hostPath);
// Runs the program (path cut to 79 characters, command line of at most 126,
// split into words at spaces) with the installer's environment and current
// directory, the terminal handed over meanwhile; returns when it ends. A
// program that cannot be started leaves 2 or 3 (missing) or 5 (not a
// program); neither that nor the exit code is an error the caller must stop
// for.
void StartProgram(const String& path, const Text<126>& commandLine);
// Ends the program: screen dump, host handed back, exit code.
[[noreturn]] void EndProgram(int exitCode);

}  // namespace qvx
