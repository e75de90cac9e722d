/*
 * The screen comes back from the child through a temporary file: the parent picks its name before
 * the death test forks, then parses the file and deletes it once the child has ended.
 */
#include "tests/support/screen_at_exit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "emulated/screen_dump.h"

namespace qvx::testing {

ScreenDumpFile ScreenAtExit(const std::function<void()>& program, int exitCode) {
  std::string dump = TempFileName("dump");
  EXPECT_EXIT(
      {
        SetScreenDumpFile(dump.c_str());
        program();
        std::abort();  // the program should have ended
      },
      ::testing::ExitedWithCode(exitCode), "");
  ScreenDumpFile screen = ReadScreenDump(dump);
  std::remove(dump.c_str());
  return screen;
}

}  // namespace qvx::testing
