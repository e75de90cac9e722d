// INSTALLER --target DIR started in a terminal: it installs without drawing
// anything, reading a key or taking the terminal's modes, so the terminal is
// exactly as it was, and the shell's next prompt follows at once.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "tests/terminal/pty_session.h"

namespace qvx::testing {
namespace {

TEST(TerminalTarget, InstallsWithoutTouchingTheTerminal) {
  std::string installer = std::string(QVX_BUILD_DIR) + "/qvx-install";
  if (!std::filesystem::exists(installer)) GTEST_SKIP() << "no installer built";
  char pattern[] = "/tmp/qvx-terminal-target-XXXXXX";
  std::string work = mkdtemp(pattern);
  {
    PtySession s;
    s.Start({installer, "--target", work + "/game"}, TrueColour);
    // No key is typed: one that the install waited for would never come.
    int status = s.WaitExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(s.Output(), "");
    EXPECT_TRUE(std::filesystem::exists(work + "/game/DOCS/QVX-INFO.EXE"));
    EXPECT_FALSE(std::filesystem::exists(work + "/TEMPINST.QVX"));
  }
  std::filesystem::remove_all(work);
}

}  // namespace
}  // namespace qvx::testing
