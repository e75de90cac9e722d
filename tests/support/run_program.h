// Runs a built program as a user would, for end-to-end tests: its own
// environment additions, working directory and standard input; standard
// output is a pipe, so the program runs headless.
#pragma once

#include <map>
#include <string>

namespace qvx::testing {

struct ProgramResult {
  int ExitCode = -1;  // 128 + signal number when killed by a signal
  std::string Output;
};

ProgramResult RunProgram(const std::string& program, const std::string& input,
                         const std::string& workingDirectory,
                         const std::map<std::string, std::string>& environment = {});

// The whole content of a host file, or an empty string when it is missing.
std::string ReadHostFile(const std::string& path);

// How many file descriptors this process holds open, to see that an
// operation closed what it opened.
int OpenDescriptors();

}  // namespace qvx::testing
