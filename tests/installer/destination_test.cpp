// The destination loop on the real field: what the user types, what the
// field shows when a path is refused, and the directory finally accepted.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "installer/run_installer.h"
#include "platform/directories.h"
#include "platform/machine.h"
#include "platform/runtime_error.h"
#include "tests/support/test_machine.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;
using testing::TestMachine;

// Hands out typed keys one at a time and keeps a copy of the machine as it
// stood at each request, so a test can see the field while it reads keys.
class WatchingHost final : public Host {
 public:
  std::deque<BiosKey> Keys;
  std::vector<Machine> Seen;

  KeyPoll ReadKey(BiosKey& key, bool) override {
    Seen.push_back(Pc());
    if (Keys.empty()) return KeyPoll::Ended;
    key = Keys.front();
    Keys.pop_front();
    return KeyPoll::Key;
  }
  bool PacedKeys() const override { return true; }
  uint64_t Now() override { return 0; }
  void SleepUntil(uint64_t) override {}

  void Type(const std::string& text) {
    for (unsigned char c : text) Keys.push_back(BiosKey{c, 0});
  }
};

std::string Shown(const Machine& pc, int row, int column, int count) {
  std::string s;
  for (int c = column; c < column + count; ++c)
    s += static_cast<char>(pc.Video[((row - 1) * 80 + c - 1) * 2]);
  return s;
}

std::string AsString(const String& t) {
  return std::string(reinterpret_cast<const char*>(t.Chars), t.Size());
}

class Destination : public ::testing::Test {
 protected:
  Destination() {
    ResetMachine(&Watcher);
    DestinationPath.Clear();
  }
  ~Destination() override { DestinationPath.Clear(); }

  void MakeHostDirectory(const std::string& below) { fs::create_directories(Base.DriveC + "/" + below); }
  void ChangeTo(const char* dosPath) {
    ChangeDirectory(String(dosPath));
    ASSERT_EQ(TakeIoResult(), 0);
  }
  // Whether the 43 field cells, fill cells written '~', looked so at some
  // key request.
  bool FieldWasShown(const std::string& field) const {
    for (const Machine& seen : Watcher.Seen) {
      std::string s = Shown(seen, 8, 37, 43);
      for (char& c : s)
        if (static_cast<uint8_t>(c) == 176) c = '~';
      if (s == field) return true;
    }
    return false;
  }
  bool HostDirectory(const std::string& below) const { return fs::is_directory(Base.DriveC + "/" + below); }

  TestMachine Base;  // a fresh machine and drive; the watcher then shows it
  WatchingHost Watcher;
};

std::string Field(const std::string& shown) { return shown + std::string(43 - shown.size(), '~'); }

TEST_F(Destination, EnterTakesTheCurrentDirectory) {
  MakeHostDirectory("WORK");
  ChangeTo("C:\\WORK");
  Watcher.Type("\r");
  AcceptDestination();
  EXPECT_EQ(AsString(DestinationPath), "C:\\WORK");
}

TEST_F(Destination, UnderlineCursorWhileReadingHiddenAfter) {
  MakeHostDirectory("GAMES");
  Watcher.Type("C:\\GAMES\r");
  AcceptDestination();
  ASSERT_FALSE(Watcher.Seen.empty());
  for (const Machine& seen : Watcher.Seen) {
    EXPECT_EQ(seen.CursorStart, 6);
    EXPECT_EQ(seen.CursorEnd, 7);
  }
  EXPECT_EQ(Pc().CursorStart, 0x20);
  EXPECT_EQ(Pc().CursorEnd, 0);
}

TEST_F(Destination, TrailingBackslashAndLowerCase) {
  MakeHostDirectory("GAMES");
  Watcher.Type("c:\\games\\\r");
  AcceptDestination();
  EXPECT_EQ(AsString(DestinationPath), "C:\\GAMES");
}

TEST_F(Destination, RelativePathIsCreatedBelowTheCurrentDirectory) {
  MakeHostDirectory("WORK");
  ChangeTo("C:\\WORK");
  Watcher.Type("new\r");
  AcceptDestination();
  EXPECT_EQ(AsString(DestinationPath), "C:\\WORK\\NEW");
  EXPECT_TRUE(HostDirectory("WORK/NEW"));
}

TEST_F(Destination, ExistingFileIsAccepted) {
  std::ofstream(Base.DriveC + "/FILE.TXT") << "x";
  Watcher.Type("C:\\FILE.TXT\r");
  AcceptDestination();
  EXPECT_EQ(AsString(DestinationPath), "C:\\FILE.TXT");
}

// A path whose parent is missing comes back expanded for editing; five
// Backspaces make it one that can be created.
TEST_F(Destination, MissingParentComesBackExpanded) {
  Watcher.Type("no\\such\r");
  Watcher.Type("\b\b\b\b\b\r");
  AcceptDestination();
  EXPECT_EQ(AsString(DestinationPath), "C:\\NO");
  EXPECT_TRUE(HostDirectory("NO"));
  EXPECT_FALSE(HostDirectory("NO/SUCH"));
  // While the second field read its keys it showed the path as expanded.
  EXPECT_TRUE(FieldWasShown(Field("C:\\NO\\SUCH")));
}

// A drive root loses its backslash, and the bare drive is neither found nor
// created: the field comes back holding exactly "C:".
TEST_F(Destination, DriveRootIsRefused) {
  Watcher.Type("C:\\\r");
  Watcher.Type("\b\bC:\\GAMES\r");
  AcceptDestination();
  EXPECT_TRUE(FieldWasShown(Field("C:")));
  EXPECT_EQ(AsString(DestinationPath), "C:\\GAMES");
  EXPECT_TRUE(HostDirectory("GAMES"));
}

TEST_F(Destination, EnterAtTheRootIsRefused) {
  Watcher.Type("\r");
  Watcher.Type("\b\bC:\\GAMES\r");
  AcceptDestination();
  EXPECT_EQ(AsString(DestinationPath), "C:\\GAMES");
}

// An expanded path longer than the field comes back cut to the 43 characters
// the field shows, and Enter then takes what is shown.
TEST_F(Destination, LongExpandedPathComesBackCutToTheField) {
  std::string deep(38, 'A');
  MakeHostDirectory(deep);
  ChangeTo(("C:\\" + deep).c_str());
  Watcher.Type("no\\sub\r");
  Watcher.Type("\r");
  AcceptDestination();
  std::string cut = ("C:\\" + deep + "\\NO\\SUB").substr(0, 43);
  EXPECT_TRUE(FieldWasShown(cut));
  EXPECT_EQ(AsString(DestinationPath), cut);
  EXPECT_TRUE(HostDirectory(deep + "/N"));
}

}  // namespace
}  // namespace qvx
