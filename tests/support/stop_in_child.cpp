/*
 * Redirects the calling process's output and caps its file sizes; with SIGXFSZ ignored, a write
 * past the cap fails with EFBIG instead of killing it.
 */
#include "tests/support/stop_in_child.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace qvx::testing {

void OutputToStderr() {
  dup2(STDERR_FILENO, STDOUT_FILENO);
  int null = open("/dev/null", O_WRONLY);
  dup2(null, STDERR_FILENO);
  close(null);
}

void LimitFileSize(rlim_t bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit r{bytes, bytes};
  setrlimit(RLIMIT_FSIZE, &r);
}

}  // namespace qvx::testing
