/*
 * Tests how ExpandPath turns a DOS path into a full upper-case one. It works from the drives'
 * current directories and the text of the path, so names that do not exist expand too and no I/O
 * error is left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "emulated/drives.h"
#include "platform/directories.h"
#include "platform/runtime_error.h"
#include "tests/support/test_machine.h"

namespace qvx {
namespace {

TEST(ExpandPath, Cases) {
  testing::TestMachine machine;
  std::filesystem::create_directories(machine.DriveC + "/GAMES/QVX");
  std::filesystem::create_directories(machine.DriveC + "/d/WORK");
  MapDrive('D', (machine.DriveC + "/d").c_str());
  // The order matters: D: is left at WORK and C: ends up current, so paths without a drive start
  // from C:\GAMES.
  ChangeDirectory("D:\\WORK");
  ChangeDirectory("C:\\GAMES");
  ASSERT_EQ(TakeIoResult(), 0);

  // A closing backslash is kept, and an empty path or a bare drive gets one. In "..\..\x\" the
  // second ".." stays at the root, giving C:\X\.
  struct Case {
    const char* Path;
    const char* Expanded;
  } cases[] = {
      {"", "C:\\GAMES\\"},
      {"qvx", "C:\\GAMES\\QVX"},
      {"c:qvx", "C:\\GAMES\\QVX"},
      {"C:\\GAMES\\", "C:\\GAMES\\"},
      {"c:\\games", "C:\\GAMES"},
      {"C:", "C:\\GAMES\\"},
      {"d:", "D:\\WORK\\"},
      {"d:\\", "D:\\"},
      {"d:..", "D:\\"},
      {"..", "C:\\"},
      {"..\\..\\..", "C:\\"},
      {"..\\..\\x\\", "C:\\X\\"},
      {"\\a\\.\\b\\..\\c", "C:\\A\\C"},
      {"d:\\x\\..\\..\\y", "D:\\Y"},
      {"C:\\GAMES\\.", "C:\\GAMES"},
      {"C:\\GAMES\\.\\", "C:\\GAMES\\"},
      {"C:\\\\GAMES", "C:\\GAMES"},
      {"z:foo", "Z:\\FOO"},  // a drive that is not mapped is at its root
      {"1:x", "C:\\GAMES\\1:X"},
      {"\\Mixed\\\x84\xe4", "C:\\MIXED\\\x84\xe4"},  // only a to z change
  };
  for (const Case& c : cases) {
    String got = ExpandPath(c.Path);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.Chars), got.Size()), c.Expanded) << c.Path;
  }
  EXPECT_EQ(TakeIoResult(), 0);
}

// The current directory and the path together may run past 255 characters
// before ".." takes them back; only the result is cut.
TEST(ExpandPath, ResolvesBeforeCuttingTo255) {
  testing::TestMachine machine;
  std::string a(120, 'a'), b(120, 'b'), c(200, 'c');
  std::filesystem::create_directories(machine.DriveC + "/" + a + "/" + b);
  // Entered in two steps, because the whole path has 3 + 120 + 1 + 120 = 244 characters and
  // ChangeDirectory takes at most 127.
  ChangeDirectory(String(a.c_str()));
  ChangeDirectory(String(b.c_str()));
  ASSERT_EQ(TakeIoResult(), 0);

  String got = ExpandPath(String(("..\\..\\" + c).c_str()));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.Chars), got.Size()),
            "C:\\" + std::string(200, 'C'));
  // 244 + 1 + 200 = 445 characters, with no ".." to shorten them, so the result is cut.
  got = ExpandPath(String(c.c_str()));
  EXPECT_EQ(got.Size(), 255);
}

}  // namespace
}  // namespace qvx
