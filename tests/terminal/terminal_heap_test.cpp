// The terminal host allocates nothing on the heap once main has begun: the
// demo runs in a pseudo-terminal under the counting preload library while it
// draws, fades, blinks, is resized and reads keys.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "tests/terminal/pty_session.h"

namespace qvx::testing {
namespace {

#ifdef QVX_ALLOC_COUNTER
TEST(TerminalHeap, NoAllocationAfterMain) {
  char pattern[] = "/tmp/qvx-terminal-heap-XXXXXX";
  std::string counts = mkdtemp(pattern);
  {
    PtySession s;
    s.Start({DemoProgram()}, {"TERM=xterm-256color", "COLORTERM=truecolor", "LD_PRELOAD=" QVX_ALLOC_COUNTER,
                              "QVX_ALLOC_COUNT_DIR=" + counts});
    ASSERT_TRUE(s.WaitFor([&] { return s.RowText(12).rfind("keys:", 0) == 0; }));
    s.Type("fpk\x1B[A\xC3\xA9");
    ASSERT_TRUE(s.WaitFor([&] { return s.RowText(13) == "66 70 6B 00 48 82"; }));
    s.Resize(60, 20);
    ASSERT_TRUE(s.WaitFor([&] { return s.RowText(1).find("80 x 25") != std::string::npos; }));
    s.Resize(80, 25);
    s.Type("e");
    EXPECT_EQ(s.WaitExit(), 101 << 8);
  }
  int files = 0;
  for (const auto& f : std::filesystem::directory_iterator(counts)) {
    std::ifstream in(f.path());
    int n = -1;
    in >> n;
    EXPECT_EQ(n, 0) << "heap allocations after main";
    ++files;
  }
  EXPECT_EQ(files, 1);
  std::filesystem::remove_all(counts);
}
#endif

}  // namespace
}  // namespace qvx::testing
