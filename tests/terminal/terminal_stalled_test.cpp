// A terminal that stops reading: the installer's writes wait for it, as the
// terminal makes them, but a signal that ends or stops the program still
// does so within a moment, its bytes that hand the terminal back written if
// the terminal takes them, and never waits for ever.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/terminal/pty_session.h"

namespace qvx::testing {
namespace {

// The process's state letter (R, S, T, Z ...), or 0 once it is gone.
char State(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t close = all.rfind(')');
  return close == std::string::npos || close + 2 >= all.size() ? '\0' : all[close + 2];
}

// Waits, reading nothing from the terminal, until the state is one of these.
bool Reaches(pid_t pid, const std::string& states, int milliseconds) {
  for (int waited = 0; waited < milliseconds; waited += 20) {
    if (states.find(State(pid)) != std::string::npos) return true;
    usleep(20000);
  }
  return false;
}

TEST(TerminalStalled, ASignalEndsOrStopsTheInstallerThoughTheTerminalReadsNoMore) {
  std::string installer = std::string(QVX_BUILD_DIR) + "/qvx-install";
  if (!std::filesystem::exists(installer)) GTEST_SKIP() << "no installer built";
  char pattern[] = "/tmp/qvx-terminal-stalled-XXXXXX";
  std::string drive = mkdtemp(pattern);
  for (int signal : {SIGTERM, SIGHUP, SIGTSTP}) {
    SCOPED_TRACE(strsignal(signal));
    PtySession s;
    s.Start({"/bin/sh", "-c", "cd '" + drive + "' && exec '" + installer + "'"},
            {"TERM=xterm-256color", "COLORTERM=truecolor", "QVX_DRIVE_C=" + drive}, signal == SIGTSTP);
    // The picture's fade fills what the terminal holds long before this,
    // and the installer's next write waits.
    sleep(2);
    s.Signal(signal);
    if (signal == SIGTSTP) {
      EXPECT_TRUE(Reaches(s.Pid(), "T", 5000)) << "state " << State(s.Pid());
      s.Signal(SIGKILL);
      continue;
    }
    ASSERT_TRUE(Reaches(s.Pid(), "Z", 5000)) << "state " << State(s.Pid());
    int status = s.WaitExit();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
  }
  std::filesystem::remove_all(drive);
}

}  // namespace
}  // namespace qvx::testing
