/*
 * Runs a program in a forked child, with its input from a temporary file and its output through a
 * pipe, so the parent only has to drain the output.
 */
#include "tests/support/run_program.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace qvx::testing {

ProgramResult RunProgram(const std::string& program, const std::string& input,
                         const std::string& workingDirectory,
                         const std::map<std::string, std::string>& environment) {
  char inputPath[] = "/tmp/qvx-input-XXXXXX";
  int in = mkstemp(inputPath);
  if (in < 0 || write(in, input.data(), input.size()) != static_cast<ssize_t>(input.size())) return {};
  // Writing left the offset at the end, where the child would read nothing.
  lseek(in, 0, SEEK_SET);
  unlink(inputPath);
  int out[2];
  if (pipe(out) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    if (chdir(workingDirectory.c_str()) != 0) _exit(126);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in);
  // While the parent held a write end, read would never report the end of the output.
  close(out[1]);
  ProgramResult result;
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) result.Output.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  // Waiting comes after the reading, since a child facing a full pipe would block and never exit.
  waitpid(pid, &status, 0);
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::string ReadHostFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

int OpenDescriptors() {
  int n = 0;
  // The count includes the entries . and .. and the descriptor opened here, a constant extra that
  // cancels out when two counts are compared.
  DIR* d = opendir("/proc/self/fd");
  while (readdir(d)) ++n;
  closedir(d);
  return n;
}

}  // namespace qvx::testing
